// A tool call still running when the user exits the window is recorded as cut off, not as a failure; one
// made after the exit began is refused at once.

#include <unistd.h>

#include <QAction>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "ai/trace/InvestigationTraceService.h"
#include "app/commands/CommandIds.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "ipc/pipe/PipeClient.h"
#include "support/window/OpenedMenuItem.h"

namespace qv::app {
namespace {

TEST(FrameClosingTrace, ACallStillRunningAtExitIsRecordedAsCancelled) {
  test::McpWindow window(u"VarnekClosingTraceTest");
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  ASSERT_NE(test::peerOf<app::IReportedInvestigations>(frame).investigationTrace(), nullptr);
  frame.settings().mcp.allowWindow = true;

  // An eight-second sampling of this process keeps the call waiting in the window.
  IpcCommand query;
  query.kind = IpcKind::ToolCall;
  query.queryName = u"sample_process";
  query.queryArguments = R"({"pid":)" + std::to_string(::getpid()) + R"(,"durationMs":8000})";
  auto reply = std::async(std::launch::async,
                          [&] { return sendIpcQuery(window.coordinator.pipeName(), query, 15'000); });
  // The call is taken, its investigation begun and the sampling started in one turn of the window.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return !test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->investigations().empty();
  }));
  EXPECT_TRUE(
      test::peerOf<app::IReportedInvestigations>(frame)
          .investigationTrace()
          ->recentEvents(
              test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->investigations()[0].id,
              10)
          .empty());

  QAction* exit = test::openedMenuItem(*frame.menuBar(), cmd::kExit);
  ASSERT_NE(exit, nullptr);
  exit->trigger();
  ASSERT_TRUE(frame.exiting());
  const auto answered = reply.get();
  ASSERT_TRUE(answered);
  EXPECT_EQ(mcp::parseWindowAnswer(*answered).message, u"Varnek is closing.") << *answered;

  // The call is the investigation's one event, and it is counted neither as failed nor as denied.
  const auto investigations =
      test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->investigations();
  ASSERT_EQ(investigations.size(), 1u);
  EXPECT_EQ(investigations[0].events, 1u);
  EXPECT_EQ(investigations[0].failed, 0u);
  EXPECT_EQ(investigations[0].denied, 0u);
}

// A call made once the exit has begun is refused at once as the window's closing, never after the
// client's whole wait for a window that no longer serves.
TEST(FrameClosingTrace, ACallMadeWhileTheWindowExitsIsRefusedAtOnce) {
  test::McpWindow window(u"VarnekClosingCallTest");
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  frame.settings().mcp.allowWindow = true;
  QAction* exit = test::openedMenuItem(*frame.menuBar(), cmd::kExit);
  ASSERT_NE(exit, nullptr);
  exit->trigger();
  ASSERT_TRUE(frame.exiting());

  IpcCommand query;
  query.kind = IpcKind::ToolCall;
  query.queryName = u"status";
  const auto answer = sendIpcQuery(window.coordinator.pipeName(), query, 15'000);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), makeError(ErrorKind::Cancelled, "ipc: the primary is closing"));
}

}  // namespace
}  // namespace qv::app
