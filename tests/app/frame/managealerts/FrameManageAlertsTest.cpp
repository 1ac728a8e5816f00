// Manage Alerts in the real window: an alert event's relationships lead to its incident in the
// Incidents view, and a metric alert added from the counter picker fires on its counter.

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/alertsview/AlertRow.h"
#include "app/alertsview/IAlertEventActions.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "incidents/store/IncidentStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives the real window's dialogs with scripted answers and then checks what the frame holds. The
// call that opens a modal dialog returns only after that dialog has closed, so a test registers
// its callback in test::ModalAnswers first and does its checking of the dialog inside it. A dialog
// opened from within a dialog gets its own nested ModalAnswers, and unanswered() being zero
// afterwards proves that the callbacks ran at all. The tests share a temporary folder, a start
// request and a frame, and each calls makeFrame() itself once the files the window must find at
// its start are in place.
class FrameManageAlertsTest : public ::testing::Test {
 protected:
  // Leaves the frame unmade, so that a test can still put files into the data folder before the
  // window starts, as the relationships test does with its stored alert.
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
  }

  void makeFrame() {
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
    ASSERT_NE(frame, nullptr);
    // Notifications end in this stub, which accepts each request and shows nothing, so a fired
    // alert does not depend on a desktop tray.
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
  }

  // Closes the dialog when a step ends early on a failed assertion, so that the command returns.
  struct CloseAtEnd {
    QWidget& dialog;
    // Runs on the normal way out as well. In the folder test it is the only thing that closes the
    // Manage Alerts dialog.
    ~CloseAtEnd() { dialog.close(); }
  };

  static CManageAlertsDlg& manageDialog(QWidget& dialog) {
    auto* manage = dynamic_cast<CManageAlertsDlg*>(&dialog);
    EXPECT_NE(manage, nullptr);
    return *manage;
  }

  // Walks the whole tree, children included, and returns the first item whose first column begins
  // with the given text, or null when there is none. Matching a prefix lets a caller leave out the
  // rest of a label. The parameter hides the fixture's member of the same name, which a static
  // method could not use anyway.
  static QTreeWidgetItem* treeNode(CManageAlertsDlg& dialog, const QString& start) {
    for (QTreeWidgetItemIterator it(dialog.relationsTree()); *it != nullptr; ++it)
      if ((*it)->text(0).startsWith(start)) return *it;
    return nullptr;
  }

  // Members are destroyed from the last to the first, so the frame goes before the start request
  // and the folder that its files lie in. Keep the frame declared last.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameManageAlertsTest, AnAlertEventsRelationshipsLeadToItsIncident) {
  const std::string logPath = folder.write("app.log", "service started\n");
  {
    // Saved through a store of its own that is gone before the window is made. The window then
    // finds the alert on disk, as it would after an earlier run.
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    // The single line appended below has to fire the alert by itself.
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
  }
  makeFrame();
  test::openFileInFrame(*frame, logPath);
  // The matching line must not be written before the service that turns a fired alert into an
  // incident is there.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file, so the line is on disk before the waiting begins.
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "disk full on /var\n";
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  ASSERT_TRUE(test::waitForQtCondition([&] { return store->count() == 1; }));
  const std::u16string incident = store->summaries(IncidentQuery{}).summaries.front().id;
  // An incident that is counted need not have a readable manifest yet, so this is waited for
  // separately.
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return static_cast<bool>(store->readOccurrenceManifest(incident)); }));
  const std::vector<AlertRow> rows = test::peerOf<IAlertEventViews>(*frame).alertRows();
  ASSERT_EQ(rows.size(), 1u);

  // Filled inside the callback and checked after it. It stays empty if the callback ends early,
  // and the later comparison then fails.
  QString activationNow;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    const CloseAtEnd closer{dialog};
    CManageAlertsDlg& manage = manageDialog(dialog);
    ASSERT_EQ(manage.alertList()->topLevelItemCount(), 1);
    activationNow = manage.alertList()->topLevelItem(0)->text(1);
    EXPECT_EQ(manage.alertList()->topLevelItem(0)->text(4), "Yes - app.log");
    // At opening the columns share the list by their percentages, each wide enough for its header.
    const QTreeWidget& list = *manage.alertList();
    // The scroll bar's width is taken off whether or not the bar is showing. For example, 1000
    // pixels of contents and a bar of 14 leave 986, and the first column gets 986 * 26 / 100 =
    // 256, rounded down.
    const int room =
        list.contentsRect().width() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    const int shares[] = {26, 16, 22, 16, 20};
    // The last column also takes what the shares leave.
    for (int column = 0; column < list.columnCount(); ++column) {
      if (column + 1 < list.columnCount()) {
        EXPECT_EQ(list.columnWidth(column), room * shares[column] / 100) << column;
      }
      EXPECT_GE(list.columnWidth(column), list.header()->sectionSizeHint(column)) << column;
    }
    EXPECT_GT(manage.width(), 514);
    // Placed once it has its size: centred on the window.
    EXPECT_LE((manage.frameGeometry().center() - frame->frameGeometry().center()).manhattanLength(), 2)
        << manage.frameGeometry().x() << "," << manage.frameGeometry().y();
    // QTreeView makes sizeHintForColumn protected, while its base class has it public, hence the
    // cast. The check means that the text in the last column is not cut off.
    EXPECT_GE(list.columnWidth(4), static_cast<const QAbstractItemView&>(list).sizeHintForColumn(4));
    EXPECT_NE(treeNode(manage, "Always: its base activation"), nullptr);
    QTreeWidgetItem* event = treeNode(manage, ui::toQString(u"This alert event: incident " + incident));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->child(0)->text(0),
              "Ran because: its base activation (no conditional activation recorded)");
    // The button acts on the tree's current item, so the event has to be made current before the
    // click.
    manage.relationsTree()->setCurrentItem(event);
    QTest::mouseClick(manage.goToButton(), Qt::LeftButton);
  }});
  test::peerOf<IAlertEventActions>(*frame).runAlertEventAction(
      rows.front(), test::peerOf<IAlertEventActions>(*frame).alertEventLinks(rows.front()),
      AlertEventAction::showRelationships);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(activationNow, "Always Active");
  ASSERT_NE(test::toolViewOf<CIncidentsView>(*frame), nullptr);
  EXPECT_TRUE(test::toolViewOf<CIncidentsView>(*frame)->isVisible());
  EXPECT_EQ(test::toolViewOf<CIncidentsView>(*frame)->selectedIncidentId(), incident);
}

TEST_F(FrameManageAlertsTest, AMetricAlertAddedFromThePickerFiresOnItsCounter) {
  makeFrame();
  // Adds up the unanswered callbacks of the two inner dialogs. Their ModalAnswers are gone once
  // the outer callback ends, so their counts must be carried out of it.
  std::size_t nestedLeft = 0;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    const CloseAtEnd closer{dialog};
    CManageAlertsDlg& manage = manageDialog(dialog);
    ASSERT_TRUE(manage.addMetricButton()->isEnabled());
    test::ModalAnswers editor({[&](QWidget& shown) {
      const CloseAtEnd editorCloser{shown};
      auto* edit = dynamic_cast<CAlertEditorDlg*>(&shown);
      ASSERT_NE(edit, nullptr);
      // The editor was opened by the button for metric alerts, so the counter choice is expected
      // to be set without a click.
      EXPECT_TRUE(edit->counterChoice()->isChecked());
      ASSERT_TRUE(edit->chooseButton()->isEnabled());
      test::ModalAnswers picker({[](QWidget& pickerShown) {
        const CloseAtEnd pickerCloser{pickerShown};
        auto* pick = dynamic_cast<CMetricPickerDlg*>(&pickerShown);
        ASSERT_NE(pick, nullptr);
        // The picker's lists fill while the event loop runs: first the objects, then the counters
        // of the selected object. Each step waits for its list before using it.
        ASSERT_TRUE(test::waitForQtCondition([&] { return pick->objectList()->count() > 0; },
                                             std::chrono::seconds(10)));
        pick->selectObject(u"Memory");
        ASSERT_TRUE(test::waitForQtCondition(
            [&] { return !pick->counterList()->findItems("Available Bytes", Qt::MatchExactly).isEmpty(); },
            std::chrono::seconds(10)));
        for (QListWidgetItem* item : pick->counterList()->findItems("Available Bytes", Qt::MatchExactly))
          item->setSelected(true);
        QTest::mouseClick(pick->addButton(), Qt::LeftButton);
        ASSERT_EQ(pick->selection().size(), 1u);
        QTest::mouseClick(pick->okButton(), Qt::LeftButton);
      }});
      QTest::mouseClick(edit->chooseButton(), Qt::LeftButton);
      nestedLeft += picker.unanswered();
      // The counter's unit in words, beside the threshold and in the refusal of a threshold that is no
      // number.
      EXPECT_EQ(edit->unitLabel()->text(), QStringLiteral("bytes"));
      // A refused threshold must leave the editor open, because the same dialog is then corrected
      // and accepted below.
      edit->thresholdBox()->setText(QStringLiteral("plenty"));
      QTest::mouseClick(edit->okButton(), Qt::LeftButton);
      EXPECT_TRUE(edit->isVisible());
      EXPECT_EQ(edit->messageLine()->text(),
                QStringLiteral("\u26a0 Enter the threshold as a number (bytes)."));
      edit->nameBox()->setText(QStringLiteral("Memory left"));
      // A running machine has more than 0 bytes available, so the alert can fire without any
      // special load.
      edit->thresholdBox()->setText(QStringLiteral("0"));
      QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    }});
    QTest::mouseClick(manage.addMetricButton(), Qt::LeftButton);
    nestedLeft += editor.unanswered();
    ASSERT_EQ(manage.alertList()->topLevelItemCount(), 1);
    EXPECT_EQ(manage.alertList()->currentItem(), manage.alertList()->topLevelItem(0));
    manage.reject();
  }});
  frame->dispatchCommand(cmd::kManageAlerts);
  EXPECT_EQ(answers.unanswered() + nestedLeft, 0u);

  const std::vector<AlertDefinition> stored = frame->components().alerts_->alertStore()->definitions();
  ASSERT_EQ(stored.size(), 1u);
  const AlertDefinition& alert = stored.front();
  ASSERT_EQ(alert.condition.sources.size(), 1u);
  EXPECT_EQ(alert.condition.sources[0].kind, SourceKind::metric);
  EXPECT_EQ(alert.condition.sources[0].metric.counter, u"Available Bytes");
  ASSERT_EQ(alert.capture.size(), 1u);
  EXPECT_EQ(alert.capture[0].set, u"builtin:host");
  // 300,000 ms are five minutes of host metrics from before the alert, captured although the test
  // never set up a capture.
  EXPECT_EQ(alert.capture[0].beforeMs, 300'000);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  // rfind with position 0 can match only at the start, so this tests for a prefix and ignores what
  // follows the alert's name.
  EXPECT_EQ(frame->components().status_->statusText().rfind(u"Alert: Memory left", 0), 0u)
      << utf16ToUtf8(frame->components().status_->statusText());
  const std::vector<AlertRuntimeStatus> runtime = frame->components().monitoring_->alertRuntimeStatuses();
  ASSERT_EQ(runtime.size(), 1u);
  EXPECT_EQ(runtime[0].state, AlertRuntimeState::collecting);
  EXPECT_TRUE(runtime[0].watches.empty());
}

// File > Open and Manage Alerts' Add for another log file start in the folder the user last opened from.
TEST_F(FrameManageAlertsTest, TheOpenDialogsStartInTheMostRecentFolder) {
  makeFrame();
  std::filesystem::create_directories(folder.path("logs"));
  test::openFileInFrame(*frame, folder.write("logs/app.log", "service started\n"));
  // With no document in front, the dialogs cannot take their folder from an open log. It has to
  // come from the remembered one.
  frame->dispatchCommand(cmd::kClose);
  ASSERT_EQ(frame->activeDocument(), nullptr);
  std::vector<QString> startedIn;
  // Serves both file dialogs: it notes the folder each one starts in and then rejects it, so that
  // the call that opened it returns.
  const auto note = [&startedIn](QWidget& dialog) {
    auto* files = dynamic_cast<QFileDialog*>(&dialog);
    ASSERT_NE(files, nullptr) << dialog.windowTitle().toStdString();
    startedIn.push_back(files->directory().absolutePath());
    files->reject();
  };
  {
    test::ModalAnswers answers({note});
    QAction* open = test::openedMenuItem(*frame->menuBar(), cmd::kOpen);
    ASSERT_NE(open, nullptr);
    open->trigger();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  test::ModalAnswers answers({[&](QWidget& dialog) {
    const CloseAtEnd closer{dialog};
    test::ModalAnswers chooser({note});
    // Without a log in front, Add asks for the log file at once.
    QTest::mouseClick(manageDialog(dialog).addButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.unanswered(), 0u);
  }});
  frame->dispatchCommand(cmd::kManageAlerts);
  EXPECT_EQ(answers.unanswered(), 0u);
  const QString logs = QString::fromStdString(folder.path("logs"));
  // Two equal entries show that both dialogs opened, one from the menu and one from Add, and that
  // cancelling the first did not change the folder for the second.
  EXPECT_EQ(startedIn, (std::vector<QString>{logs, logs}));
}

}  // namespace
}  // namespace qv::app
