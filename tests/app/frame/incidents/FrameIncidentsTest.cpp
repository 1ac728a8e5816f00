// A saved alert with a capture policy over an open log, as the window runs it: an appended matching line
// fires the alert, an incident opens with the records before and after the trigger, the Incidents tab
// lists it, Enter opens its trigger record and acknowledging it clears the status strip's count.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/evidence/CEvidenceView.h"
#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "documents/session/DocumentSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/joblist/JobList.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Three lines, one more than the two records the alert keeps before its trigger, so a test can see
// that the oldest is left out. Its length, 16 + 6 + 15 = 37, is also the offset at which the first
// appended line begins.
const std::string kIncidentLogStart = "service started\nready\nchecking disks\n";

// Gives each test a shown window with one saved alert on an open log and the incident service
// running. Tests fire the alert by appending to the log and then watch the store, the view or the
// status strip. The frame is the last member, so it is destroyed before the folder it works in.
class FrameIncidentsTest : public ::testing::Test {
 protected:
  // The log and the alert definition are written before the frame is made, so the window starts
  // with both in place. A failed ASSERT here keeps the test body from running, which is why the
  // tests use the frame without checking it again.
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    logPath = folder.write("app.log", kIncidentLogStart);
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    // Every match its own incident, however close the next one comes.
    alert.cooldownMs = 0;
    CaptureItem item;
    item.recordsBefore = 2;
    // One record after the trigger belongs to a complete capture, so the tests write a line behind
    // the matching one.
    item.recordsAfter = 1;
    alert.capture.push_back(item);
    ASSERT_TRUE(store.save(alert));

    frame = test::makeShownFrame(start, folder, QRect(0, 0, 1000, 700));
    ASSERT_NE(frame, nullptr);
    // Takes the place of real desktop notifications and reports each one as shown. A test that
    // needs the request itself sets a sink of its own.
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    test::openFileInFrame(*frame, logPath);
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
    // Holds the tests back until the service exists, so that a line appended at the very start of
    // a test already finds it.
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
  }

  // The temporary stream closes at the end of the statement, so the text is in the file when the
  // call returns. The text carries its own line breaks; nothing is added.
  void append(std::string_view text) { std::ofstream(logPath, std::ios::binary | std::ios::app) << text; }

  // Updates the strip first so that the tooltip reflects the store's present state. Without an
  // alerts field the answer is "(none)", so a search for "New incidents" finds nothing in that
  // case either.
  std::u16string alertsTooltip() const {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldAlerts) return field.tooltip;
    return u"(none)";
  }

  // The incident of one appended matching line, once its capture has finished.
  OccurrenceSummary finishedIncident() {
    // The matching line and the one record the alert keeps after it, written together so that the
    // capture need not wait for more.
    append("disk full on /var\ncleanup started\n");
    const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const auto listed = store->summaries(IncidentQuery{}).summaries;
      return listed.size() == 1 && isFinishedState(listed[0].state);
    }));
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return listed.empty() ? OccurrenceSummary{} : listed.front();
  }

  // Right-clicks the first row of the Incidents list and chooses `command`; gives the items offered
  // with whether each was enabled.
  std::vector<std::pair<QString, bool>> chooseFromMenu(int command) {
    CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
    std::vector<std::pair<QString, bool>> offered;
    ui::test::whenMenuOpens([&offered, command](QMenu& menu) {
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        // Separators are left out, so the result holds just the commands, in the order the menu
        // shows them.
        if (action->isSeparator()) continue;
        offered.emplace_back(action->text(), action->isEnabled());
        if (ui::menuCommandOf(action) == command) chosen = action;
      }
      // A command that isn't in the menu closes it again; left open, it would keep the test
      // waiting. The items collected so far are still returned for comparison.
      if (chosen == nullptr) {
        menu.close();
        return;
      }
      // Chosen with the keyboard as a user would, so the action runs through the menu's own
      // handling and a disabled item isn't forced to run.
      menu.setActiveAction(chosen);
      QTest::keyClick(&menu, Qt::Key_Return);
    });
    QWidget* viewport = view->list()->viewport();
    const QPoint at = view->list()->visualItemRect(view->list()->topLevelItem(0)).center();
    // Selects the row first, because the menu's commands act on the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    // The offscreen platform turns no right click into a context menu request; it is sent as the window
    // system would after the click.
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    return offered;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameIncidentsTest, AFiredAlertKeepsItsRecordsAndTheIncidentsTabListsIt) {
  // Just the matching line: the incident must be in the store as soon as the alert fires, before
  // the record that follows the trigger exists.
  append("disk full on /var\n");
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  ASSERT_TRUE(test::waitForQtCondition([&] { return store->count() == 1; }));
  // The one missing record. With it the capture can reach the complete state that the next wait
  // insists on.
  append("cleanup started\n");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return listed.size() == 1 && listed[0].state == IncidentState::complete;
  }));
  const OccurrenceSummary summary = store->summaries(IncidentQuery{}).summaries.front();
  // The capture's job ends with the incident, with its item counts.
  const auto captureJob = [&]() -> const Job* {
    for (const Job& job : frame->jobList().jobs())
      if (job.type == JobType::Incident) return &job;
    return nullptr;
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return captureJob() != nullptr && !captureJob()->active(); }));
  EXPECT_EQ(captureJob()->title, u"Incident capture");
  EXPECT_EQ(captureJob()->status, JobStatus::Completed);
  EXPECT_EQ(captureJob()->outcome, u"1 of 1 evidence item complete");
  // The incident names the node and the window that captured it.
  EXPECT_EQ(summary.node.size(), 32u);
  EXPECT_EQ(summary.instance, frame->instanceId());
  auto occurrence = store->readOccurrenceManifest(summary.id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->trigger.record.text, u"disk full on /var");
  auto lines = store->readPayloadRecords(summary.id, occurrence->items.at(0).payload, 0, 100, 1 << 20);
  ASSERT_TRUE(lines);
  std::vector<std::u16string> kept;
  // std::get throws if a line holds something other than a kept record, so a stray entry fails the
  // test here and can't slip into the comparison.
  for (const PayloadLine& line : lines->lines) kept.push_back(std::get<KeptRecord>(line.content).text);
  // Two before, the trigger and one after, in log order. Of the three lines at the start, "service
  // started" is the third one back from the trigger and is therefore missing.
  EXPECT_EQ(kept, (std::vector<std::u16string>{u"ready", u"checking disks", u"disk full on /var",
                                               u"cleanup started"}));
  EXPECT_NE(alertsTooltip().find(u"New incidents: 1 (1 Warning)"), std::u16string::npos)
      << utf16ToUtf8(alertsTooltip());
  // The notification-area icon names the highest severity of the new incidents.
  const TrayNotifier& tray = frame->components().alerts_->alertNotifier();
  // Waited for, unlike the strip's tooltip above, which the helper brings up to date itself before
  // reading it.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return tray.toolTip().find(u" (highest: Warning)") != std::u16string::npos;
  })) << utf16ToUtf8(tray.toolTip());

  // The user opens the Incidents tab: the incident is listed with its details beside it.
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->list(), nullptr);
  EXPECT_EQ(view->badge(), u"1");
  ASSERT_EQ(view->list()->topLevelItemCount(), 1);
  EXPECT_EQ(view->list()->topLevelItem(0)->text(1), QStringLiteral("Disk full"));
  EXPECT_EQ(view->list()->topLevelItem(0)->text(3), QStringLiteral("Complete (1/1)"));
  EXPECT_EQ(view->list()->topLevelItem(0)->text(5), QStringLiteral("New"));
  const QRect row = view->list()->visualItemRect(view->list()->topLevelItem(0));
  QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, row.center());
  const std::u16string details = ui::fromQString(view->detailsBox()->toPlainText());
  EXPECT_NE(details.find(u"Varnek incident " + summary.id), std::u16string::npos);
  // The trigger record is marked with > and counts as position 0 among the kept records.
  EXPECT_NE(details.find(u">   0  disk full on /var"), std::u16string::npos) << utf16ToUtf8(details);

  // Enter opens the trigger record: the match is selected in the log and the incident acknowledged.
  view->list()->setFocus();
  QTest::keyClick(view->list(), Qt::Key_Return);
  const ViewState* active = frame->workspace()->activeView();
  ASSERT_NE(active, nullptr);
  // The match starts the appended line, so its offset is the length of the text before it, 37. The
  // smaller of caret and anchor is compared because a selection may run in either direction.
  const std::uint64_t match = kIncidentLogStart.size();
  EXPECT_EQ(std::min(active->caret, active->anchor), match);
  // Opening the record is what acknowledges the incident. The tooltips and the badge are checked
  // after the store has it, as their counts follow from it.
  ASSERT_TRUE(test::waitForQtCondition([&] { return store->countUnacknowledged()[1] == 0; }));
  EXPECT_EQ(alertsTooltip().find(u"New incidents"), std::u16string::npos) << utf16ToUtf8(alertsTooltip());
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return tray.toolTip().find(u"(highest:") == std::u16string::npos;
  })) << utf16ToUtf8(tray.toolTip());
  EXPECT_EQ(view->badge(), u"");

  // Manage Alerts' Incidents button closes the dialog and lists the alert's incidents.
  view->filterBox()->clear();
  test::ModalAnswers manage({[&](QWidget& dialog) {
    auto* manageDlg = dynamic_cast<CManageAlertsDlg*>(&dialog);
    ASSERT_NE(manageDlg, nullptr);
    // The button belongs to the alert selected in the dialog, so one is made current before its
    // state is checked.
    manageDlg->alertList()->setCurrentItem(manageDlg->alertList()->topLevelItem(0));
    ASSERT_TRUE(manageDlg->incidentsButton()->isEnabled());
    QTest::mouseClick(manageDlg->incidentsButton(), Qt::LeftButton);
  }});
  // The dialog opens and closes inside this call, which is why its answer had to be in place
  // beforehand.
  frame->dispatchCommand(40131);
  EXPECT_EQ(manage.unanswered(), 0u);
  EXPECT_EQ(view->filterBox()->text(), QStringLiteral("Disk full"));
}

// What a question of the window shows: its labels' texts, its buttons' captions by id, its check box.
struct AskedQuestion {
  std::vector<QString> texts;
  QString deleteButton;
  // Stays empty when the question has no check box.
  QString checkBox;
};

// Answers a question with its Delete button (1001), ticking its check box first when asked to.
test::ModalAnswers::Step answerDelete(AskedQuestion& asked, bool tick = false) {
  return [&asked, tick](QWidget& dialog) {
    auto& question = static_cast<ui::CMessageDlg&>(dialog);
    for (const QLabel* label : question.findChildren<QLabel*>())
      if (!label->text().isEmpty()) asked.texts.push_back(label->text());
    QPushButton* button = question.button(1001);
    ASSERT_NE(button, nullptr);
    asked.deleteButton = button->text();
    if (question.checkBox() != nullptr) {
      asked.checkBox = question.checkBox()->text();
      // Set in both directions, so the outcome never depends on how the box starts out. It has to
      // come before the click, which answers the question.
      question.checkBox()->setChecked(tick);
    }
    QTest::mouseClick(button, Qt::LeftButton);
  };
}

// Follows one incident through pin, clear, unpin and delete. The order matters: clearing while it
// is pinned must leave it there, or the later steps would have nothing to work on.
TEST_F(FrameIncidentsTest, PinningAndDeletingGoThroughTheViewsActions) {
  append("disk full on /srv\nafter\n");
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return listed.size() == 1 && isFinishedState(listed[0].state);
  }));
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  view->list()->topLevelItem(0)->setSelected(true);
  view->runHeaderAction(CIncidentsView::kActionPin);
  // Checked without a wait: the pin has to be in the store by the time the action returns.
  ASSERT_TRUE(store->summaries(IncidentQuery{}).summaries.front().pinned);
  EXPECT_EQ(frame->components().status_->statusText(), u"Incident pinned: retention keeps it");
  // Pinning doesn't acknowledge: the incident is still new, and the Status cell shows both.
  EXPECT_EQ(view->list()->topLevelItem(0)->text(5), QStringLiteral("New, pinned"));

  // Clearing the history with its check box clear keeps the pinned incident.
  AskedQuestion cleared;
  {
    test::ModalAnswers answers({answerDelete(cleared)});
    view->runHeaderAction(CIncidentsView::kActionClear);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  const std::vector<QString> clearTexts = {
      QStringLiteral("Delete all 1 incidents?"),
      QStringLiteral(
          "Every incident and the evidence it kept is deleted - pinned ones stay unless you choose "
          "otherwise. The alerts, the alert history and exported folders stay. Incidents still "
          "capturing are kept.")};
  EXPECT_EQ(cleared.texts, clearTexts);
  EXPECT_EQ(cleared.deleteButton, QStringLiteral("&Delete All"));
  EXPECT_EQ(cleared.checkBox, QStringLiteral("Delete &pinned incidents too"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // The deletion reports through the status line after the action has returned. Counting the
    // store before that text appears would prove nothing, since the incident would still be there
    // in any case.
    return frame->components().status_->statusText() ==
           u"0 incidents deleted - 1 kept (pinned or still capturing)";
  }));
  EXPECT_EQ(store->count(), 1u);

  // Unpinned, then deleted after its question (Cancel first changes nothing).
  view->runHeaderAction(CIncidentsView::kActionPin);
  EXPECT_EQ(frame->components().status_->statusText(), u"Incident unpinned");
  EXPECT_FALSE(store->summaries(IncidentQuery{}).summaries.front().pinned);
  {
    // Rejecting the dialog is what Cancel does. The count after it must still be 1, which also
    // leaves the incident for the real deletion that follows.
    test::ModalAnswers answers({[](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); }});
    QTest::keyClick(view->list(), Qt::Key_Delete);
  }
  EXPECT_EQ(store->count(), 1u);
  AskedQuestion deleted;
  {
    test::ModalAnswers answers({answerDelete(deleted)});
    QTest::keyClick(view->list(), Qt::Key_Delete);
  }
  // Unlike the question for clearing, this one concerns the selected incident alone, and its text
  // says nothing of pinned ones.
  const std::vector<QString> deleteTexts = {
      QStringLiteral("Delete this incident?"),
      QStringLiteral("The evidence they kept is deleted. The alerts, the alert history and exported folders "
                     "stay. An incident still capturing is kept.")};
  EXPECT_EQ(deleted.texts, deleteTexts);
  EXPECT_EQ(deleted.deleteButton, QStringLiteral("&Delete"));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().status_->statusText() == u"1 incident deleted"; }));
  EXPECT_EQ(store->count(), 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 0; }));
}

// Two incidents: both exported into the folder the user picks, then Clear History with its check box
// ticked deletes the pinned one too.
TEST_F(FrameIncidentsTest, ExportingAndClearingWithPinnedIncidentsToo) {
  // One firing at a time: the lines of one read are one alert event.
  finishedIncident();
  // Appended once the first incident has finished, so that it is read separately and becomes a
  // second incident.
  append("disk full on /b\nafter\n");
  const std::shared_ptr<IncidentStore>& store = test::peerOf<IIncidentStores>(*frame).incidentStore();
  // The order of the two in the list doesn't matter here, as both have to be finished.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed = store->summaries(IncidentQuery{}).summaries;
    return listed.size() == 2 && isFinishedState(listed[0].state) && isFinishedState(listed[1].state);
  }));
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 2; }));
  view->list()->topLevelItem(0)->setSelected(true);
  view->runHeaderAction(CIncidentsView::kActionPin);
  // Adds the second row to the selection after the pin was set. The first incident alone is
  // pinned, while the export takes both.
  view->list()->topLevelItem(1)->setSelected(true);

  const std::string exported = folder.path("exported");
  std::filesystem::create_directories(exported);
  QString pickerTitle;
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      pickerTitle = dialog.windowTitle();
      test::pickFileIn(static_cast<QFileDialog&>(dialog), QString::fromStdString(exported));
    }});
    view->runHeaderAction(CIncidentsView::kActionExport);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(pickerTitle, QStringLiteral("Export the incident into a folder"));
  // Read straight after the action, before any wait processes events, because the text of the
  // finished export replaces it.
  EXPECT_EQ(frame->components().status_->statusText(), u"Exporting 2 incidents...");
  // The status text alone could be there with one folder still missing, so the two entries in the
  // target are required as well, one for each incident.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Incident exported to ") &&
           std::distance(std::filesystem::directory_iterator(exported),
                         std::filesystem::directory_iterator()) == 2;
  })) << utf16ToUtf8(frame->components().status_->statusText());

  AskedQuestion cleared;
  {
    // With the box ticked, the pinned incident goes too, so the store must end up empty and not
    // with one left over as in the test before.
    test::ModalAnswers answers({answerDelete(cleared, true)});
    view->runHeaderAction(CIncidentsView::kActionClear);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  // Fatal, because front() on an empty list is undefined; it is empty if the question was never
  // asked.
  ASSERT_FALSE(cleared.texts.empty());
  EXPECT_EQ(cleared.texts.front(), QStringLiteral("Delete all 2 incidents?"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return store->count() == 0; }));
}

TEST_F(FrameIncidentsTest, TheIncidentExplainsWhyItsAlertFiredInItsDetailsAndTraceWindow) {
  const OccurrenceSummary summary = finishedIncident();
  ASSERT_EQ(summary.state, IncidentState::complete);
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));

  std::u16string shown;
  QString title;
  // Set up before the menu is used: choosing the command opens the trace window while the menu
  // helper is still running. The step copies the title and text and then closes the window so that
  // the helper can return.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    title = dialog.windowTitle();
    if (auto* text = dialog.findChild<QPlainTextEdit*>()) shown = ui::fromQString(text->toPlainText());
    static_cast<QDialog&>(dialog).reject();
  }});
  const auto offered = chooseFromMenu(CIncidentsView::kMenuEvaluationTrace);
  EXPECT_EQ(answers.unanswered(), 0u);
  // Compared as a whole, so a moved item, a changed shortcut or a disabled command shows up as
  // well as a missing one. All are enabled for a finished incident that is selected.
  const std::vector<std::pair<QString, bool>> expected = {
      {QStringLiteral("&Open Trigger Record\tEnter"), true},
      {QStringLiteral("Open &Evidence as Log"), true},
      {QStringLiteral("View Evaluation Trace (&Why It Fired)"), true},
      {QStringLiteral("Edit Alert Defi&nition..."), true},
      {QStringLiteral("Show Alert Relations&hips"), true},
      {QStringLiteral("&Acknowledge"), true},
      {QStringLiteral("Acknowledge A&ll"), true},
      {QStringLiteral("&Pin (Keep)"), true},
      {QStringLiteral("&Copy\tCtrl+C"), true},
      {QStringLiteral("Copy &Details"), true},
      {QStringLiteral("&Select All\tCtrl+A"), true},
      {QStringLiteral("E&xport..."), true},
      {QStringLiteral("&Delete..."), true},
      {QStringLiteral("Clear &History..."), true},
  };
  EXPECT_EQ(offered, expected);
  EXPECT_EQ(title, QStringLiteral("Evaluation Trace - why the alert fired"));
  EXPECT_TRUE(shown.starts_with(u"Why alert \"Disk full\" (#1, version")) << utf16ToUtf8(shown);
  // "disk full" is nine characters long and opens the trigger line, so the range runs from 0 up
  // to, but not including, 9.
  const std::u16string held =
      u"  C1 \"disk full\" in app.log - held, contributed [characters 0-9 of the trigger record]";
  EXPECT_NE(shown.find(held), std::u16string::npos) << utf16ToUtf8(shown);
  EXPECT_NE(shown.find(u"  proof: complete"), std::u16string::npos);

  // The details beside the list carry the same explanation; a new incident's Status cell is coloured.
  const std::u16string details = ui::fromQString(view->detailsBox()->toPlainText());
  EXPECT_NE(details.find(held), std::u16string::npos) << utf16ToUtf8(details);
  EXPECT_EQ(details.find(u"not recorded"), std::u16string::npos);
  // Only the Status cell, column 5, takes the error colour; the alert's name in column 1 keeps the
  // list's normal one.
  EXPECT_EQ(view->list()->topLevelItem(0)->foreground(5).color(), ui::currentTheme().error);
  EXPECT_EQ(view->list()->topLevelItem(0)->foreground(1).color(), ui::currentTheme().listText);

  // Pin from the menu: the item shows its check mark afterwards.
  chooseFromMenu(CIncidentsView::kMenuPin);
  ASSERT_TRUE(test::peerOf<IIncidentStores>(*frame).incidentStore()->find(summary.id)->pinned);
}

TEST_F(FrameIncidentsTest, OpenEvidenceAsLogOpensTheKeptRecordsAsATab) {
  const OccurrenceSummary summary = finishedIncident();
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  chooseFromMenu(CIncidentsView::kMenuOpenEvidence);
  // The copy's name is the item's number, the log's name and a further .log, in a folder named
  // after the incident.
  const auto opened = [&] {
    const DocumentSession* document = frame->activeDocument();
    return document != nullptr && document->path().ends_with(summary.id + u"/item-1 app.log.log");
  };
  ASSERT_TRUE(test::waitForQtCondition(opened)) << utf16ToUtf8(frame->components().status_->statusText());
  // A second time reuses the bundle and opens the same copy.
  view->runHeaderAction(CIncidentsView::kActionOpenEvidence);
  ASSERT_TRUE(test::waitForQtCondition(opened));
  const ViewState* active = frame->workspace()->activeView();
  ASSERT_NE(active, nullptr);
}

TEST_F(FrameIncidentsTest, ANotificationClickShowsItsIncident) {
  // Zero stands for no notification yet; the check after the incident relies on a real target
  // being different from it.
  std::uint64_t notified = 0;
  // Takes the place of the fixture's sink before anything fires, and keeps the target that the
  // notifier gets back when the user clicks the message.
  frame->components().alerts_->alertNotifier().setSink([&](const NotificationRequest& request) {
    notified = request.target;
    return true;
  });
  const OccurrenceSummary summary = finishedIncident();
  ASSERT_NE(notified, 0u);
  // Another tab is brought to the front first, so that the click has to switch to Incidents by
  // itself.
  frame->components().bottomPanel_->showToolView(u"alerts", true);
  frame->components().alerts_->alertNotifier().messageClicked(notified);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->active());
  EXPECT_EQ(view->selectedIncidentId(), summary.id);

  // Hidden by the severity box: the box and New only are reset, a filter text that matches it stays.
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  auto* severity = view->findChild<QComboBox*>();
  ASSERT_NE(severity, nullptr);
  // Typed in capitals although the alert is called "Disk full": the text filter must find it
  // whatever the case, so the severity box is what hides the row here.
  QTest::keyClicks(view->filterBox(), "DISK");
  severity->setCurrentIndex(3);
  ASSERT_EQ(view->list()->topLevelItemCount(), 0);

  frame->components().alerts_->alertNotifier().messageClicked(notified);
  EXPECT_EQ(view->selectedIncidentId(), summary.id);
  EXPECT_EQ(severity->currentIndex(), 0);
  EXPECT_EQ(view->filterBox()->text(), QStringLiteral("DISK"));

  // A filter text that hides it goes too: the incident asked for is always shown.
  view->filterBox()->setText(QStringLiteral("no such alert"));
  // Makes sure that the row is really hidden; otherwise the click below would have nothing to
  // undo.
  ASSERT_EQ(view->list()->topLevelItemCount(), 0);
  frame->components().alerts_->alertNotifier().messageClicked(notified);
  EXPECT_EQ(view->selectedIncidentId(), summary.id);
  EXPECT_TRUE(view->filterBox()->text().isEmpty());
}

// Copy from the list's menu keeps the milliseconds and the plain count, one line per row without a
// final line break, and names what it copied.
TEST_F(FrameIncidentsTest, CopyGivesTheRowsWithMillisecondsUnderTheIncidentsName) {
  const OccurrenceSummary summary = finishedIncident();
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  // Emptied so that text left from an earlier copy can't be taken for this one.
  QApplication::clipboard()->clear();
  chooseFromMenu(CIncidentsView::kMenuCopy);
  const std::u16string copied = ui::fromQString(QApplication::clipboard()->text());
  // Built from the stored summary and not from the list's cells, because the copied time and count
  // are written differently there. The capture text is the one cell taken from the view's own row
  // texts.
  const std::u16string expected = formatLocalTime(summary.triggered, true, true) + u"\tDisk full\tWarning\t" +
                                  std::u16string(CIncidentsView::rowTexts(summary)[3]) + u"\t" +
                                  format(u"{}", summary.matchCount) + u"\tNew\t" + summary.trigger;
  // Both sides are turned into UTF-8 so that a failure prints readable text.
  EXPECT_EQ(utf16ToUtf8(copied), utf16ToUtf8(expected));
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Copied the incident"))
      << utf16ToUtf8(frame->components().status_->statusText());
}

// The panel header's buttons take their states from the row the user selects, as soon as it is selected:
// greyed with nothing selected, enabled on a finished incident, Pin drawn pressed once it is pinned.
TEST_F(FrameIncidentsTest, HeaderButtonsFollowTheRowTheUserSelects) {
  const OccurrenceSummary summary = finishedIncident();
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  // Starts from an empty selection, whatever row the view may have selected on its own.
  view->list()->clearSelection();
  CToolPanel& panel = *frame->components().bottomPanel_->toolPanel();
  // Finds the button anew at each use, so no pointer is kept while the header changes. A missing
  // one is reported here and returned as null, so callers test for null before using it.
  const auto button = [&](std::int32_t id) {
    auto* found = static_cast<ToolPanelButton*>(test::headerButtonOf(panel, id));
    EXPECT_NE(found, nullptr) << id;
    return found;
  };
  // The actions that need a selected incident; each is checked in all three states of the
  // selection below.
  const std::int32_t selectionActions[] = {CIncidentsView::kActionOpenRecord,
                                           CIncidentsView::kActionAcknowledge, CIncidentsView::kActionPin,
                                           CIncidentsView::kActionExport};
  for (const std::int32_t id : selectionActions)
    EXPECT_FALSE(button(id) != nullptr && button(id)->isEnabled()) << id;

  const QRect row = view->list()->visualItemRect(view->list()->topLevelItem(0));
  QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, row.center());
  // No wait before this check: the buttons must have changed by the time the click has been
  // handled.
  for (const std::int32_t id : selectionActions)
    EXPECT_TRUE(button(id) != nullptr && button(id)->isEnabled()) << id;
  ASSERT_NE(button(CIncidentsView::kActionPin), nullptr);
  EXPECT_FALSE(button(CIncidentsView::kActionPin)->on());

  QTest::mouseClick(button(CIncidentsView::kActionPin), Qt::LeftButton);
  // The store is checked before the button, as the pressed look follows from the stored pin.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto listed =
        test::peerOf<IIncidentStores>(*frame).incidentStore()->summaries(IncidentQuery{}).summaries;
    return listed.size() == 1 && listed[0].pinned;
  }));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    ToolPanelButton* pin = button(CIncidentsView::kActionPin);
    return pin != nullptr && pin->on();
  }));
  // Pinning changes the row's text, yet the same incident must stay selected.
  EXPECT_EQ(view->selectedIncidentId(), summary.id);

  // Ctrl+click on the selected row clears the selection: the buttons grey again.
  QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
  EXPECT_TRUE(view->list()->selectedItems().isEmpty());
  for (const std::int32_t id : selectionActions)
    EXPECT_FALSE(button(id) != nullptr && button(id)->isEnabled()) << id;
}

// A session with a permissive umask, started as the program starts it (the data folder known to the
// file layer): after an alert fired, evidence was saved and incidents were exported into the data
// folder, nothing in that folder is open to the group or others.
// With a runtime folder of the test's own: the opened evidence and incidents go below it.
class FrameDataFolderPrivacyTest : public FrameIncidentsTest {
 protected:
  void SetUp() override {
    // Under 002 a file asked for with 0666 comes out as 0664 and a folder asked for with 0777 as
    // 0775. Files kept private must therefore get their mode from the code that writes them; the
    // umask doesn't hide an omission.
    savedMask = ::umask(002);
    // Copied into a string, since the pointer from getenv may not survive the setenv below. The
    // optional keeps apart a variable that was unset and one that was empty, so TearDown can
    // restore either.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) savedRuntime = runtime;
    ASSERT_EQ(::mkdir(folder.path("run").c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", folder.path("run").c_str(), 1);
    // Comes before the base SetUp, which writes the first files and makes the window; both have to
    // find the data folder already known.
    startForensicSession(PersistenceMode::Normal, std::nullopt, folder.wide("data"), folder.wide("data"));
    FrameIncidentsTest::SetUp();
  }
  // Runs even when SetUp stopped at a failed ASSERT, so later tests in the same process still get
  // the old umask and environment back.
  void TearDown() override {
    FrameIncidentsTest::TearDown();
    if (savedRuntime) {
      ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
    ::umask(savedMask);
  }
  mode_t savedMask = 0;
  std::optional<std::string> savedRuntime;
};

// Brings about each kind of writing in turn, an incident, an evidence package, an export and the
// copies opened as tabs, then closes the window and looks at the mode of everything left on disk.
TEST_F(FrameDataFolderPrivacyTest, NothingInTheDataFolderIsOpenToOthers) {
  finishedIncident();
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      // The button is found by its caption, so the step needs no knowledge of the dialog's class.
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
    }});
    test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EvidenceStore& evidence = *test::peerOf<IReportedEvidence>(*frame).evidenceStore();
  // Saving the package gets a longer limit of its own, two minutes, instead of the helper's usual
  // one.
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return evidence.list(0, 10).total == 1; }, std::chrono::seconds(120)))
      << utf16ToUtf8(frame->components().status_->statusText());

  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* view = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->list()->topLevelItemCount() == 1; }));
  view->list()->topLevelItem(0)->setSelected(true);
  // Inside the data folder on purpose, so that the walk at the end covers the exported files as
  // well.
  const std::string exported = folder.path("data/exported");
  // Made with the program's own helper, as the folder itself is checked too. Under this umask
  // std::filesystem would create it as 0775, and the test would fail on its own folder.
  ASSERT_TRUE(ensureDirectory(utf8ToUtf16(exported)));
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      test::pickFileIn(static_cast<QFileDialog&>(dialog), QString::fromStdString(exported));
    }});
    view->runHeaderAction(CIncidentsView::kActionExport);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Incident exported to ");
  })) << utf16ToUtf8(frame->components().status_->statusText());

  // The incident's kept records and the package's text, opened as tabs from the temporary folder.
  const auto opened = [&](std::u16string_view part) {
    for (const std::uint32_t id : frame->workspace()->fileDocumentIds())
      if (frame->workspace()->findEntryById(id)->path().find(part) != std::u16string::npos) return true;
    return false;
  };
  view->runHeaderAction(CIncidentsView::kActionOpenEvidence);
  // The closing slash matters: it keeps this path apart from the "Evidence Packages" folder looked
  // for further down.
  ASSERT_TRUE(test::waitForQtCondition([&] { return opened(u"/run/Varnek/Evidence/"); }))
      << utf16ToUtf8(frame->components().status_->statusText());
  // Tools > Evidence Library, Enter on the package's row.
  QAction* library = test::openedMenuItem(*frame->menuBar(), cmd::kEvidenceView);
  ASSERT_NE(library, nullptr);
  library->trigger();
  QTreeWidget* packages = test::toolViewOf<CEvidenceView>(*frame)->list();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // The list is refreshed at each poll, so a package that the view has not picked up yet appears
    // as soon as it can be read.
    test::toolViewOf<CEvidenceView>(*frame)->refresh();
    return packages->topLevelItemCount() == 1;
  }));
  packages->setCurrentItem(packages->topLevelItem(0));
  QTest::keyClick(packages, Qt::Key_Return);
  ASSERT_TRUE(test::waitForQtCondition([&] { return opened(u"/run/Varnek/Evidence Packages/"); }))
      << utf16ToUtf8(frame->components().status_->statusText());
  // Closes the window before the walk, so that files written on closing are checked too and
  // nothing changes the folders while they are read.
  frame.reset();

  std::vector<std::string> open;
  // Returns the number of regular files under root and adds each path with open bits to the shared
  // list. The count lets the caller notice a walk that passed merely because there was little to
  // look at.
  const auto walk = [&](const std::string& root) {
    std::size_t files = 0;
    const auto check = [&](const std::filesystem::path& path) {
      struct stat facts {};
      // lstat looks at a link itself and not at its target, so an entry that leads out of the
      // folder isn't judged by a file elsewhere.
      ASSERT_EQ(::lstat(path.c_str(), &facts), 0) << path;
      if (S_ISREG(facts.st_mode)) ++files;
      // 077 picks out the bits of the group and of others: 0600 gives 0, while 0664 leaves 064 and
      // is listed. The mode is printed in decimal, so 0664 reads as 436.
      if ((facts.st_mode & 077) != 0)
        open.push_back(path.string() + " " + std::to_string(facts.st_mode & 0777));
    };
    // The iterator yields just what lies below root, so root itself is checked separately.
    check(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) check(entry.path());
    return files;
  };
  EXPECT_GT(walk(folder.path("data")), 5u);  // the incident, its items, the evidence package, the export
  EXPECT_GE(walk(folder.path("run/Varnek")), 2u);  // the incident's records, the package's text
  // Compared after both walks, so one failure names all the open paths and not just the first.
  EXPECT_TRUE(open.empty()) << ::testing::PrintToString(open);
}

}  // namespace
}  // namespace qv::app
