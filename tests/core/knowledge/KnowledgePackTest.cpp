/*
 * Builds small knowledge packs in memory, loads them against the facts of a pretended build and
 * checks what the registry serves, refuses and reports. The usual path runs from goodTopics()
 * through makePack() to load(), and a test bends one of these stages: it edits the topics before
 * writing or the bytes after it. The loaded registry joins the packed topics with pages generated
 * from the build facts and the tool policy, and lookup, search and verify() work on that union.
 * Loading checks the container, the build identity and the ids, while a damaged topic frame shows
 * up when that topic is read or by the full check.
 */
#include "core/knowledge/KnowledgePack.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/knowledge/KnowledgePackWriter.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Version and commit go both into the build facts and, by default, into the written pack. Loading
// compares the two sides, so a test that passes another value to makePack() gets a refused pack.
constexpr std::u16string_view kVersion = u"1.3.0-rc.6";
constexpr std::u16string_view kCommit = u"abc123";

// Fills in the fields the tests rarely vary. The audience "ai" and the kind "concept" hold until a
// caller overwrites them, and the counts and the audience filter below depend on that.
KnowledgePackSource topic(std::u16string id, std::string text, std::u16string title = u"A topic") {
  KnowledgePackSource source;
  source.topic.id = std::move(id);
  source.topic.title = std::move(title);
  source.topic.audience = u"ai";
  source.topic.kind = u"concept";
  source.text = std::move(text);
  return source;
}

KnowledgeBuildFacts buildFacts() {
  KnowledgeBuildFacts facts;
  facts.productVersion = kVersion;
  facts.commit = kCommit;
  facts.configuration = u"Debug";
  facts.architecture = u"x86_64";
  // The tool with both flags false appears as read-only in the generated index, and the one with
  // both true as "writes, non-destructive". The policy adds the capability shown behind it.
  facts.tools = {
      {u"varnek_search", u"Search the open sources", u"Searches.", R"({"type":"object"})", false, false},
      {u"varnek_save_search", u"Save a search", u"Saves.", R"({"type":"object"})", true, true}};
  KnowledgeArchiveFormat zip;
  zip.key = u"zip";
  zip.name = u"ZIP";
  zip.suffixes = u".zip";
  zip.tier = u"first-class";
  zip.container = true;
  zip.list = zip.open = true;
  zip.since = u"1.3.0-rc.7";  // later than this build
  zip.limits = u"central directory";
  KnowledgeArchiveFormat gzip;
  gzip.key = u"gzip";
  gzip.name = u"GZIP";
  // Earlier than the build, so the formats page prints this version, whereas the later one of zip
  // becomes a dash.
  gzip.since = u"1.3.0-rc.5";
  facts.formats = {zip, gzip};
  return facts;
}

// Neighbouring raw literals join into one JSON text, so the commas at their ends belong to the
// JSON. The window value of the second tool has a capital R, which does not count as "required".
// Its alsoNeeds list adds a second capability behind its own.
std::string policy() {
  return R"({"tools":{"varnek_search":{"capability":"search","window":"required"},)"
         R"("varnek_save_search":{"capability":"saved-searches","alsoNeeds":[{"capability":"search"}],)"
         R"("consent":"mcp.allowSearchSave","window":"Required","sideEffects":"Saves a search."}},)"
         R"("consents":{"mcp.allowSearchSave":"lets a client save searches."},)"
         R"("errorCategories":{"not_found":"gone."}})";
}

// The order is part of the contract: the policy must stay last, since tests replace it through
// back() or remove it with pop_back(). New topics for the full check are therefore inserted at the
// front.
std::vector<KnowledgePackSource> goodTopics() {
  auto start =
      topic(u"start/how-to-use-knowledge", "# Start\nRead [search](help/search).\n", u"How to use knowledge");
  start.topic.featured = true;
  start.topic.tools = {u"varnek_search"};
  auto help = topic(u"help/search", "# Search\nFind things.\n", u"Finding and searching");
  // A topic for both audiences is counted as one for people. That gives one for people and two for
  // agents among the three visible topics.
  help.topic.audience = u"both";
  help.topic.keywords = {u"search", u"find"};
  auto archives = topic(u"concepts/archives", "# Archives\n", u"Archives and compressed logs");
  archives.topic.formats = {u"zip"};
  archives.topic.since = u"1.3.0-rc.5";
  auto data = topic(u"data/tool-policy", policy(), u"policy");
  // A hidden topic is packed but stays out of findEntry(). It can still be reached through
  // findPackedTopic().
  data.topic.hidden = true;
  data.topic.kind = u"data";
  return {start, help, archives, data};
}

std::string makePack(const std::vector<KnowledgePackSource>& topics,
                     std::u16string version = std::u16string(kVersion),
                     std::u16string commit = std::u16string(kCommit)) {
  // The 3 is the document schema that comes back as docSchema after loading. If writing fails, the
  // expectation records it and the empty string returned below lets the caller go on to a refused
  // load instead of reading a missing value.
  auto pack = writeKnowledgePack({std::move(version), std::move(commit), 3}, topics);
  EXPECT_TRUE(pack.hasValue());
  return pack ? *pack : std::string();
}

// The span owns nothing. The string must stay alive and unmoved for as long as a loaded pack is in
// use, so tests that go on to use a pack keep its bytes in a named variable.
std::span<const std::uint8_t> view(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// The registry views the bytes it was loaded from: they must outlive it.
std::shared_ptr<const KnowledgePack> load(const std::string& bytes, std::u16string& status) {
  // A refused load becomes a null pointer here, and the reason is left in status as the text meant
  // for the user.
  auto pack = KnowledgePack::load(view(bytes), buildFacts(), status);
  return pack ? *pack : nullptr;
}

// Writes the lowest byte first: 65'537, or 0x00010001, becomes the bytes 01 00 01 00. The string
// must already reach to at + 4, since nothing is appended.
void setU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(KnowledgePackTest, ReadsWhatTheWriterMadeAndServesEveryTopicChecked) {
  const std::string bytes = makePack(goodTopics());
  std::u16string status = u"before";
  const auto pack = load(bytes, status);
  ASSERT_TRUE(pack);
  // A successful load empties the status, so an old message cannot be mistaken for a reason of
  // this load.
  EXPECT_TRUE(status.empty());
  EXPECT_EQ(pack->file().docSchema, 3u);
  EXPECT_EQ(pack->file().topicCount, 4u);
  // The hidden policy is missing from the entries but present among the packed topics. It still
  // counts below: three visible topics and one data entry make the four pack entries.
  EXPECT_EQ(pack->findEntry(u"data/tool-policy"), nullptr);
  EXPECT_NE(pack->findPackedTopic(u"data/tool-policy"), nullptr);
  const KnowledgeEntry* start = pack->findEntry(u"start/how-to-use-knowledge");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(*pack->topicText(*start), "# Start\nRead [search](help/search).\n");
  ASSERT_NE(pack->toolPolicy(), nullptr);

  const KnowledgeCounts counts = pack->counts();
  EXPECT_EQ(counts.packed, 3u);
  EXPECT_EQ(counts.packedForPeople, 1u);
  EXPECT_EQ(counts.packedForAgents, 2u);
  EXPECT_EQ(counts.dataEntries, 1u);
  EXPECT_EQ(counts.packEntries, 4u);
  // product/version, tools/index, two tool pages, archive formats, consents, error categories.
  EXPECT_EQ(counts.generated, 7u);
  // The three visible packed topics and the seven generated pages. The hidden policy is not among
  // them.
  EXPECT_EQ(counts.topics, 10u);
  for (const KnowledgeEntry& entry : pack->catalogue()) {
    const auto text = pack->topicText(entry);
    ASSERT_TRUE(text.hasValue()) << utf16ToUtf8(entry.id);
    // The entry's size is that of the served text, not of the compressed frame.
    EXPECT_EQ(text->size(), entry.size) << utf16ToUtf8(entry.id);
  }
  const KnowledgeCheck check = pack->verify();
  EXPECT_TRUE(check.problems.empty()) << utf16ToUtf8(check.problems.empty() ? u"" : check.problems.front());
  // The check reads the four packed frames, the hidden policy included. Generated pages have no
  // frame and do not count.
  EXPECT_EQ(check.read, 4u);
}

// Each row damages one field of a good pack and names the check that must stop the reading. The
// reader reports that check as its context, while load() turns every one of them into the same
// message for the user.
TEST(KnowledgePackTest, RefusesBrokenContainers) {
  const std::string good = makePack(goodTopics());
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* context;
  };
  const Case cases[] = {
      {"short", [](std::string& b) { b.resize(51); }, "knowledge pack magic"},
      {"magic", [](std::string& b) { b[0] = 'X'; }, "knowledge pack magic"},
      {"container version", [](std::string& b) { setU32(b, 4, 2); }, "knowledge pack format"},
      {"header too long", [](std::string& b) { setU32(b, 8, 65'537); }, "knowledge pack sizes"},
      {"index past the end", [](std::string& b) { setU32(b, 12, static_cast<std::uint32_t>(b.size())); },
       "knowledge pack sizes"},
      {"index size", [](std::string& b) { setU32(b, 16, 7); }, "knowledge frame size"},
      {"index digest", [](std::string& b) { b[25] ^= 1; }, "knowledge index hash"},
      {"header text", [](std::string& b) { b[52] = '['; }, "knowledge header"},
  };
  for (const Case& c : cases) {
    // Every row starts from a fresh copy, so the damage of one row cannot reach the next.
    std::string bytes = good;
    c.damage(bytes);
    auto read = readKnowledgePack(view(bytes));
    ASSERT_FALSE(read.hasValue()) << c.name;
    EXPECT_STREQ(read.error().context, c.context) << c.name;
    std::u16string status;
    EXPECT_EQ(load(bytes, status), nullptr);
    EXPECT_EQ(status, u"The knowledge pack in this Varnek is damaged.") << c.name;
  }
  // Exactly the fixed header with nothing after it fails at the index frame, not at the sizes.
  std::string empty = good.substr(0, 52);
  // With all three sizes at 0 the fixed header alone accounts for the 52 bytes, so the size check
  // passes and the reader gets as far as the index.
  setU32(empty, 8, 0);
  setU32(empty, 12, 0);
  setU32(empty, 16, 0);
  EXPECT_STREQ(readKnowledgePack(view(empty)).error().context, "knowledge frame size");
}

TEST(KnowledgePackTest, ServesOnlyThisBuildsPackWithSoundIds) {
  std::u16string status;
  // The commit differs in letter case alone and is still refused, so the comparison is exact. A
  // temporary string suffices for the bytes because no registry is returned that could go on
  // viewing them.
  EXPECT_EQ(load(makePack(goodTopics(), u"1.3.0-rc.6", u"ABC123"), status), nullptr);
  EXPECT_EQ(
      status,
      u"The knowledge pack describes Varnek 1.3.0-rc.6 (ABC123), this is 1.3.0-rc.6 (abc123) - it is not "
      u"served.");

  auto topics = goodTopics();
  topics.push_back(topic(u"help/search", "again"));
  EXPECT_EQ(load(makePack(topics), status), nullptr);
  EXPECT_EQ(status,
            u"The knowledge pack in this Varnek is damaged: two topics have the id help/search (rename a "
            u"heading or the manifest id).");

  // The ids of generated pages are reserved. A packed topic with such an id refuses the whole pack
  // instead of hiding the generated page or being hidden by it.
  for (const std::u16string reserved : {u"tools/varnek_search", u"product/version"}) {
    // Starts again from the good topics. Otherwise the duplicate added above would still be there
    // and could be reported in place of the reserved id.
    topics = goodTopics();
    topics.push_back(topic(reserved, "mine"));
    EXPECT_EQ(load(makePack(topics), status), nullptr);
    EXPECT_TRUE(status.find(u"is one Varnek generates from its registries") != std::u16string::npos);
  }
}

TEST(KnowledgePackTest, ADamagedTopicFailsItsOwnReadsAndTheCheck) {
  std::string bytes = makePack(goodTopics());
  std::u16string status;
  // The frames lie at the end in index order: the hidden policy is last, the archives topic before it.
  const auto pack0 = load(bytes, status);
  ASSERT_TRUE(pack0);
  const KnowledgeTopic* archives = pack0->findPackedTopic(u"concepts/archives");
  // The topic area ends the file, so its start is the file size less the size of the area. Topic
  // offsets count from there.
  const std::size_t areaStart = bytes.size() - pack0->file().topicArea.size();
  // Flips one bit near the end of the compressed frame. The index has its own digest and does not
  // change, so the pack still loads and the damage stays with this one topic.
  bytes[areaStart + archives->offset + archives->compressedSize - 2] ^= 0x20;
  const auto pack = load(bytes, status);
  ASSERT_TRUE(pack);
  const KnowledgeEntry* entry = pack->findEntry(u"concepts/archives");
  EXPECT_FALSE(pack->topicText(*entry).hasValue());
  EXPECT_TRUE(pack->topicText(*pack->findEntry(u"help/search")).hasValue());
  const KnowledgeCheck check = pack->verify();
  ASSERT_FALSE(check.problems.empty());
  EXPECT_EQ(check.problems.front(), u"concepts/archives: damaged (hash or frame)");
  // The damaged topic is not counted as read, which leaves three of the four packed ones.
  EXPECT_EQ(check.read, 3u);
}

TEST(KnowledgePackTest, TheFullCheckNamesWhatDisagreesWithTheBuild) {
  auto topics = goodTopics();
  // The first link names a topic that does not exist and is reported. The second lacks its closing
  // bracket, so it is no link and must not appear among the problems.
  auto newer = topic(u"concepts/newer", "See [it](help/settings) and [open](help/unclosed");
  newer.topic.since = u"1.3.1";
  newer.topic.tools = {u"varnek_fly"};
  newer.topic.formats = {u"arj"};
  topics.insert(topics.begin(), newer);
  auto twoNumbers = topic(u"concepts/two", "x");
  // Two numbers instead of three cannot be ordered by compareProductVersions(), yet the check must
  // still report this topic as newer than the build.
  twoNumbers.topic.since = u"2.0";
  topics.insert(topics.begin(), twoNumbers);
  // The inserts went to the front, so back() is still the policy. Its new text leaves out one real
  // tool and names an unknown one, which gives the last two expected problems.
  topics.back().text = R"({"tools":{"varnek_search":{},"varnek_gone":{}}})";
  std::u16string status;
  const std::string bytes = makePack(topics);
  const auto pack = load(bytes, status);
  ASSERT_TRUE(pack);
  const std::vector<std::u16string> expected = {
      u"concepts/two: describes 2.0, newer than this build",
      u"concepts/newer: describes 1.3.1, newer than this build",
      u"concepts/newer names varnek_fly - this build has no such tool",
      u"concepts/newer names format arj - unknown to this build",
      u"concepts/newer links to help/settings - no such topic",
      u"data/tool-policy has no entry for varnek_save_search",
      u"data/tool-policy names varnek_gone - this build has no such tool",
  };
  // The whole list is compared, so an extra problem or a changed order fails as well. Topics are
  // reported in pack order, the one inserted last coming first, and the policy follows.
  EXPECT_EQ(pack->verify().problems, expected);
}

TEST(KnowledgePackTest, GeneratedPagesComeFromTheTablesAndThePolicy) {
  std::u16string status;
  const std::string bytes = makePack(goodTopics());
  const auto pack = load(bytes, status);
  ASSERT_TRUE(pack);
  // Dereferences both lookups without a check, so it suits just ids known to exist. The text is
  // returned as a copy.
  const auto text = [&](std::u16string_view id) { return *pack->topicText(*pack->findEntry(id)); };
  const std::string index = text(u"tools/index");
  EXPECT_NE(index.find("- `varnek_search` - Search the open sources (read-only; search)\n"),
            std::string::npos);
  EXPECT_NE(index.find("(writes, non-destructive; saved-searches)"), std::string::npos);
  const std::string save = text(u"tools/varnek_save_search");
  // The tool names the consent by its key, and the sentence behind the colon comes from the
  // "consents" table of the policy.
  EXPECT_NE(
      save.find("- REQUIRES the user's permission `mcp.allowSearchSave`: lets a client save searches.\n"),
      std::string::npos);
  // Only exactly "required" is required.
  EXPECT_NE(save.find("- The Varnek window: optional (answers without a window too)\n"), std::string::npos);
  // The link runs backwards: the start topic lists this tool among its tools, and the tool's page
  // collects the topics that do so.
  EXPECT_NE(
      text(u"tools/varnek_search").find("## Related topics\n- `start/how-to-use-knowledge` - How to use"),
      std::string::npos);
  // The tool's own capability comes first, followed by those from alsoNeeds.
  EXPECT_EQ(pack->findEntry(u"tools/varnek_save_search")->capabilities,
            (std::vector<std::u16string>{u"saved-searches", u"search"}));
  EXPECT_NE(text(u"compatibility/archive-formats")
                .find("| `zip` | ZIP | .zip | first-class | container | - | Y | Y |"),
            std::string::npos);
  // A first version this build does not reach is left out; an earlier one is named.
  EXPECT_NE(text(u"compatibility/archive-formats").find("| - | central directory |\n"), std::string::npos);
  EXPECT_NE(text(u"compatibility/archive-formats").find("| 1.3.0-rc.5 |"), std::string::npos);
  EXPECT_NE(text(u"product/version").find("a Release Candidate (Preview channel)"), std::string::npos);
  // The policy describes not_found alone, but the page goes on with knowledge_corrupt. The policy
  // therefore supplies wording and does not decide which categories are listed.
  EXPECT_NE(text(u"errors/categories").find("- `not_found`: gone.\n- `knowledge_corrupt`:"),
            std::string::npos);

  // Without a policy every page is still made, with "mcp-workspace" for each tool.
  auto topics = goodTopics();
  // Removes the policy, which goodTopics() puts last.
  topics.pop_back();
  const std::string bareBytes = makePack(topics);
  const auto bare = load(bareBytes, status);
  ASSERT_TRUE(bare);
  EXPECT_NE(bare->topicText(*bare->findEntry(u"tools/index"))->find("(read-only; mcp-workspace)"),
            std::string::npos);
  // A missing policy does not stop the pack from loading. It is the first problem the full check
  // names.
  EXPECT_EQ(bare->verify().problems.front(), u"data/tool-policy is missing");
}

TEST(KnowledgePackTest, SearchRanksAndFilters) {
  std::u16string status;
  const std::string bytes = makePack(goodTopics());
  const auto pack = load(bytes, status);
  ASSERT_TRUE(pack);
  // Reduces the matches to pairs of id and score and keeps their order, so front() is the best
  // match.
  const auto ids = [&](const KnowledgeQuery& query) {
    std::vector<std::pair<std::u16string, std::int32_t>> out;
    for (const auto& match : pack->search(query)) out.emplace_back(match.entry->id, match.score);
    return out;
  };
  // No words, no filter: the featured topics, packed ones first, all scoring 1.
  const auto featured = ids({});
  ASSERT_FALSE(featured.empty());
  EXPECT_EQ(featured.front(), (std::pair<std::u16string, std::int32_t>{u"start/how-to-use-knowledge", 1}));
  for (const auto& [id, score] : featured) EXPECT_TRUE(pack->findEntry(id)->featured);
  // The tool filter ranks the tool's own page first.
  KnowledgeQuery tool;
  tool.tool = u"varnek_search";
  EXPECT_EQ(ids(tool).front(), (std::pair<std::u16string, std::int32_t>{u"tools/varnek_search", 11}));
  // "the archives": the stop word adds nothing; the stem "archive" matches the title term.
  KnowledgeQuery words;
  words.query = u"the archives";
  const auto archives = ids(words);
  ASSERT_FALSE(archives.empty());
  // The generated page outranks the packed concepts/archives, although that title carries the word
  // too.
  EXPECT_EQ(archives.front().first, u"compatibility/archive-formats");
  KnowledgeQuery stop;
  stop.query = u"how do i";
  // A query made of stop words alone finds nothing. It must not fall back to the featured topics,
  // as a query without any words does.
  EXPECT_TRUE(ids(stop).empty());
  // The audience "human" keeps the topics for people and for both.
  KnowledgeQuery human;
  human.audience = u"human";
  human.all = true;
  // Of the packed topics this leaves help/search. The others were built with the audience "ai" and
  // drop out.
  for (const auto& [id, score] : ids(human)) EXPECT_EQ(pack->findEntry(id)->audience, u"both");
}

TEST(KnowledgePackTest, TermsAndVersions) {
  // Terms are lowercased and lose punctuation at their ends, so "2.0." becomes "2.0" with its
  // inner dot kept. The single letters a and b are dropped.
  EXPECT_EQ(splitSearchTerms(u"Evidence- 2.0. a b ZIP"),
            (std::vector<std::u16string>{u"evidence", u"2.0", u"zip"}));
  std::u16string many;
  for (int i = 0; i < 20; ++i) many += u"w" + asciiToUtf16(std::to_string(i)) + u" ";
  // Twenty different words go in and sixteen come out, which is the cap on terms. Each word has at
  // least two characters, so the rule for single letters plays no part.
  EXPECT_EQ(splitSearchTerms(many).size(), 16u);
  // Within one version a release candidate comes before the dev build, and the dev build before
  // the release itself. The numbers count first, so 1.3.1 is above any 1.3.0 form.
  EXPECT_EQ(compareProductVersions(u"1.3.0-rc.6", u"1.3.0-dev"), -1);
  EXPECT_EQ(compareProductVersions(u"1.3.0-dev", u"1.3.0"), -1);
  EXPECT_EQ(compareProductVersions(u"1.3.0-rc.5", u"1.3.0-rc.6"), -1);
  EXPECT_EQ(compareProductVersions(u"1.3.1", u"1.3.0-rc.6"), 1);
  // Versions with a different count of numbers give no result instead of a guess, so callers must
  // handle the empty case.
  EXPECT_FALSE(compareProductVersions(u"2.0", u"1.3.0").has_value());
  EXPECT_FALSE(parseProductVersion(u"1.3.0-rc.").has_value());
  EXPECT_FALSE(parseProductVersion(u"1.3.0-beta").has_value());
}

}  // namespace
}  // namespace qv
