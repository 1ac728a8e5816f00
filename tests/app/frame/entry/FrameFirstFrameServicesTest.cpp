// A window started by the window role keeps the services its first frame does not need until that
// frame is painted: until then their commands are grayed, MCP over HTTP does not listen and a second
// start's files wait, accepted; once the frame is painted the services run, the commands are enabled
// and the files open. A window made without the request starts them as it is created, MCP over HTTP
// with its start-up continuation.

#include <sys/stat.h>

#include <QCoreApplication>
#include <QRect>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/forensic/IReportedInvestigations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/messages/FirstPaintCall.h"
#include "app/frame/support/AnotherStart.h"
#include "app/frame/support/FramePeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "support/files/TempFolder.h"
#include "support/protocol/FreePort.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kCalculateSha256 = 40872;
constexpr std::uint32_t kInvestigationActivity = 40874;

IpcCommand openRequest(const std::string& path) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(path));
  return open;
}

TEST(FrameFirstFrameServices, CommandsAndHandedOverFilesWaitForTheFirstFrame) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  const std::string log = folder.write("handed.log", "one\ntwo\n");
  InstanceCoordinator coordinator(u"VarnekFirstFrameTest", Result<std::u16string>(folder.wide("run")));
  ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
  WindowStartRequest start;
  start.coordinator = &coordinator;
  start.restoreSession = false;
  start.settings.mcp.httpEnabled = true;
  start.settings.mcp.httpPort = test::freeLoopbackPort();
  test::useTestDataFolder(start, folder);
  CMainFrame frame(start);
  FirstPaintCall::askFor(frame);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 900, 600)));
  QCoreApplication::sendPostedEvents(&frame, frameEventType(FrameMessage::StartupContinue));

  // Not painted yet: the investigation trace is not there, and its commands are grayed.
  EXPECT_FALSE(test::openedMenuItemEnabled(*frame.menuBar(), kInvestigationActivity));
  EXPECT_EQ(test::peerOf<app::IReportedInvestigations>(frame).investigationTrace(), nullptr);
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(frame).mcpHttpStatus().state, McpHttpStatus::Off);
  // A second start hands its file over at once; the window keeps it until its services run.
  ASSERT_TRUE(test::handOverFromAnotherStart(coordinator.pipeName(), openRequest(log)));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(frame.workspace()->fileDocumentIds().empty());

  frame.show();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return test::peerOf<app::IReportedInvestigations>(frame).investigationTrace() != nullptr &&
           frame.workspace()->fileDocumentIds().size() == 1;
  }));
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame.menuBar(), kInvestigationActivity));
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame.menuBar(), kCalculateSha256)) << "a log is in front";
  EXPECT_FALSE(FirstPaintCall::pending(frame));
  EXPECT_FALSE(frame.windowIcon().isNull());
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(frame).mcpHttpStatus().state, McpHttpStatus::Listening)
      << toUtf8(test::peerOf<IMcpHttpAccess>(frame).mcpHttpStatus().text);
}

// Without the request (a window made directly), everything starts as the window is created.
TEST(FrameFirstFrameServices, AWindowNotAskedStartsItsServicesWhenCreated) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  WindowStartRequest start;
  start.restoreSession = false;
  start.requests.push_back(openRequest(folder.write("first.log", "start\n")));
  start.settings.mcp.httpEnabled = true;
  test::useTestDataFolder(start, folder);
  CMainFrame frame(start);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 900, 600)));
  EXPECT_NE(test::peerOf<app::IReportedInvestigations>(frame).investigationTrace(), nullptr);
  // Created, but the start-up continuation has not run: MCP over HTTP has not looked at its settings.
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(frame).mcpHttpStatus().state, McpHttpStatus::Off);
  QCoreApplication::sendPostedEvents(&frame, frameEventType(FrameMessage::StartupContinue));
  // A window of no group is not the main one: it says why it does not listen.
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(frame).mcpHttpStatus().state, McpHttpStatus::NotAllowed);
  ASSERT_EQ(frame.workspace()->fileDocumentIds().size(), 1u);
  EXPECT_FALSE(FirstPaintCall::pending(frame));
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame.menuBar(), kCalculateSha256));
}

}  // namespace
}  // namespace qv::app
