#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/FinishToolCall.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "mcp/tools/search/SourceIdsOnly.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "support/files/FullDisk.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

constexpr std::string_view kTimeouts =
    R"({"sources":[{"kind":"open"}],"predicate":{"all":[{"text":"timed out"}]}})";

class SavedSearchTools : public test::ToolWorkspace {
 protected:
  SavedSearchTools() : store_(folder_.wide("Searches")) {
    std::filesystem::create_directories(folder_.path("Searches"));
    store_.reload();
    environment_.savedSearches = &store_;
    environment_.allowSearchSave = true;
    environment_.extendedAvailable = true;
    environment_.savedSearchesChanged = [this](std::u16string_view message) {
      announced_.emplace_back(message);
    };
  }

  SavedSearch addSearch(std::u16string_view name, std::u16string_view definition) {
    auto parsed = parseSearchDefinition(u"{\"schemaVersion\":4," + std::u16string(definition.substr(1)));
    EXPECT_TRUE(parsed) << toUtf8(parsed.problem());
    auto added = store_.add(name, u"", *parsed);
    EXPECT_TRUE(added);
    return *added;
  }

  mcp::ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return test::finishToolCall(mcp::detail::callHandler(tool, arguments, environment_, workspace_.get()),
                                workspace_.get(), [this] {
                                  if (workspace_) workspace_->searchService().pump();
                                });
  }

  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const mcp::ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  SavedSearchStore store_;
  std::vector<std::u16string> announced_;
};

TEST_F(SavedSearchTools, BadArgumentsAreRefusedNamingTheArgument) {
  const SavedSearch saved = addSearch(u"Timeouts", utf8ToUtf16(kTimeouts));
  const std::string id = toUtf8(saved.id);
  struct Case {
    std::string_view tool;
    std::string arguments;
    std::string_view category;
    std::u16string_view named;
  };
  const std::vector<Case> cases = {
      {"varnek_list_saved_searches", R"({"limit":0})", "invalid_arguments", u"limit"},
      {"varnek_list_saved_searches", R"({"limit":501})", "invalid_arguments", u"limit"},
      {"varnek_list_saved_searches", R"({"verbose":true})", "invalid_arguments", u"verbose"},
      {"varnek_get_saved_search", R"({})", "invalid_arguments", u"\"id\""},
      {"varnek_get_saved_search", R"({"id":"s-none"})", "not_found", u"\"id\""},
      {"varnek_save_search", R"({"definition":{}})", "invalid_arguments", u"\"name\""},
      {"varnek_save_search", R"({"name":"x","description":5,"definition":{}})", "invalid_arguments",
       u"\"description\""},
      {"varnek_save_search", R"({"name":"x"})", "invalid_arguments", u"\"definition\""},
      {"varnek_save_search",
       R"({"name":"x","definition":)" + std::string(kTimeouts) +
           R"(,"savedSearchId":"s-none","expectedVersion":1})",
       "not_found", u"varnek_list_saved_searches"},
      {"varnek_save_search",
       R"({"name":"x","definition":)" + std::string(kTimeouts) + R"(,"savedSearchId":")" + id +
           R"(","expectedVersion":0})",
       "invalid_arguments", u"\"expectedVersion\""},
      {"varnek_delete_saved_search", R"({"savedSearchId":")" + id + R"("})", "invalid_arguments",
       u"\"expectedVersion\""},
      {"varnek_delete_saved_search", R"({"savedSearchId":")" + id + R"(","expectedVersion":4294967296})",
       "invalid_arguments", u"\"expectedVersion\""},
      {"varnek_delete_saved_search", R"({"savedSearchId":7,"expectedVersion":1})", "not_found",
       u"varnek_list_saved_searches"},
  };
  for (const Case& c : cases) {
    const mcp::ToolOutcome outcome = call(c.tool, c.arguments);
    EXPECT_EQ(outcome.category, c.category) << c.tool << " " << c.arguments;
    EXPECT_NE(outcome.message.find(c.named), std::u16string::npos)
        << c.tool << " " << c.arguments << ": " << toUtf8(outcome.message);
  }
  EXPECT_EQ(store_.entries().size(), 1u);
  EXPECT_TRUE(announced_.empty());
}

TEST_F(SavedSearchTools, ListAndGetDescribeTheEntriesAndWhetherAnAiClientMayRunThem) {
  addSearch(u"Timeouts", utf8ToUtf16(kTimeouts));
  const SavedSearch folder = addSearch(u"Everywhere",
                                       u"{\"sources\":[{\"kind\":\"folder\",\"path\":\"/srv/"
                                       u"forbidden\"}],\"predicate\":{\"all\":[{\"text\":\"x\"}]}}");
  addSearch(u"Third", utf8ToUtf16(kTimeouts));

  const JsonNode one = answer("varnek_list_saved_searches", R"({"limit":1})");
  EXPECT_EQ(JsonNode::textAt(&one, {u"returnedCount"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&one, {u"totalCount"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&one, {u"truncated"}), u"true");

  const JsonNode all = answer("varnek_list_saved_searches", "");
  bool sawFolder = false;
  for (const JsonNode& entry : JsonNode::find(&all, u"savedSearches")->children) {
    if (JsonNode::textAt(&entry, {u"id"}) != folder.id) continue;
    sawFolder = true;
    EXPECT_EQ(JsonNode::textAt(&entry, {u"runnableByAi"}), u"false");
    EXPECT_NE(JsonNode::textAt(&entry, {u"notRunnableBecause"}).find(u"AI access rules do not allow"),
              std::u16string::npos);
  }
  EXPECT_TRUE(sawFolder);

  const JsonNode got = answer("varnek_get_saved_search", R"({"id":")" + toUtf8(folder.id) + R"("})");
  EXPECT_EQ(JsonNode::textAt(&got, {u"name"}), u"Everywhere");
  EXPECT_EQ(JsonNode::textAt(&got, {u"version"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&got, {u"definition", u"sources"}), u"");
  EXPECT_EQ(JsonNode::find(JsonNode::find(&got, u"definition"), u"sources")->children.size(), 1u);

  environment_.savedSearches = nullptr;
  const JsonNode none = answer("varnek_list_saved_searches", "{}");
  EXPECT_EQ(JsonNode::textAt(&none, {u"totalCount"}), u"0");
  EXPECT_FALSE(JsonNode::textAt(&none, {u"note"}).empty());
}

TEST_F(SavedSearchTools, SaveChangeAndDeleteFollowTheVersionTheClientRead) {
  const JsonNode created =
      answer("varnek_save_search", R"({"name":"Timeouts","definition":)" + std::string(kTimeouts) + "}");
  EXPECT_EQ(JsonNode::textAt(&created, {u"created"}), u"true");
  const std::string id = toUtf8(JsonNode::textAt(&created, {u"savedSearchId"}));
  ASSERT_NE(store_.findById(utf8ToUtf16(id)), nullptr);
  ASSERT_EQ(announced_.size(), 1u);
  EXPECT_EQ(announced_[0], u"An AI client saved the Saved Search \"Timeouts\" (version 1).");

  const std::string change =
      R"({"name":"Slow calls","definition":{"sources":[{"kind":"open"}],"predicate":{"all":[{"text":"slow"}]}})"
      R"(,"savedSearchId":")" +
      id + R"(","expectedVersion":)";
  const JsonNode changed = answer("varnek_save_search", change + "1}");
  EXPECT_EQ(JsonNode::textAt(&changed, {u"created"}), u"false");
  const std::u16string version = JsonNode::textAt(&changed, {u"version"});
  EXPECT_NE(version, u"1");
  EXPECT_EQ(store_.findById(utf8ToUtf16(id))->name, u"Slow calls");

  const mcp::ToolOutcome stale = call("varnek_save_search", change + "1}");
  EXPECT_EQ(stale.category, "conflict");
  EXPECT_NE(stale.message.find(u"version " + version + u" now, not 1"), std::u16string::npos);
  EXPECT_EQ(
      call("varnek_delete_saved_search", R"({"savedSearchId":")" + id + R"(","expectedVersion":1})").category,
      "conflict");
  const std::size_t announcements = announced_.size();

  environment_.allowSearchSave = false;
  const mcp::ToolOutcome refused =
      call("varnek_delete_saved_search",
           R"({"savedSearchId":")" + id + R"(","expectedVersion":)" + toUtf8(version) + "}");
  EXPECT_EQ(refused.category, "not_allowed");
  EXPECT_NE(refused.details.find("permission_required"), std::string::npos);
  EXPECT_EQ(
      call("varnek_save_search", R"({"name":"x","definition":)" + std::string(kTimeouts) + "}").category,
      "not_allowed");
  EXPECT_EQ(announced_.size(), announcements);
  ASSERT_NE(store_.findById(utf8ToUtf16(id)), nullptr);

  environment_.allowSearchSave = true;
  const JsonNode deleted =
      answer("varnek_delete_saved_search",
             R"({"savedSearchId":")" + id + R"(","expectedVersion":)" + toUtf8(version) + "}");
  EXPECT_EQ(JsonNode::textAt(&deleted, {u"deleted"}), u"true");
  EXPECT_EQ(store_.findById(utf8ToUtf16(id)), nullptr);
  EXPECT_EQ(announced_.back(), u"An AI client deleted the Saved Search \"Slow calls\".");
}

// A saved search keeps a file it names as given, within the AI access rules; a search to run names open
// sources only.
TEST_F(SavedSearchTools, AWriteTheDiskRefusesIsNoBadArgument) {
  test::FullDisk full(0);
  ASSERT_TRUE(full.active());
  const mcp::ToolOutcome refused =
      call("varnek_save_search", R"({"name":"Timeouts","definition":)" + std::string(kTimeouts) + "}");
  full.end();
  EXPECT_EQ(refused.category, "internal");
  EXPECT_NE(refused.message.find(u"Varnek did not save the search: could not write"), std::u16string::npos)
      << toUtf8(refused.message);
  EXPECT_TRUE(store_.entries().empty());
}

TEST_F(SavedSearchTools, ASavedSearchKeepsAFilePathThatASearchToRunRefuses) {
  AiAccessRule folder;
  folder.id = u"root-1";
  folder.path = folder_.wide();
  environment_.accessRules.push_back(folder);
  const std::string path = folder_.write("app.log", "x\n");
  const std::string named =
      R"({"sources":[{"kind":"source","path":")" + path + R"("}],"predicate":{"all":[{"text":"x"}]}})";
  const JsonNode created = answer("varnek_save_search", R"({"name":"App","definition":)" + named + "}");
  const SavedSearch* saved = store_.findById(JsonNode::textAt(&created, {u"savedSearchId"}));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->definition.sources.at(0).path, utf8ToUtf16(path));
  EXPECT_TRUE(mcp::sourceIdsOnly());
  const mcp::ToolOutcome run = call("varnek_search", R"({"definition":)" + named + "}");
  EXPECT_EQ(run.category, "scope_not_allowed");
  EXPECT_EQ(run.message.find(u"\" is not open in Varnek."), path.size() + 1) << toUtf8(run.message);
}

TEST_F(SavedSearchTools, AChangeWhoseNewNameIsRefusedLeavesTheDefinitionAsItWas) {
  const SavedSearch kept = addSearch(u"Timeouts", utf8ToUtf16(kTimeouts));
  addSearch(u"Slow calls", utf8ToUtf16(kTimeouts));
  const mcp::ToolOutcome refused = call(
      "varnek_save_search",
      R"({"name":"Slow calls","definition":{"sources":[{"kind":"open"}],"predicate":{"all":[{"text":"slow"}]}})"
      R"(,"savedSearchId":")" +
          toUtf8(kept.id) + R"(","expectedVersion":1})");
  EXPECT_EQ(refused.category, "invalid_arguments");
  EXPECT_NE(refused.message.find(u"Varnek did not save the search: A saved search named \"Slow calls\""),
            std::u16string::npos)
      << toUtf8(refused.message);
  const SavedSearch* after = store_.findById(kept.id);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->version, 1u);
  EXPECT_EQ(after->name, u"Timeouts");
  EXPECT_TRUE(after->definition == kept.definition);
  EXPECT_TRUE(announced_.empty());
}

TEST_F(SavedSearchTools, RunningASavedSearchFindsWhatItsDefinitionFindsAndNamesTheEntry) {
  openFile("app.log", "10:00 started\n10:01 request timed out\n10:02 ok\n10:03 timed out again\n");
  const SavedSearch saved = addSearch(u"Timeouts", utf8ToUtf16(kTimeouts));
  const JsonNode ran =
      answer("varnek_run_saved_search", R"({"id":")" + toUtf8(saved.id) + R"(","waitMs":5000})");
  EXPECT_EQ(JsonNode::textAt(&ran, {u"savedSearch", u"id"}), saved.id);
  EXPECT_EQ(JsonNode::textAt(&ran, {u"savedSearch", u"version"}), u"1");
  const std::u16string text = JsonNode::toText(ran);
  EXPECT_NE(text.find(u"request timed out"), std::u16string::npos);
  EXPECT_NE(text.find(u"timed out again"), std::u16string::npos);
  EXPECT_EQ(text.find(u"10:02 ok"), std::u16string::npos);

  const SavedSearch folder = addSearch(u"Everywhere",
                                       u"{\"sources\":[{\"kind\":\"folder\",\"path\":\"/srv/"
                                       u"forbidden\"}],\"predicate\":{\"all\":[{\"text\":\"x\"}]}}");
  EXPECT_TRUE(call("varnek_run_saved_search", R"({"id":")" + toUtf8(folder.id) + R"("})").isError());
  EXPECT_EQ(call("varnek_run_saved_search", R"({"id":"s-none"})").category, "not_found");
  EXPECT_EQ(call("varnek_run_saved_search", R"({"id":"x","waitMs":5001})").category, "invalid_arguments");
}

TEST_F(SavedSearchTools, ChangesNeedAWindowWithItsStore) {
  workspace_.reset();
  EXPECT_EQ(
      call("varnek_save_search", R"({"name":"x","definition":)" + std::string(kTimeouts) + "}").category,
      "unavailable");
  EXPECT_EQ(call("varnek_delete_saved_search", R"({"savedSearchId":"s1","expectedVersion":1})").category,
            "unavailable");
}

}  // namespace
}  // namespace qv
