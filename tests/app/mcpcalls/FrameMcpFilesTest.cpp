// The file and saved-search tools through the real main window: a file an AI client opens becomes a tab,
// and a search it saves lands in the window's Saved Searches with the change told in the status strip.

#include <sys/stat.h>

#include <filesystem>
#include <future>

#include "ai/access/AiAccessRuleList.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/WindowStartRequest.h"
#include "core/json/JsonParser.h"
#include "core/text/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "mcp/answer/WindowAnswer.h"
#include "search/saved/SavedSearchStore.h"
#include "support/FrameTestPaths.h"
#include "support/QtWaitFor.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The arguments are JSON text that is passed on unparsed, so a caller must hand over a complete
// object.
mcp::ToolOutcome callWindowTool(const InstanceCoordinator& coordinator, std::u16string shortId,
                                std::string arguments) {
  IpcCommand query;
  query.kind = IpcKind::ToolCall;
  query.queryName = std::move(shortId);
  query.queryArguments = std::move(arguments);
  // The window answers on this thread, so the blocking send has to run on another one.
  auto reply =
      std::async(std::launch::async, [&] { return sendIpcQuery(coordinator.pipeName(), query, 15'000); });
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
  // Waits for the sending thread even after a failed wait, as that thread still uses the query by
  // reference.
  auto text = reply.get();
  EXPECT_TRUE(text);
  // With no reply an empty outcome is returned, so the calling test goes on to its own checks
  // instead of reading a missing text.
  return text ? mcp::parseWindowAnswer(*text) : mcp::ToolOutcome{};
}

std::u16string answerMember(const std::string& json, std::initializer_list<std::u16string_view> path) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  return parsed.node ? JsonNode::textAt(&*parsed.node, path) : u"(not JSON)";
}

// The steps build on each other: the file is opened, opened again to show that nothing is added,
// and then a search is saved, whose message must be the last in the status strip.
TEST(FrameMcpFiles, AnAllowedFileOpensAsATabAndASavedSearchIsToldToTheUser) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  std::filesystem::create_directories(folder.path("run"));
  std::filesystem::create_directories(folder.path("logs"));
  ::chmod(folder.path("run").c_str(), 0700);
  InstanceCoordinator coordinator(u"VarnekMcpFilesTest", Result<std::u16string>(folder.wide("run")));
  ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
  WindowStartRequest start;
  start.coordinator = &coordinator;
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_TRUE(frame);
  frame->settings().mcp.allowWindow = true;
  // Answering at all and saving searches are separate permissions; the saved_save call below needs
  // both.
  frame->settings().mcp.allowSearchSave = true;
  // The rule names the "logs" folder, which holds the file opened below. It is stored in the
  // settings of the running window, before the first call.
  AiAccessRule rule;
  rule.id = u"root-1";
  rule.path = folder.wide("logs");
  storeAiAccessRules(frame->settings(), {rule});
  // The path is pasted into the JSON below without escaping, so it must hold no quote or
  // backslash.
  const std::string log = folder.write("logs/app.log", "one timed out\ntwo ok\n");

  // The tabs are compared with the count before the call, so the test does not depend on how many
  // a new window starts with.
  const std::size_t tabsBefore = frame->workspace()->fileDocumentIds().size();
  const mcp::ToolOutcome opened = callWindowTool(coordinator, u"open_source", R"({"path":")" + log + "\"}");
  ASSERT_FALSE(opened.isError()) << toUtf8(opened.message);
  EXPECT_EQ(answerMember(opened.answer, {u"alreadyOpen"}), u"false");
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), tabsBefore + 1);
  // Opening the same path again returns the source id of the first call, and the count stays at
  // one more than before.
  const mcp::ToolOutcome again = callWindowTool(coordinator, u"open_source", R"({"path":")" + log + "\"}");
  EXPECT_EQ(answerMember(again.answer, {u"sourceId"}), answerMember(opened.answer, {u"sourceId"}));
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), tabsBefore + 1);

  const mcp::ToolOutcome saved = callWindowTool(
      coordinator, u"saved_save",
      R"({"name":"Timeouts","definition":{"sources":[{"kind":"open"}],"predicate":{"text":"timed out"}}})");
  ASSERT_FALSE(saved.isError()) << toUtf8(saved.message);
  ASSERT_NE(frame->savedSearches(), nullptr);
  // Looking up the returned id in the window's own store shows that the client's id and the user's
  // saved search are the same thing.
  EXPECT_NE(frame->savedSearches()->findById(answerMember(saved.answer, {u"savedSearchId"})), nullptr);
  EXPECT_EQ(frame->statusText(), u"An AI client saved the Saved Search \"Timeouts\" (version 1).");
}

}  // namespace
}  // namespace qv::app
