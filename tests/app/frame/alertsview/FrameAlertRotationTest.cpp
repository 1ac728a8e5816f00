// An alert event of a log that rotated by rename since it fired: the window records the rotation in the
// alert history, and with the tab closed the event still opens the renamed file at its match and copies
// its line from there.

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/alertsview/AlertEventsComponent.h"
#include "app/alertsview/CAlertsView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Follows one alert event through a log rotation and shows that it stays tied to the file it fired
// in, not to the file's name. The event fires first, then the log is renamed and replaced, and the
// tab is closed before the event is opened, so the renamed file has to be found through what the
// history recorded. Each step waits for the one before it, because the monitor and the history
// work at their own pace. The length of this text is also the offset at which the match begins.
const std::string kStart = "service started\n";

TEST(FrameAlertRotationTest, AnEventOfARenamedLogOpensTheRenamedFileAfterItsTabClosed) {
  test::TempFolder folder;
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.settings.monitoring.pollInterval = 50;
  const std::string logPath = folder.write("live.log", kStart);
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
  }
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 1100, 700));
  ASSERT_NE(frame, nullptr);
  frame->alerts().alertNotifier().setSink([](const NotificationRequest&) { return true; });
  test::openFileInFrame(*frame, logPath);
  ASSERT_NE(frame->workspace()->activeView(), nullptr);
  const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  // Taken before the rename, this identity later tells the renamed file from the new one that
  // carries its old name.
  const FileIdentity original = session->identity();
  frame->alertEvents().showAlertsView();
  CAlertsView* view = frame->alertEvents().alertsView();
  ASSERT_NE(view, nullptr);

  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
  // The event must be in the list before the file is renamed, so that it belongs to the original
  // file.
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->model()->rowCount() == 1; }));

  // Renamed away and a new file under the name: the tab follows the name.
  ASSERT_EQ(std::rename(logPath.c_str(), folder.path("live.log.1").c_str()), 0);
  folder.write("live.log", "a new file\n");
  // The same session now stands on another file, which shows that the window has noticed the
  // rotation.
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));
  AlertHistory* history = frame->alerts().alertHistory();
  ASSERT_NE(history, nullptr);
  // Lets pending history writes finish; the file read next could otherwise lack the rotation
  // record.
  history->waitIdle();
  std::stringstream written;
  written << std::ifstream(folder.path("data/alerts.jsonl")).rdbuf();
  EXPECT_NE(written.str().find("\"t\":\"rot\""), std::string::npos) << written.str();
  EXPECT_NE(written.str().find("live.log.1"), std::string::npos) << written.str();

  frame->closeTab(viewId);
  // Until no open document has the original identity, opening the event would not prove that the
  // file was found again from disk.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->workspace()->findDocumentByIdentity(original) == std::nullopt; }));

  view->selectRow(0);
  view->runHeaderAction(CAlertsView::kActionOpen);
  DocumentSession* opened = frame->activeDocument();
  ASSERT_NE(opened, nullptr) << utf16ToUtf8(frame->status().statusText());
  EXPECT_EQ(utf16ToUtf8(opened->path()), folder.path("live.log.1"));
  EXPECT_EQ(opened->identity(), original);
  const ViewState* active = frame->workspace()->activeView();
  // Taking the smaller and the larger end makes the check independent of the selection's
  // direction. The first line takes 16 bytes and "disk full" 9, so the match runs from 16 to 25.
  EXPECT_EQ(std::min(active->caret, active->anchor), kStart.size());
  EXPECT_EQ(std::max(active->caret, active->anchor), kStart.size() + 9);

  // Closes the renamed file again, so that the copies below cannot take the line from an open tab.
  frame->closeTab(active->viewId);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->workspace()->findDocumentByIdentity(original) == std::nullopt; }));
  // Copy Line and Copy Match of the context menu read the renamed file too.
  const auto copied = [&](int item) {
    // Emptied first, so a copy that fails shows up as empty text and not as the result of the
    // previous call.
    QApplication::clipboard()->clear();
    // Stands in for showing the menu and returns the chosen item at once. The item is captured by
    // value because the view keeps the runner after this call.
    view->menuRunner = [item](QMenu&, QPoint) { return item; };
    view->showContextMenu(QPoint());
    return ui::fromQString(QApplication::clipboard()->text());
  };
  EXPECT_EQ(copied(CAlertsView::kMenuCopyLine), u"disk full on /var")
      << utf16ToUtf8(frame->status().statusText());
  EXPECT_EQ(copied(CAlertsView::kMenuCopyMatch), u"disk full");
}

}  // namespace
}  // namespace qv::app
