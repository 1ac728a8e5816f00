/*
 * Builds a small knowledge pack in memory, loads it as the registry would, and runs the listing
 * and reading functions on it. The topics are chosen so that audience, featuring, text length and
 * number of tools each decide some check. The pack goes on reading from the fixture's packBytes,
 * which is what lets one test damage a topic after loading. Most calls go to the functions that
 * take a pack directly, so the results depend on these topics and not on a pack built into the
 * program.
 */
#include "mcp/tools/knowledge/KnowledgeTools.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/knowledge/KnowledgePackWriter.h"
#include "core/text/utf/Utf.h"
#include "mcp/knowledge/LoadedKnowledgePack.h"
#include "mcp/tools/ToolSpec.h"

namespace qv::mcp::detail {
namespace {

KnowledgePackSource topic(std::u16string id, std::string text, std::u16string audience = u"ai") {
  KnowledgePackSource source;
  source.topic.id = std::move(id);
  // Reads the id from its new place, because the parameter has already been moved from.
  source.topic.title = u"Topic " + source.topic.id;
  source.topic.audience = std::move(audience);
  source.topic.kind = u"concept";
  source.text = std::move(text);
  return source;
}

class KnowledgeToolsTest : public ::testing::Test {
 protected:
  // The set-up is here and not in a constructor because ASSERT needs a function it can return
  // from.
  void SetUp() override {
    environment.version = u"0.1.0";
    environment.commit = u"test";
    std::vector<KnowledgePackSource> topics;
    auto start = topic(u"start/how-to-use-knowledge", "# Start\n");
    start.topic.featured = true;
    topics.push_back(start);
    auto search = topic(u"help/search", "# Search\n", u"both");
    search.topic.source = u"docs/SEARCH.md";
    topics.push_back(search);
    topics.push_back(topic(u"help/people", "# People\n", u"human"));
    // 5,000 bytes: lines of 99 letters in its first half, then one long run of two-byte letters.
    std::string lines;
    while (lines.size() < 2'500) lines += std::string(99, 'a') + "\n";
    while (lines.size() < 5'000) lines += "\xC3\xA9";
    // Both loops land exactly on their bounds: 25 lines of 100 bytes make 2,500, and 1,250 letters
    // of two bytes make the other 2,500.
    topics.push_back(topic(u"concepts/long", lines));
    auto many = topic(u"concepts/many-tools", "x");
    for (const ToolSpec& tool : toolTable()) {
      // Stops at 25 tools, however long the table grows. The reading test expects the answer for
      // this topic to leave its tool list out.
      if (many.topic.tools.size() < 25) many.topic.tools.push_back(asciiToUtf16(tool.name));
    }
    topics.push_back(many);
    // The pack is stamped with the same version and commit from which knowledgeBuildFacts is
    // derived at loading, so the two agree.
    auto bytes = writeKnowledgePack({environment.version, environment.commit, 1}, topics);
    ASSERT_TRUE(bytes.hasValue());
    // Must be a member, not a local: the loader gets a pointer and a size into this string. It
    // must not be resized while the pack is in use, and as pack is declared after it, the pack is
    // destroyed first.
    packBytes = *bytes;
    std::u16string status;
    pack = loadKnowledgeRegistry({reinterpret_cast<const std::uint8_t*>(packBytes.data()), packBytes.size()},
                                 knowledgeBuildFacts(environment), status);
    ASSERT_TRUE(pack) << utf16ToUtf8(status);
  }

  // Runs the argument check with the names the listing accepts, then lists from the fixture's
  // pack. An empty string counts as no arguments.
  JsonNode list(std::string_view arguments, std::string* category = nullptr) {
    auto args = checkArguments(arguments, {"query", "capability", "tool", "format", "audience", "kind", "all",
                                           "offset", "maxTopics"});
    EXPECT_TRUE(args);
    return answer(listKnowledgeFrom(*args, *pack), category);
  }

  JsonNode get(std::u16string id, std::size_t offset, std::size_t maxBytes, std::string* category = nullptr) {
    return answer(getKnowledgeFrom(id, offset, maxBytes, *pack), category);
  }

  // An error gives an empty node, so a caller that expects a refusal has to look at the category.
  // The category is overwritten on success as well, which lets one variable serve several calls in
  // a row.
  static JsonNode answer(const ToolOutcome& outcome, std::string* category) {
    if (category != nullptr) *category = outcome.category;
    if (outcome.isError()) return {};
    return *parseJson(utf8ToUtf16(outcome.answer), kDefaultJsonLimits).node;
  }

  static std::vector<std::u16string> ids(const JsonNode& answer) {
    std::vector<std::u16string> out;
    for (const JsonNode& t : JsonNode::find(&answer, u"topics")->children)
      out.push_back(JsonNode::textAt(&t, {u"id"}));
    return out;
  }

  InvestigationEnvironment environment;
  std::string packBytes;
  std::shared_ptr<const KnowledgePack> pack;
};

TEST_F(KnowledgeToolsTest, ListsFeaturedTopicsAndPagesThroughAll) {
  const JsonNode featured = list("");
  EXPECT_EQ(ids(featured).front(), u"start/how-to-use-knowledge");
  EXPECT_NE(JsonNode::findPath(&featured, {u"categories", u"tools"}), nullptr);
  // Counts the five topics written in SetUp, not the whole catalogue, which also lists topics that
  // were not packed, such as "tools/varnek_search".
  EXPECT_EQ(JsonNode::textAt(&featured, {u"knowledge", u"packedTopics"}), u"5");
  EXPECT_TRUE(JsonNode::textAt(&featured, {u"hint"}).starts_with(u"These are the featured topics."));

  std::vector<std::u16string> every;
  std::string offset = "0";
  // Follows nextOffset until hasMore is false. The bound of 20 pages ends the loop if an answer
  // kept promising more; the count below would then fail instead of the test hanging.
  for (int page = 0; page < 20; ++page) {
    const JsonNode answer = list(R"({"all":true,"offset":)" + offset + "}");
    for (auto& id : ids(answer)) every.push_back(id);
    if (JsonNode::textAt(&answer, {u"hasMore"}) == u"false") {
      EXPECT_EQ(JsonNode::find(&answer, u"nextOffset"), nullptr);
      break;
    }
    offset = utf16ToUtf8(JsonNode::textAt(&answer, {u"nextOffset"}));
  }
  // A page skipped or given twice would make this count differ.
  EXPECT_EQ(every.size(), pack->catalogue().size());
  const JsonNode beyond = list(R"({"all":true,"offset":100000})");
  EXPECT_TRUE(ids(beyond).empty());
  EXPECT_EQ(JsonNode::textAt(&beyond, {u"hasMore"}), u"false");
}

TEST_F(KnowledgeToolsTest, FiltersAndRefusals) {
  const JsonNode human = list(R"({"audience":"human","all":true})");
  // "help/search" is for both audiences, so it appears for human readers too. Asking for "both" is
  // narrower: it matches topics marked so and leaves out "help/people".
  EXPECT_EQ(ids(human), (std::vector<std::u16string>{u"help/search", u"help/people"}));
  EXPECT_EQ(ids(list(R"({"audience":"both","all":true})")), (std::vector<std::u16string>{u"help/search"}));
  const JsonNode none = list(R"({"query":"zzqq"})");
  EXPECT_EQ(JsonNode::textAt(&none, {u"matching"}), u"0");
  EXPECT_TRUE(JsonNode::textAt(&none, {u"hint"}).starts_with(u"No topic matches"));
  // An audience alone already counts as a filter, so the hint and the categories of the featured
  // list are absent.
  const JsonNode audienceOnly = list(R"({"audience":"human"})");
  EXPECT_EQ(JsonNode::find(&audienceOnly, u"hint"), nullptr);
  EXPECT_EQ(JsonNode::find(&audienceOnly, u"categories"), nullptr);
  // The tool's own topic comes first, even though a packed topic may name the same tool in its
  // list.
  EXPECT_EQ(ids(list(R"({"tool":"varnek_search"})")).front(), u"tools/varnek_search");

  std::string category;
  list(R"({"audience":"AI"})", &category);
  EXPECT_EQ(category, "invalid_arguments");
  list(R"({"query":")" + std::string(201, 'q') + R"("})", &category);
  EXPECT_EQ(category, "invalid_arguments");
  get(u"no/such", 0, 12'288, &category);
  EXPECT_EQ(category, "not_found");
  // Goes through getKnowledge because the get() helper starts behind the argument check and would
  // not exercise it.
  ToolOutcome refused = getKnowledge(R"({"id":")" + std::string(201, 'x') + R"("})", environment);
  EXPECT_EQ(refused.category, "invalid_arguments");
  EXPECT_EQ(refused.message, u"\"id\" is a topic id from varnek_list_knowledge.");
}

// Reads the long topic in chunks of at most 1,024 bytes and joins them; the result must equal the
// stored text byte for byte.
TEST_F(KnowledgeToolsTest, PagesATopicWithoutGapsAtLinesAndWholeCharacters) {
  const std::size_t size = pack->findEntry(u"concepts/long")->size;
  std::string joined;
  std::size_t offset = 0;
  bool first = true;
  for (int page = 0; page < 20; ++page) {
    const JsonNode chunk = get(u"concepts/long", offset, 1'024);
    const std::string text = utf16ToUtf8(JsonNode::textAt(&chunk, {u"text"}));
    // In the first half the chunk ends after a line feed; in the second, between characters.
    if (first) {
      // Lines are 100 bytes long, so the last line feed within 1,024 bytes is the one that ends
      // byte 1,000. The chunk must stop at a line feed instead of using up the remaining 24 bytes.
      EXPECT_EQ(text.back(), '\n');
    }
    first = false;
    joined += text;
    // The count is in UTF-8 bytes, not characters, which is also the unit of the offsets. A letter
    // split between two chunks would not survive the conversion and would break the comparison of
    // the joined text.
    EXPECT_EQ(JsonNode::textAt(&chunk, {u"returnedBytes"}), asciiToUtf16(std::to_string(text.size())));
    if (JsonNode::textAt(&chunk, {u"hasMore"}) == u"false") break;
    offset = std::stoul(utf16ToUtf8(JsonNode::textAt(&chunk, {u"nextOffset"})));
  }
  EXPECT_EQ(joined, *pack->topicText(*pack->findEntry(u"concepts/long")));
  // An offset past the end gives an empty chunk with nothing more to come, not a refusal.
  const JsonNode past = get(u"concepts/long", size + 10, 1'024);
  EXPECT_EQ(JsonNode::textAt(&past, {u"returnedBytes"}), u"0");
  EXPECT_EQ(JsonNode::textAt(&past, {u"hasMore"}), u"false");
  const JsonNode many = get(u"concepts/many-tools", 0, 12'288);
  EXPECT_EQ(JsonNode::find(&many, u"tools"), nullptr);
  EXPECT_EQ(JsonNode::textAt(&many, {u"verified"}), u"true");
  // The topic's own source document has a name of its own: "source" is the answering instance's block.
  const JsonNode search = get(u"help/search", 0, 12'288);
  EXPECT_EQ(JsonNode::textAt(&search, {u"topicSource"}), u"docs/SEARCH.md");
  EXPECT_EQ(JsonNode::find(&search, u"source"), nullptr);
  EXPECT_EQ(JsonNode::find(&many, u"topicSource"), nullptr);
}

TEST_F(KnowledgeToolsTest, ADamagedTopicIsNeverReturned) {
  const KnowledgeTopic* start = pack->findPackedTopic(u"start/how-to-use-knowledge");
  // The topic area is the tail of the pack, so its start is the total size less its own: with
  // 3,000 bytes in all and an area of 2,000 it begins at 1,000. A topic's offset counts from
  // there.
  const std::size_t area = packBytes.size() - pack->file().topicArea.size();
  // Flips one bit near the end of the compressed topic, after the pack has loaded without
  // complaint. The damage must therefore be noticed when the topic is read.
  packBytes[area + start->offset + start->compressedSize - 2] ^= 0x01;
  std::string category;
  get(u"start/how-to-use-knowledge", 0, 12'288, &category);
  EXPECT_EQ(category, "knowledge_corrupt");
}

// Empty bytes give a null pack and a status that says why, so a caller can report the reason.
TEST(KnowledgeRegistryTest, NoPackSaysSo) {
  std::u16string status;
  EXPECT_EQ(loadKnowledgeRegistry({}, {}, status), nullptr);
  EXPECT_EQ(status, u"This Varnek carries no knowledge pack.");
}

}  // namespace
}  // namespace qv::mcp::detail
