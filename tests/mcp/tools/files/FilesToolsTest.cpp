/*
 * Drives the MCP file tools (listing roots, discovering files, opening a source, log history,
 * archive listing) by name with raw JSON arguments and checks the category, message or JSON answer
 * that comes back. The fixture lays out an allowed "logs" folder beside a "secret" folder that its
 * starting rule does not cover, so a test can try to step from one into the other. Tests change
 * environment_ or the files on disk between calls, and a later call sees the new state. Refusals
 * are checked through the outcome itself, while successes go through answer(), which parses the
 * JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/FinishToolCall.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Builds a rule without touching deny; a test that needs an exclusion sets deny on the result. The
// path is not checked here, so a rule can name a folder that does not exist.
AiAccessRule allowRule(std::u16string id, std::u16string path,
                       AiAccessRule::Kind kind = AiAccessRule::Kind::Folder) {
  AiAccessRule rule;
  rule.id = std::move(id);
  rule.path = std::move(path);
  rule.kind = kind;
  return rule;
}

// Shared ground for the file tool tests: a small tree on disk, one folder rule "root-1" over
// "logs", and helpers that run a tool against the current environment_ and workspace_. Tests count
// on the starting tree of four files under "logs", so adding a file here changes the expected
// numbers, such as "matched" being 4 in the discovery test.
class FilesTools : public test::ToolWorkspace {
 protected:
  FilesTools() {
    fs::create_directories(folder_.path("logs/sub"));
    fs::create_directories(folder_.path("secret"));
    folder_.write("logs/app.log", "2026-01-01 one\n2026-01-01 two\n");
    // The name does not end in ".log", so the pattern "*.log" has to leave it out, while the log
    // history has to recognise it as generation 1 of app.log.
    folder_.write("logs/app.log.1", "old\n");
    folder_.write("logs/sub/api.log", "api\n");
    folder_.write("logs/notes.txt", "notes\n");
    // Lies next to "logs" and under no allow rule. Its name matches "*.log", so if a listing ever
    // strayed in here, "keys.log" would show up in the answer.
    folder_.write("secret/keys.log", "password=hunter2\n");
    environment_.extendedAvailable = true;
    environment_.executor = &first_;
    environment_.accessRules = {allowRule(u"root-1", folder_.wide("logs"))};
  }

  // Joins the name as plain text, so a test can pass "../secret" to spell a path that starts
  // inside the rule and ends outside it. An empty name gives the folder itself without a trailing
  // slash.
  std::string logs(std::string_view name = {}) const {
    return name.empty() ? folder_.path("logs") : folder_.path("logs/" + std::string(name));
  }

  // The outcome of a call, waiting for a pending one as the window's poll does.
  mcp::ToolOutcome call(std::string_view tool, const std::string& arguments) {
    // Reads environment_ and workspace_ at the time of the call, so a test may alter a rule or
    // drop the workspace and simply call again. After workspace_.reset() both places receive a
    // null pointer.
    return test::finishToolCall(mcp::detail::callHandler(tool, arguments, environment_, workspace_.get()),
                                workspace_.get());
  }

  // For calls that must succeed. The check does not stop the test, so on an error the category and
  // message are printed and parsing still goes ahead with whatever the answer holds.
  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const mcp::ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  // Adds the quotes but escapes nothing, so the text must hold no quote or backslash, or the
  // arguments stop being valid JSON.
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }
};

// Collects one member from each item of a JSON array, or nothing when the array is null. The
// values are sorted, so comparisons made with it ignore the order of the answer; a test that cares
// about order has to index children itself.
std::vector<std::u16string> texts(const JsonNode* array, std::u16string_view member) {
  std::vector<std::u16string> values;
  if (!array) return values;
  for (const JsonNode& item : array->children) values.push_back(JsonNode::textAt(&item, {member}));
  std::sort(values.begin(), values.end());
  return values;
}

// Checks two things for each row: the error category, and that the message contains the word a
// caller needs to correct the call. The wording around that word may change freely.
TEST_F(FilesTools, BadArgumentsAreRefusedNamingTheArgument) {
  struct Case {
    std::string_view tool;
    std::string arguments;
    std::string_view category;
    std::u16string_view named;
  };
  // The last column is usually the argument at fault, but not in each row: "app[1-2].log" must be
  // answered with the "[ ]" that the pattern may not use, and the unknown "root-9" with the tool
  // that lists valid ids. Wrong types count as errors too, so "5" in quotes is refused for
  // maxFiles just as 0 is.
  const std::vector<Case> cases = {
      {"varnek_list_investigation_roots", R"({"x":1})", "invalid_arguments", u"x"},
      {"varnek_discover_files", R"({"rootId":"root-1","maxFiles":0})", "invalid_arguments", u"maxFiles"},
      {"varnek_discover_files", R"({"rootId":"root-1","maxFiles":"5"})", "invalid_arguments", u"maxFiles"},
      {"varnek_discover_files", R"({"rootId":"root-1","recursive":1})", "invalid_arguments", u"recursive"},
      {"varnek_discover_files", R"({"rootId":"root-1","probe":"no"})", "invalid_arguments", u"probe"},
      {"varnek_discover_files", R"({})", "invalid_arguments", u"rootId"},
      {"varnek_discover_files", R"({"rootId":"root-1","include":7})", "invalid_arguments", u"include"},
      {"varnek_discover_files", R"({"rootId":"root-1","include":"app[1-2].log"})", "invalid_arguments",
       u"[ ]"},
      {"varnek_discover_files", R"({"rootId":"root-1","depth":2})", "invalid_arguments", u"depth"},
      {"varnek_discover_files", R"({"rootId":"root-9"})", "not_found", u"varnek_list_investigation_roots"},
      {"varnek_open_source", R"({})", "invalid_arguments", u"\"path\""},
      {"varnek_open_source", R"({"path":3})", "invalid_arguments", u"\"path\""},
      {"varnek_open_source", R"({"path":"/x","channel":"System"})", "invalid_arguments", u"\"channel\""},
      {"varnek_open_source", R"({"path":"/x","lastEvents":5})", "invalid_arguments", u"\"lastEvents\""},
      {"varnek_get_log_history", R"({})", "invalid_arguments", u"\"path\""},
      {"varnek_get_log_history", R"({"path":"/x","series":5})", "invalid_arguments", u"\"series\""},
      {"varnek_get_log_history", R"({"path":"/x","series":"app.log"})", "invalid_arguments", u"\"series\""},
      {"varnek_get_log_history", R"({"path":"src-00000000-99"})", "not_found", u"sourceId"},
      {"varnek_list_archive_entries", R"({"path":"/x.zip","maxEntries":1001})", "invalid_arguments",
       u"maxEntries"},
      {"varnek_list_archive_entries", R"({"path":"/x.zip","offset":-1})", "invalid_arguments", u"offset"},
      {"varnek_list_archive_entries", R"({"path":"/x.zip","include":[]})", "invalid_arguments",
       u"\"include\""},
      {"varnek_list_archive_entries", R"({"path":""})", "invalid_arguments", u"\"path\""},
  };
  for (const Case& c : cases) {
    const mcp::ToolOutcome outcome = call(c.tool, c.arguments);
    EXPECT_EQ(outcome.category, c.category) << c.tool << " " << c.arguments;
    EXPECT_NE(outcome.message.find(c.named), std::u16string::npos)
        << c.tool << " " << c.arguments << ": " << toUtf8(outcome.message);
  }
}

// Separates two states: a workspace without extended access gives "capability_unavailable", while
// no workspace at all gives "unavailable".
TEST_F(FilesTools, WithoutAWindowOrInSafeModeNothingIsReadFromDisk) {
  const std::string path = R"({"path":")" + logs("app.log") + "\"}";
  // The rule, the executor and the files stay in place, so the refusals below come from this flag
  // alone.
  environment_.extendedAvailable = false;
  EXPECT_EQ(call("varnek_open_source", path).category, "capability_unavailable");
  EXPECT_EQ(call("varnek_get_log_history", path).category, "capability_unavailable");
  EXPECT_EQ(call("varnek_discover_files", R"({"rootId":"root-1"})").category, "capability_unavailable");
  // Listing roots still succeeds in this state, and empty argument text is accepted as no
  // arguments. The answer explains itself: available is false, and the note points to a tool that
  // still works.
  const JsonNode roots = answer("varnek_list_investigation_roots", "");
  EXPECT_EQ(JsonNode::textAt(&roots, {u"extendedInvestigation", u"available"}), u"false");
  // The result of find is dereferenced, so "roots" must be present as an empty array and not be
  // left out.
  EXPECT_TRUE(JsonNode::find(&roots, u"roots")->children.empty());
  EXPECT_NE(JsonNode::textAt(&roots, {u"note"}).find(u"varnek_list_sources"), std::u16string::npos);
  // Must come after the checks above, because from here on each call has a null workspace. The
  // flag is still false, so these results also show that a missing workspace is reported ahead of
  // a missing capability.
  workspace_.reset();
  EXPECT_EQ(call("varnek_list_investigation_roots", "").category, "unavailable");
  EXPECT_EQ(call("varnek_list_archive_entries", path).category, "unavailable");
}

// Sets an allow rule and a deny rule on the same folder to show that the deny wins, and adds an
// allow rule for a folder that does not exist. The first is hidden from the list; the second stays
// visible but is marked unusable, with a problem text.
TEST_F(FilesTools, RootsListUsableAllowRulesAndHideWhatAnExclusionWhollyCovers) {
  AiAccessRule covered = allowRule(u"root-2", folder_.wide("secret"));
  AiAccessRule deny = allowRule(u"root-3", folder_.wide("secret"));
  deny.deny = true;
  AiAccessRule missing = allowRule(u"root-4", folder_.wide("gone"));
  environment_.accessRules.push_back(covered);
  environment_.accessRules.push_back(deny);
  environment_.accessRules.push_back(missing);
  const JsonNode roots = answer("varnek_list_investigation_roots", "{}");
  EXPECT_EQ(texts(JsonNode::find(&roots, u"roots"), u"rootId"),
            (std::vector<std::u16string>{u"root-1", u"root-4"}));
  EXPECT_EQ(JsonNode::textAt(&roots, {u"someFilesExcluded"}), u"true");
  // Indexing relies on the answer keeping rule order: with root-2 and root-3 left out, root-4 is
  // the second entry.
  const JsonNode& gone = JsonNode::find(&roots, u"roots")->children[1];
  EXPECT_EQ(JsonNode::textAt(&gone, {u"usable"}), u"false");
  EXPECT_NE(JsonNode::textAt(&gone, {u"problem"}).find(u"cannot be used now"), std::u16string::npos);
  // The excluded folder's path never appears, nor can its rule be used.
  EXPECT_EQ(JsonNode::toText(roots).find(folder_.wide("secret")), std::u16string::npos);
  // A covered rule gets the same category as an id that was never defined, such as "root-9" in the
  // argument table. The missing folder is reported differently, since its rule is listed.
  EXPECT_EQ(call("varnek_discover_files", R"({"rootId":"root-2"})").category, "not_found");
  EXPECT_EQ(call("varnek_discover_files", R"({"rootId":"root-4"})").category, "scope_not_allowed");
}

// Covers a filtered listing with probing, then a listing cut short by maxFiles without probing.
TEST_F(FilesTools, DiscoveryListsTheRuleFilesWithFormatsAndTheSourceIdOfOpenOnes) {
  // Opened before discovery so that one of the two matches has a source id to report. The stop on
  // failure is needed because the result is dereferenced further down.
  const auto opened = workspace_->openDocument(folder_.wide("logs/app.log"), {});
  ASSERT_TRUE(opened);
  const JsonNode found = answer("varnek_discover_files", R"({"rootId":"root-1","include":"*.log"})");
  const JsonNode* files = JsonNode::find(&found, u"files");
  // "*.log" also matches below the root, so sub/api.log is listed, while app.log.1 and notes.txt
  // are not. These two matches are also the two files counted as probed.
  EXPECT_EQ(texts(files, u"relativePath"), (std::vector<std::u16string>{u"app.log", u"sub/api.log"}));
  EXPECT_EQ(JsonNode::textAt(&found, {u"root"}), folder_.wide("logs"));
  EXPECT_EQ(JsonNode::textAt(&found, {u"probed"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&found, {u"truncated"}), u"false");
  for (const JsonNode& file : files->children) {
    EXPECT_FALSE(JsonNode::textAt(&file, {u"formatId"}).empty());
    const bool isOpen = JsonNode::textAt(&file, {u"relativePath"}) == u"app.log";
    EXPECT_EQ(JsonNode::textAt(&file, {u"sourceId"}), isOpen ? sourceIdText(opened->documentId) : u"");
  }

  // No include pattern, so all four files under "logs" match. "matched" keeps the full count even
  // though maxFiles lets one through, and limitReason names the argument that cut the list.
  const JsonNode cut = answer("varnek_discover_files", R"({"rootId":"root-1","maxFiles":1,"probe":false})");
  EXPECT_EQ(JsonNode::textAt(&cut, {u"returnedCount"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&cut, {u"matched"}), u"4");
  EXPECT_EQ(JsonNode::textAt(&cut, {u"truncated"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&cut, {u"limitReason"}), u"maxFiles");
  EXPECT_TRUE(JsonNode::textAt(&cut, {u"files", u"formatId"}).empty());
}

// Tries a link, a ".." step, the plain path, and a ".." path through a folder that does not exist.
// The last one, logs/nowhere/../../secret, comes out at "secret" once its steps are taken, so the
// missing part must not change the verdict.
TEST_F(FilesTools, AFolderOutsideTheRuleIsRefusedWhateverWayItIsNamed) {
  fs::create_directory_symlink(folder_.path("secret"), logs("jump"));
  for (const std::string& folder :
       {logs("jump"), logs("../secret"), folder_.path("secret"), logs("nowhere/../../secret")}) {
    const mcp::ToolOutcome outcome =
        call("varnek_discover_files", R"({"rootId":"root-1","folder":)" + quoted(folder) + "}");
    EXPECT_EQ(outcome.category, "outside_investigation_access") << folder;
    EXPECT_EQ(outcome.answer.find("keys.log"), std::string::npos);
  }
  // Discovery itself never follows the link out of the rule.
  const JsonNode found = answer("varnek_discover_files", R"({"rootId":"root-1"})");
  EXPECT_EQ(JsonNode::toText(found).find(u"keys.log"), std::u16string::npos);
  // The link is counted and not silently dropped, so a caller can tell that the listing left
  // something out.
  EXPECT_EQ(JsonNode::textAt(&found, {u"skippedLinks"}), u"1");
  // A path inside the rule that names a file is a wrong argument, not an access refusal.
  EXPECT_EQ(call("varnek_discover_files", R"({"rootId":"root-1","folder":)" + quoted(logs("app.log")) + "}")
                .category,
            "invalid_arguments");
}

// Replaces the folder rule with a rule for a single file. Its neighbours in "logs" must stay out
// of the listing, relativePath is the bare file name, and "root" is the file's own path.
TEST_F(FilesTools, AFileRuleListsOnlyItsOwnFile) {
  environment_.accessRules = {allowRule(u"root-7", folder_.wide("logs/app.log"), AiAccessRule::Kind::File)};
  const JsonNode found = answer("varnek_discover_files", R"({"rootId":"root-7"})");
  EXPECT_EQ(texts(JsonNode::find(&found, u"files"), u"relativePath"),
            (std::vector<std::u16string>{u"app.log"}));
  EXPECT_EQ(JsonNode::textAt(&found, {u"root"}), folder_.wide("logs/app.log"));
}

// Follows one file through a first and a repeated open, then checks that the refusals open
// nothing.
TEST_F(FilesTools, OpenSourceOpensAnAllowedFileOnceAndRefusesOthers) {
  // The tool opens files through this callback, which the fixture leaves unset. It hands back the
  // new document's id, or nothing when opening fails.
  environment_.openFile = [this](std::u16string_view path) -> std::optional<std::uint32_t> {
    auto opened = workspace_->openDocument(std::u16string(path), {});
    if (!opened) return std::nullopt;
    return opened->documentId;
  };
  const JsonNode first = answer("varnek_open_source", R"({"path":)" + quoted(logs("app.log")) + "}");
  EXPECT_EQ(JsonNode::textAt(&first, {u"alreadyOpen"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&first, {u"rootId"}), u"root-1");
  EXPECT_FALSE(JsonNode::textAt(&first, {u"formatId"}).empty());
  const std::u16string sourceId = JsonNode::textAt(&first, {u"sourceId"});
  EXPECT_TRUE(sourceId.starts_with(u"src-1a2b3c4d-"));
  // The same file spelled with a detour through "sub". It must be recognised as already open and
  // keep its source id, so one file never gets two ids through different spellings.
  const JsonNode again = answer("varnek_open_source", R"({"path":)" + quoted(logs("sub/../app.log")) + "}");
  EXPECT_EQ(JsonNode::textAt(&again, {u"alreadyOpen"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&again, {u"sourceId"}), sourceId);

  // One of these files exists and the other does not. Both must give the same category and
  // message, or the answer would tell a caller what lies outside the rule.
  for (const std::string& path : {logs("../secret/keys.log"), logs("../secret/none.log")}) {
    const mcp::ToolOutcome outcome = call("varnek_open_source", R"({"path":)" + quoted(path) + "}");
    EXPECT_EQ(outcome.category, "outside_investigation_access") << path;
    // The refusal reads the same whether the file exists or not.
    EXPECT_EQ(outcome.message,
              call("varnek_open_source", R"({"path":)" + quoted(logs("../secret/none.log")) + "}").message);
  }
  // A link is never opened, wherever it leads.
  fs::create_symlink(folder_.path("secret/keys.log"), logs("keys.log"));
  const mcp::ToolOutcome linked = call("varnek_open_source", R"({"path":)" + quoted(logs("keys.log")) + "}");
  EXPECT_TRUE(linked.isError());
  // The single document is app.log from the first call: the repeat, the refusals and the link have
  // added none.
  EXPECT_TRUE(workspace_->fileDocumentIds().size() == 1);
  // The length 6 is needed because the literal begins with a zero byte; without it the string
  // would end before its first character. With the 4096 zeros the file is 4102 bytes of binary
  // data under a ".log" name, so the refusal has to come from the content.
  folder_.write("logs/blob.log", std::string("\x00\x01\x02\x03\xff\xfe", 6) + std::string(4096, '\0'));
  EXPECT_EQ(call("varnek_open_source", R"({"path":)" + quoted(logs("blob.log")) + "}").category,
            "unsupported");
  EXPECT_EQ(call("varnek_open_source", R"({"path":)" + quoted(logs("sub")) + "}").category,
            "invalid_arguments");
}

// With the fixture's app.log and app.log.1 there are four files for three generations: the current
// one, 1 (plain and .gz) and 2. Generation 1 is listed once and its other copy is counted in
// copiesSkipped; which of the two is kept is not checked here.
TEST_F(FilesTools, LogHistoryNamesTheGenerationsNewestFirstAndSkipsSecondCopies) {
  // One plain letter is no valid gzip data, yet the history must still be answered, in line with
  // patternFrom being "names".
  folder_.write("logs/app.log.2.gz", "x");
  folder_.write("logs/app.log.1.gz", "x");
  const JsonNode history = answer("varnek_get_log_history", R"({"path":)" + quoted(logs("app.log")) + "}");
  EXPECT_EQ(JsonNode::textAt(&history, {u"grammar"}), u"numbered");
  EXPECT_EQ(JsonNode::textAt(&history, {u"patternFrom"}), u"names");
  const JsonNode* generations = JsonNode::find(&history, u"generations");
  ASSERT_EQ(generations->children.size(), 3u);
  EXPECT_EQ(JsonNode::textAt(&generations->children[0], {u"name"}), u"app.log");
  EXPECT_EQ(JsonNode::textAt(&generations->children[0], {u"current"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&generations->children[0], {u"named"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&generations->children[2], {u"name"}), u"app.log.2.gz");
  EXPECT_EQ(JsonNode::textAt(&generations->children[2], {u"rotationKey", u"generation"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&history, {u"copiesSkipped"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&history, {u"searchScope", u"kind"}), u"history");

  folder_.write("logs/app.zip", "x");
  EXPECT_EQ(call("varnek_get_log_history", R"({"path":)" + quoted(logs("app.zip")) + "}").category,
            "invalid_arguments");
  EXPECT_EQ(
      call("varnek_get_log_history", R"({"path":)" + quoted(folder_.path("secret/keys.log")) + "}").category,
      "outside_investigation_access");
}

// Gives the name pattern explicitly through "series". Two files share the same second, so the
// trailing number has to tell them apart, which is why the key kind is "datetime+sequence".
TEST_F(FilesTools, DatedHistoryGivesEachGenerationsDateTimeAndPlace) {
  folder_.write("logs/web_2026-11-12_08-30-15_2.log", "x");
  folder_.write("logs/web_2026-11-12_08-30-15_1.log", "x");
  folder_.write("logs/web_2026-01-05_23-04-09_1.log", "x");
  const JsonNode history =
      answer("varnek_get_log_history", R"({"path":)" + quoted(logs("web_2026-11-12_08-30-15_2.log")) +
                                           R"(,"series":"web_{YYYY-MM-DD}_{HH-mm-ss}_{N}.log"})");
  EXPECT_EQ(JsonNode::textAt(&history, {u"grammar"}), u"dated");
  EXPECT_EQ(JsonNode::textAt(&history, {u"rotationKeyKind"}), u"datetime+sequence");
  const JsonNode* generations = JsonNode::find(&history, u"generations");
  ASSERT_EQ(generations->children.size(), 3u);
  // The oldest is no current file: its key and its place say when it was written, to the second.
  const JsonNode& oldest = generations->children[2];
  EXPECT_EQ(JsonNode::textAt(&oldest, {u"rotationKey", u"date"}), u"2026-01-05");
  EXPECT_EQ(JsonNode::textAt(&oldest, {u"rotationKey", u"time"}), u"23:04:09");
  EXPECT_EQ(JsonNode::textAt(&oldest, {u"rotationKey", u"sequence"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&oldest, {u"place"}), u"2026-01-05 23:04:09 #1");
}

// Pages through a large archive, then covers a compressed single log, forbidden archives and a
// file that is no archive.
TEST_F(FilesTools, ArchiveListingPagesEntriesAndAnswersACompressedLogAtOnce) {
  std::vector<test::FixtureEntry> entries;
  for (int i = 0; i < 450; ++i) entries.push_back({"var/log/e" + std::to_string(i) + ".log", "x"});
  entries.push_back({"readme.txt", "x"});
  test::writeArchive(logs("bundle.zip"), test::Format::Zip, test::Filter::None, entries);
  // Of 451 entries, 450 match "*.log". Starting at 200 and taking 200 leads to nextOffset 400 with
  // 50 matches still to come, yet truncated is false: nextOffset is what tells a caller that more
  // pages follow.
  const JsonNode page =
      answer("varnek_list_archive_entries", R"({"path":)" + quoted(logs("bundle.zip")) +
                                                R"(,"include":"*.log","offset":200,"maxEntries":200})");
  EXPECT_EQ(JsonNode::textAt(&page, {u"returnedCount"}), u"200");
  EXPECT_EQ(JsonNode::textAt(&page, {u"matching"}), u"450");
  EXPECT_EQ(JsonNode::textAt(&page, {u"nextOffset"}), u"400");
  EXPECT_EQ(JsonNode::textAt(&page, {u"truncated"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&page, {u"archiveFormat"}), u"zip");

  test::writeArchive(logs("app.log.gz"), test::Format::Raw, test::Filter::Gzip, {{"app.log", "x"}});
  // Gzip around a single log has no entries to page through, so the call succeeds with zero
  // entries and a note instead of failing.
  const JsonNode single =
      answer("varnek_list_archive_entries", R"({"path":)" + quoted(logs("app.log.gz")) + "}");
  EXPECT_EQ(JsonNode::textAt(&single, {u"returnedCount"}), u"0");
  EXPECT_NE(JsonNode::textAt(&single, {u"note"}).find(u"holds one log"), std::u16string::npos);

  // An archive of a forbidden folder is refused as it is named, through a link or not.
  test::writeArchive(folder_.path("secret/keys.zip"), test::Format::Zip, test::Filter::None,
                     {{"keys.log", "x"}});
  fs::create_symlink(folder_.path("secret/keys.zip"), logs("keys.zip"));
  for (const std::string& path : {logs("keys.zip"), folder_.path("secret/keys.zip")}) {
    const mcp::ToolOutcome outcome = call("varnek_list_archive_entries", R"({"path":)" + quoted(path) + "}");
    // Holds for both spellings, so it asks for an error of whatever category; the exact category
    // is checked below for the direct path alone.
    EXPECT_TRUE(outcome.isError()) << path;
    EXPECT_EQ(outcome.answer.find("keys.log"), std::string::npos);
  }
  EXPECT_EQ(call("varnek_list_archive_entries", R"({"path":)" + quoted(folder_.path("secret/keys.zip")) + "}")
                .category,
            "outside_investigation_access");
  EXPECT_EQ(call("varnek_list_archive_entries", R"({"path":)" + quoted(logs("notes.txt")) + "}").category,
            "unsupported");
}

}  // namespace
}  // namespace qv
