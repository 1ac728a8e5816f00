// The Inspector and the tab of a real window over a log that an alert watches: the file's rules, its
// unread and last alert, background monitoring switched from the tab menu, and the tab's markers.

#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/tabstrip/CDocTabStrip.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Looks a row up by section id and exact label, and gives the first match. A missing section or
// row reads as "(none)", which lets a test expect that a row is absent and tell that from a row
// with an empty value.
std::u16string rowValue(const InspectorModel& model, InspectorSectionId section, std::u16string_view label) {
  for (const InspectorSection& shown : model.sections) {
    if (shown.id != section) continue;
    for (const InspectorRow& row : shown.rows)
      if (row.label == label) return row.value;
  }
  return u"(none)";
}

// A shown window with app.log open and its Inspector expanded, over three saved rules: an enabled
// and a disabled one for app.log, and one for other.log. The rules are saved before the window is
// made, so it starts with them.
class FrameInspectorFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start.settings.monitoring.pollInterval = 50;
    start.settings.window.inspector = true;
    start.settings.window.inspectorCollapsed = false;
    logPath = folder.write("app.log", "service started\n");
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition watching = test::diskFullAlert(1, utf8ToUtf16(logPath));
    watching.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(watching));
    AlertDefinition off = test::diskFullAlert(2, utf8ToUtf16(logPath));
    off.name = u"Disk full (old)";
    off.enabled = false;
    ASSERT_TRUE(store.save(off));
    // This rule must stay out of app.log's facts: the product section is expected to say "1 rule",
    // which counts neither this one nor the disabled one.
    ASSERT_TRUE(store.save(test::diskFullAlert(3, folder.wide("other.log"))));
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    // The sink takes the notifications itself, so an alert that fires in a test shows nothing on
    // the desktop. It is set before the log is opened.
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    test::openFileInFrame(*frame, logPath);
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
  }

  // Refreshes the window's view state before it hands out the model, so an expectation right after
  // a change reads current rows. The reference is to the panel's own model, so read it at once
  // rather than keep it across another call.
  const InspectorModel& inspector() {
    test::peerOf<IInspectorRefresh>(*frame).refreshActiveViewState();
    return test::panelOf<CInspectorPanel>(*frame)->view()->model();
  }

  CDocTabStrip& activeStrip() {
    return frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
  }

  // Members are destroyed in reverse order, so the window goes before the folder its files are in.
  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameInspectorFactsTest, TheInspectorListsTheFileRulesAndItsLastAlert) {
  const std::uint32_t view = frame->workspace()->activeView()->viewId;
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Product, u"Alerts"), u"1 rule");
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Alerts, u"Disk full"), u"enabled");
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Alerts, u"Disk full (old)"), u"disabled");
  // No alert has fired yet, so the row is missing and the helper's own "(none)" comes back.
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Alerts, u"Last rule"), u"(none)");
  EXPECT_EQ(frame->tabMarkers(view)[1], 0);

  std::ofstream(logPath, std::ios::binary | std::ios::app) << "DISK FULL on /var\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  // Each poll calls inspector() and so refreshes the panel; the row is not left to update by
  // itself.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return rowValue(inspector(), InspectorSectionId::Alerts, u"Unread") == u"1"; }));
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Alerts, u"Last rule"), u"Disk full");
  // The window was in front when it fired: the engine's event is seen at once and the tab is not marked.
  EXPECT_EQ(frame->tabMarkers(view)[1], 0);

  // Reading the alerts resets the count from 1 to 0 but keeps the last rule's name, which is
  // history and not an unread state.
  frame->components().alerts_->markAlertsRead();
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Alerts, u"Unread"), u"0");
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Alerts, u"Last rule"), u"Disk full");
}

// A numbered generation of a rotated log is typed as its log is, whatever its number reads as by itself.
TEST_F(FrameInspectorFactsTest, ARotatedGenerationIsTypedAsItsLog) {
  const std::u16string logType = rowValue(inspector(), InspectorSectionId::File, u"Type");
  // Without this check, two missing rows would compare equal as "(none)" and the loop below would
  // pass for nothing.
  ASSERT_NE(logType, u"(none)");
  // No web.log is ever written, so the type cannot come from a neighbouring file.
  for (const std::string name : {"web.log.2", "web.log.1"}) {
    test::openFileInFrame(*frame, folder.write(name, "service started\n"));
    // Makes sure the Inspector is about to describe the new tab; app.log's own row would match
    // trivially.
    ASSERT_EQ(frame->activeDocument()->path(), folder.wide(name));
    EXPECT_EQ(rowValue(inspector(), InspectorSectionId::File, u"Type"), logType) << name;
  }
}

// An alert that fires while another window is in front marks its tab; coming back to the window is
// looking at it, and the mark goes.
TEST_F(FrameInspectorFactsTest, AnAlertMarkedWhileTheWindowWasAwayIsSeenWhenItIsActivatedAgain) {
  const std::uint32_t view = frame->workspace()->activeView()->viewId;
  QWidget other;
  other.setGeometry(50, 50, 200, 100);
  other.show();
  other.activateWindow();
  // Activation goes through the window system and takes time. The line is written only once the
  // frame has lost it, because an alert that fires with the window in front leaves no mark.
  ASSERT_TRUE(test::waitForQtCondition([&] { return other.isActiveWindow() && !frame->isActiveWindow(); }));
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "DISK FULL on /var\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->tabMarkers(view)[1] == 1; }));

  // Nothing clicks the tab: activating the window alone has to clear the mark.
  frame->activateWindow();
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->isActiveWindow(); }));
  EXPECT_TRUE(test::waitForQtCondition([&] { return frame->tabMarkers(view)[1] == 0; }));
}

TEST_F(FrameInspectorFactsTest, TheTabMenuSwitchesBackgroundMonitoringAndTheInspectorSaysSo) {
  const std::uint32_t view = frame->workspace()->activeView()->viewId;
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Monitoring, u"Background"),
            u"No - while the tab is open");
  // Chooses the monitoring item from the tab's menu. `expectChecked` is the check mark before the
  // choice, so each call also verifies the state the previous step left.
  const auto chooseMonitor = [&](bool expectChecked) {
    bool seen = false;
    // The handler is registered before the right click, since the menu is answered while that
    // click is still being handled; `seen` is checked straight after it.
    ui::test::whenMenuOpens([&](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        if (action->text() != QStringLiteral("&Monitor in Background")) continue;
        seen = true;
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->isChecked(), expectChecked);
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
        return;
      }
      // Reached only when the item is missing: the menu is closed so that the click can return and
      // `seen` reports the failure.
      menu.close();
    });
    CDocTabStrip& strip = activeStrip();
    QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects()[0].center());
    EXPECT_TRUE(seen);
  };

  chooseMonitor(false);
  ASSERT_TRUE(frame->components().monitoring_->isMonitoredInBackground(utf8ToUtf16(logPath)));
  EXPECT_EQ(frame->tabMarkers(view)[0], 1);
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Monitoring, u"Background"),
            u"Yes - also without a tab");
  EXPECT_EQ(rowValue(inspector(), InspectorSectionId::Product, u"Monitoring"), u"In background");

  // The Inspector's own link switches it back off.
  test::panelOf<CInspectorPanel>(*frame)->view()->onAction(InspectorAction::BackgroundMonitoring, QPoint());
  EXPECT_FALSE(frame->components().monitoring_->isMonitoredInBackground(utf8ToUtf16(logPath)));
  EXPECT_EQ(frame->tabMarkers(view)[0], 0);
  // The link left monitoring off, so the menu must show the item unchecked; this call switches it
  // on and the next, finding it checked, switches it off again.
  chooseMonitor(false);
  chooseMonitor(true);
  EXPECT_FALSE(frame->components().monitoring_->isMonitoredInBackground(utf8ToUtf16(logPath)));
}

}  // namespace
}  // namespace qv::app
