/*
 * Builds the container in memory in the layout readKnowledgePack expects. Each topic is compressed
 * on its own and appended to one area, while its index entry records where the frame went. Only
 * when all frames are placed can the index be closed, compressed and hashed, and the JSON header
 * filled with the totals. The fixed header comes last of all, since it holds the lengths of both,
 * and the parts are then joined. The first failure ends the work and no partial pack is returned.
 */
#include "core/knowledge/KnowledgePackWriter.h"

#include <zstd.h>

#include "core/ids/Sha256.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr int kLevel = 19;

Result<std::string> compress(std::string_view text) {
  // The buffer is given zstd's worst-case size, so compression cannot run out of room, and is then
  // cut to the bytes really written.
  std::string frame(ZSTD_compressBound(text.size()), '\0');
  const std::size_t made = ZSTD_compress(frame.data(), frame.size(), text.data(), text.size(), kLevel);
  if (ZSTD_isError(made)) return makeError(ErrorKind::Internal, "knowledge pack compress");
  frame.resize(made);
  return frame;
}

// Writes the low 32 bits, low byte first: 300 becomes 2C 01 00 00.
void appendU32(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void writeTopic(JsonWriter& w, const KnowledgeTopic& t) {
  w.comma();
  w.text += u'{';
  // The flag is set so that the first member gets no comma before it, and cleared after the
  // closing brace so that the next topic does.
  w.first = true;
  w.member(u"id", t.id);
  w.member(u"title", t.title);
  w.member(u"audience", t.audience);
  w.member(u"kind", t.kind);
  w.memberIfNotEmpty(u"source", t.source);
  w.memberIfNotEmpty(u"since", t.since);
  w.memberIfNotEmpty(u"until", t.until);
  w.memberIfNotEmpty(u"edition", t.edition);
  if (!t.keywords.empty()) w.stringArrayMember(u"keywords", t.keywords);
  if (!t.capabilities.empty()) w.stringArrayMember(u"capabilities", t.capabilities);
  if (!t.tools.empty()) w.stringArrayMember(u"tools", t.tools);
  if (!t.formats.empty()) w.stringArrayMember(u"formats", t.formats);
  if (!t.resources.empty()) w.stringArrayMember(u"resources", t.resources);
  if (t.featured) w.boolMemberText(u"featured", true);
  if (t.hidden) w.boolMemberText(u"hidden", true);
  w.numberMember(u"offset", t.offset);
  w.numberMember(u"compressedSize", t.compressedSize);
  w.numberMember(u"size", t.size);
  w.member(u"sha256", t.sha256);
  w.text += u'}';
  w.first = false;
}

}  // namespace

Result<std::string> writeKnowledgePack(const KnowledgePackHeader& header,
                                       const std::vector<KnowledgePackSource>& topics) {
  std::string area;
  std::uint64_t rawBytes = 0;
  JsonWriter index;
  index.text = u"[";
  for (const auto& source : topics) {
    KnowledgeTopic topic = source.topic;
    auto frame = compress(source.text);
    if (!frame) return frame.error();
    // Taken before the frame is appended: frames of 300 and 200 bytes get the offsets 0 and 300.
    topic.offset = area.size();
    topic.compressedSize = frame->size();
    topic.size = source.text.size();
    topic.sha256 = sha256Hex({reinterpret_cast<const std::uint8_t*>(source.text.data()), source.text.size()});
    area += *frame;
    rawBytes += source.text.size();
    writeTopic(index, topic);
  }
  index.text += u']';
  const std::string indexText = utf16ToUtf8(index.text);
  auto indexFrame = compress(indexText);
  if (!indexFrame) return indexFrame.error();
  // Hashes the plain index text, not its frame, because the reader checks the digest after
  // decompressing.
  auto digest = sha256Of({reinterpret_cast<const std::uint8_t*>(indexText.data()), indexText.size()});
  if (!digest) return digest.error();

  JsonWriter head;
  head.text = u"{";
  head.numberMember(u"formatVersion", 1);
  head.numberMember(u"docSchema", header.docSchema);
  head.member(u"productVersion", header.productVersion);
  head.member(u"commit", header.commit);
  head.numberMember(u"rawBytes", rawBytes);
  head.numberMember(u"compressedBytes", area.size());
  head.numberMember(u"topics", topics.size());
  head.text += u'}';
  const std::string headText = utf16ToUtf8(head.text);

  std::string pack = "QVKP";
  appendU32(pack, 1);
  appendU32(pack, headText.size());
  appendU32(pack, indexFrame->size());
  appendU32(pack, indexText.size());
  pack.append(reinterpret_cast<const char*>(digest->data()), digest->size());
  pack += headText;
  pack += *indexFrame;
  pack += area;
  return pack;
}

}  // namespace qv
