// The build's knowledge pack maker: reads the manifest of topic texts, writes the pack the executable
// carries and the source that embeds it.
//
//   make-knowledge-pack <manifest.json> <product version> <commit> <pack.bin> <pack.cpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/json/JsonParser.h"
#include "core/knowledge/KnowledgePackWriter.h"
#include "core/text/utf/Utf.h"

namespace {

std::u16string text(const qv::JsonNode& node, std::u16string_view name) {
  return qv::JsonNode::textOf(qv::JsonNode::find(&node, name));
}

// An absent member gives an empty list, the same as an empty array. Elements keep their manifest
// order.
std::vector<std::u16string> list(const qv::JsonNode& node, std::u16string_view name) {
  std::vector<std::u16string> values;
  if (const qv::JsonNode* member = qv::JsonNode::find(&node, name)) {
    for (const auto& element : member->children) values.push_back(element.text);
  }
  return values;
}

bool writeFile(const char* path, const std::string& bytes) {
  // Binary mode keeps the pack's bytes unchanged on platforms that translate line ends, and
  // truncation drops the rest of a longer earlier output.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Spells the pack as a C++ array of decimal numbers, 24 to a line, with one accessor that returns
// it as a span. The bytes 0 and 255 become "0,255,"; the comma after the last number is allowed in
// an initialiser.
std::string embeddingSource(const std::string& pack) {
  std::string out =
      "// Made by the build from resources/knowledge and resources/help; not edited by hand.\n"
      "#include <cstdint>\n#include <span>\n\nnamespace {\n\nalignas(16) const std::uint8_t kPack[] = {";
  // The longest entry is "255," with its terminator, five characters.
  char number[8];
  for (std::size_t i = 0; i < pack.size(); ++i) {
    if (i % 24 == 0) out += "\n";
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and would
    // print as a number that does not fit the array's element type.
    std::snprintf(number, sizeof number, "%u,", static_cast<unsigned char>(pack[i]));
    out += number;
  }
  out +=
      "\n};\n\n}  // namespace\n\nnamespace qv {\n\nstd::span<const std::uint8_t> embeddedKnowledgePack() {\n"
      "  return {kPack, sizeof kPack};\n}\n\n}  // namespace qv\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Five arguments and the program name. Exit code 2 means wrong usage; 1 means that the run
  // itself failed.
  if (argc != 6) {
    std::fprintf(stderr, "usage: make-knowledge-pack manifest.json version commit pack.bin pack.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const qv::JsonParseResult parsed = qv::parseJson(qv::utf8ToUtf16(manifest), {64'000'000, 16, 4'000'000});
  if (!parsed.node || parsed.node->kind != qv::JsonKind::Array) {
    std::fprintf(stderr, "%s: not a JSON array of topics\n", argv[1]);
    return 1;
  }
  std::vector<qv::KnowledgePackSource> topics;
  for (const qv::JsonNode& node : parsed.node->children) {
    qv::KnowledgePackSource source;
    qv::KnowledgeTopic& t = source.topic;
    t.id = text(node, u"id");
    t.title = text(node, u"title");
    t.audience = text(node, u"audience");
    t.kind = text(node, u"kind");
    t.source = text(node, u"source");
    t.since = text(node, u"since");
    t.until = text(node, u"until");
    t.edition = text(node, u"edition");
    t.keywords = list(node, u"keywords");
    t.capabilities = list(node, u"capabilities");
    t.tools = list(node, u"tools");
    t.formats = list(node, u"formats");
    t.resources = list(node, u"resources");
    // Flags are compared as text, so "True" or "1" leaves them off.
    t.featured = text(node, u"featured") == u"true";
    t.hidden = text(node, u"hidden") == u"true";
    // The topic's body goes to the writer as UTF-8, while its descriptive fields stay UTF-16.
    source.text = qv::utf16ToUtf8(text(node, u"text"));
    topics.push_back(std::move(source));
  }
  const qv::KnowledgePackHeader header{qv::utf8ToUtf16(argv[2]), qv::utf8ToUtf16(argv[3]), 1};
  auto pack = qv::writeKnowledgePack(header, topics);
  if (!pack) {
    std::fprintf(stderr, "the knowledge pack could not be made\n");
    return 1;
  }
  // The source is written only after the pack file succeeded, and holds the same bytes. When the
  // second write fails, the first file stays on disk, so the exit code is what tells that the pair
  // is incomplete.
  if (!writeFile(argv[4], *pack) || !writeFile(argv[5], embeddingSource(*pack))) {
    std::fprintf(stderr, "the knowledge pack could not be written\n");
    return 1;
  }
  return 0;
}
