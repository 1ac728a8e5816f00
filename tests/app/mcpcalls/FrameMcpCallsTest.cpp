// Tool calls of AI clients reach the main window over the request socket, as the relay sends them, and
// come back as answer texts that name the window.

#include <sys/stat.h>
#include <QRect>
#include <QTest>

#include <filesystem>
#include <future>

#include "app/frame/CMainFrame.h"
#include "app/frame/WindowStartRequest.h"
#include "app/views/logview/CTailView.h"
#include "core/json/JsonParser.h"
#include "core/text/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "mcp/answer/WindowAnswer.h"
#include "support/FrameTestPaths.h"
#include "support/QtWaitFor.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Sends one tool call as the relay does and keeps the window's event loop running until it is answered.
mcp::ToolOutcome callOverSocket(const InstanceCoordinator& coordinator, std::u16string shortId,
                                std::string arguments = {}) {
  // A command built without viaHttp is answered as one of stdio; the status check below sees that
  // as the transport "stdio".
  IpcCommand query;
  query.kind = IpcKind::ToolCall;
  query.queryName = std::move(shortId);
  query.queryArguments = std::move(arguments);
  // The send blocks until its reply comes, and the window produces that reply on this thread.
  // Sending from here would stop the event loop that has to answer, so the send gets a thread of
  // its own.
  auto reply =
      std::async(std::launch::async, [&] { return sendIpcQuery(coordinator.pipeName(), query, 15'000); });
  // The zero wait only polls the future, so the loop keeps turning between checks. It is an EXPECT
  // because an ASSERT returns without a value and cannot stand in a function that returns an
  // outcome.
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
  // If the wait above gave up, get() still blocks until the send ends. The lambda holds the query
  // and coordinator by reference, so the thread must be done before this function returns.
  auto text = reply.get();
  EXPECT_TRUE(text);
  return text ? mcp::parseWindowAnswer(*text) : mcp::ToolOutcome{};
}

// Follows the member names in the path from the root of the answer. Values come back as text, so a
// count of one file is compared with u"1". An unparsable answer gives "(not JSON)", which tells it
// apart from a wrong value in the failure message.
std::u16string memberAt(const std::string& json, std::initializer_list<std::u16string_view> path) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  return parsed.node ? JsonNode::textAt(&*parsed.node, path) : u"(not JSON)";
}

// One live window takes all the calls: first with access off, then on, then with bad input. The
// order matters, because the first refusal needs the setting as the window starts with it.
TEST(FrameMcpCalls, TheMainWindowAnswersToolCallsOnlyWithAiAccessOn) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  // The folder has to exist before its mode can be narrowed to the owner, and both come before the
  // coordinator gets it for the election.
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  InstanceCoordinator coordinator(u"VarnekMcpCallsTest", Result<std::u16string>(folder.wide("run")));
  // The election is won before the window is made and the coordinator handed over in the start
  // request. A window started without one reports the role "standalone", as the next test shows.
  ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
  WindowStartRequest start;
  start.coordinator = &coordinator;
  // The frame is declared after the folder, the coordinator and the start request, so it is
  // destroyed before them.
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_TRUE(frame);
  test::openFileInFrame(*frame, folder.write("app.log", "2024-03-11T08:00:00Z INFO one\n"));

  // A refusal travels back as an ordinary answer, so the helper's own checks pass and only the
  // category and message tell it from a result.
  const mcp::ToolOutcome off = callOverSocket(coordinator, u"status");
  EXPECT_EQ(off.category, "access_off");
  EXPECT_EQ(off.message,
            u"AI access to the Varnek window is off. The user can allow it in Varnek: Tools > Allow AI "
            u"Access (MCP).");
  EXPECT_NE(off.source.find(R"("role":"primary")"), std::string::npos) << off.source;

  // The setting changes on the running window and the next call already follows it, with no
  // restart and no new election.
  frame->settings().mcp.allowWindow = true;
  const mcp::ToolOutcome status = callOverSocket(coordinator, u"status");
  ASSERT_FALSE(status.isError()) << utf16ToUtf8(status.message);
  // This compares raw text, so it also fixes the order: the source comes first in the answer, and
  // the node id first in the source.
  EXPECT_TRUE(status.answer.starts_with(R"({"source":{"nodeId":")")) << status.answer.substr(0, 80);
  EXPECT_EQ(memberAt(status.answer, {u"source", u"instanceName"}), u"Window 1");
  EXPECT_EQ(memberAt(status.answer, {u"connection", u"mode"}), u"gui");
  EXPECT_EQ(memberAt(status.answer, {u"broker", u"transport"}), u"stdio");
  EXPECT_EQ(memberAt(status.answer, {u"sources", u"files"}), u"1");

  // The open file appears under its bare name, not its path, both in the list of sources and as
  // the active one.
  const mcp::ToolOutcome instances = callOverSocket(coordinator, u"instances");
  EXPECT_NE(instances.answer.find(R"("sources":["app.log"],"activeSource":"app.log")"), std::string::npos)
      << instances.answer;

  // An argument the tool does not know is refused by name instead of being ignored.
  EXPECT_EQ(callOverSocket(coordinator, u"status", R"({"verbose":true})").message,
            u"Unknown argument \"verbose\".");
  const mcp::ToolOutcome unknown = callOverSocket(coordinator, u"tool_of_another_version");
  EXPECT_EQ(unknown.category, "invalid_arguments");
  EXPECT_EQ(unknown.message, u"Varnek does not answer that question (a tool of another version).");
  // Every call above, refused or answered, must have left the list of waiting calls.
  EXPECT_EQ(frame->pendingToolCount(), 0u);
}

// No coordinator is given here, so there is no socket to call over and the command goes straight
// into the window. Access is on, which leaves the window's role as the reason for the refusal.
TEST(FrameMcpCalls, AWindowThatIsNotTheMainOneRefusesOverHttpAndStdio) {
  test::TempFolder folder;
  WindowStartRequest start;
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_TRUE(frame);
  frame->settings().mcp.allowWindow = true;
  IpcCommand call;
  call.kind = IpcKind::ToolCall;
  call.queryName = u"status";
  call.answer = std::make_shared<IpcAnswer>();
  frame->answerIpcQuery(call);
  std::string text;
  // No event loop runs between the call and this zero wait, so the refusal must have been written
  // before answerIpcQuery returned.
  ASSERT_TRUE(call.answer->waitFor(std::chrono::milliseconds(0), text));
  const mcp::ToolOutcome refused = mcp::parseWindowAnswer(text);
  EXPECT_EQ(refused.category, "unavailable");
  EXPECT_EQ(refused.message, u"Only the main Varnek window answers AI clients.");
  EXPECT_NE(refused.source.find(R"("role":"standalone")"), std::string::npos);
}

// The record tools through the real window: the current context follows the caret the user moves with
// the keys, and the records around it are the file's.
TEST(FrameRecordTools, TheCurrentContextFollowsTheCaretTheUserMoves) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  InstanceCoordinator coordinator(u"VarnekRecordToolsTest", Result<std::u16string>(folder.wide("run")));
  ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
  WindowStartRequest start;
  start.coordinator = &coordinator;
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_TRUE(frame);
  frame->settings().mcp.allowWindow = true;
  test::openFileInFrame(*frame, folder.write("app.log", "alpha line\nbeta line\ngamma line\ndelta line\n"));
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  CTailView* tail = frame->findTailViewOf(view->viewId);
  ASSERT_NE(tail, nullptr);

  tail->setFocus();
  QTest::keyClick(tail, Qt::Key_Down);
  QTest::keyClick(tail, Qt::Key_Down);
  const mcp::ToolOutcome context = callOverSocket(coordinator, u"context", "{}");
  ASSERT_FALSE(context.isError()) << toUtf8(context.message);
  const JsonParseResult parsed = parseJson(utf8ToUtf16(context.answer), kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"record", u"text"}), u"gamma line");
  // Lines are counted from 1 in the answer: the third line of the file is "3", not "2".
  EXPECT_EQ(JsonNode::textAt(&*parsed.node, {u"position", u"line"}), u"3");

  const mcp::ToolOutcome around = callOverSocket(coordinator, u"around", R"({"before":1,"after":1})");
  ASSERT_FALSE(around.isError()) << toUtf8(around.message);
  EXPECT_NE(around.answer.find(R"("text":"beta line")"), std::string::npos);
  EXPECT_NE(around.answer.find(R"("text":"delta line")"), std::string::npos);
  EXPECT_EQ(around.answer.find(R"("text":"alpha line")"), std::string::npos);
}

}  // namespace
}  // namespace qv::app
