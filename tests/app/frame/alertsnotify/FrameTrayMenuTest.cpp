// The notification-area icon's menu in the real window: what it says about monitoring and unread
// alerts, and what its items do: pausing all monitoring (the picture and tooltip follow), showing the
// alert events, and bringing a hidden window back.

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/menus/MainMenu.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

class FrameTrayMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.settings.monitoring.pollInterval = 50;
    logPath = folder.write("app.log", "ready\n");
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    ASSERT_TRUE(store.save(test::diskFullAlert(1, utf8ToUtf16(logPath))));
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(logPath));
    frame->openFiles(open);
  }

  // The menu's items as the icon would show them now: text, enabled, checked; the default item first.
  struct Item {
    std::u16string text;
    bool enabled;
    bool checked;
    friend bool operator==(const Item&, const Item&) = default;
  };
  std::vector<Item> items() {
    std::vector<Item> shown;
    for (QAction* action : frame->components().alerts_->alertNotifier().contextMenu().actions())
      if (!action->isSeparator())
        shown.push_back({ui::fromQString(action->text()), action->isEnabled(), action->isChecked()});
    return shown;
  }

  void trigger(std::uint32_t command) {
    QMenu& menu = frame->components().alerts_->alertNotifier().contextMenu();
    for (QAction* action : menu.actions())
      if (commandIdOf(action) == command) return action->trigger();
    ADD_FAILURE() << "no item " << command;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameTrayMenuTest, TheMenuSaysWhatIsWatchedAndItsItemsDoTheirWork) {
  std::vector<Item> shown = items();
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ(frame->components().alerts_->alertNotifier().contextMenu().defaultAction()->text(),
            QStringLiteral("&Open Varnek"));
  EXPECT_EQ(shown[1], (Item{u"Monitoring 1 file", false, false}));
  EXPECT_EQ(shown[2], (Item{u"&Pause All Monitoring", true, false}));  // no unread alert line yet
  EXPECT_EQ(shown.back(), (Item{u"E&xit Varnek", true, false}));
  EXPECT_EQ(frame->components().alerts_->alertNotifier().image(), TrayImage::normal);

  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  EXPECT_EQ(items()[2], (Item{u"1 unread alert...", true, false}));
  EXPECT_EQ(frame->components().alerts_->alertNotifier().image(), TrayImage::unread);

  // Pausing from the icon: the paused picture wins over unread alerts, and the menu says so.
  trigger(cmd::kPauseAllMonitoring);
  EXPECT_EQ(frame->components().status_->statusText(), u"All monitoring paused");
  EXPECT_EQ(frame->components().alerts_->alertNotifier().image(), TrayImage::paused);
  EXPECT_EQ(frame->components().alerts_->alertNotifier().toolTip(),
            u"Varnek\nMonitoring paused\n1 unread alert");
  shown = items();
  EXPECT_EQ(shown[1].text, u"Monitoring paused");
  EXPECT_EQ(shown[3], (Item{u"&Pause All Monitoring", true, true}));
  trigger(cmd::kPauseAllMonitoring);
  EXPECT_EQ(frame->components().status_->statusText(), u"Monitoring resumed");
  EXPECT_EQ(frame->components().alerts_->alertNotifier().image(), TrayImage::unread);

  // The unread line brings the window back with the alert events in front.
  frame->hide();
  trigger(cmd::kShowAlerts);
  EXPECT_TRUE(frame->isVisible());
  ASSERT_NE(frame->components().bottomPanel_->toolPanel(), nullptr);
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"alerts");

  frame->hide();
  trigger(cmd::kTrayOpen);
  EXPECT_TRUE(frame->isVisible());
}

}  // namespace
}  // namespace qv::app
