// Conditional monitoring as the window runs it: the Conditional Monitoring window adds, starts, stops
// and removes a monitor through the real frame, and an alert runs only inside its schedule's window.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "alerts/activation/MonitorStore.h"
#include "alerts/activation/MonitorsFile.h"
#include "alerts/activationservice/ActivationService.h"
#include "alerts/engine/AlertEngine.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/activationdialog/CActivationDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/CMonitorDlg.h"
#include "app/conditionalmonitoring/CMonitorsDlg.h"
#include "app/conditionalmonitoring/IAiMetricMonitoring.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/MainWindowRole.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives conditional monitoring through its real dialogs and real files. Each test prepares the
// start request and the files in the temporary folder, then builds the frame, and only then opens
// dialogs or appends log lines. Modal dialogs block the call that opens them, so their answers are
// queued beforehand and nested dialogs get an inner queue. Results are read from the dialogs, the
// activation service, the alert engine and the files on disk, which must agree. Activation and the
// engine do not change in the same instant, so the alert tests wait for each before writing the
// next line.
constexpr std::uint32_t kConditionalMonitoring = 40871;

// Searches the dialog's whole widget tree and returns the first button whose text matches exactly,
// or null when there is none.
QPushButton* activationButtonNamed(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// Runs `open`, which brings up a modal dialog of its own, and answers that dialog with `answer`.
void answerNested(const std::function<void()>& open, test::ModalAnswers::Step answer) {
  // The answer must be queued before open() runs, because open() does not return until the modal
  // dialog has closed.
  test::ModalAnswers inner({std::move(answer)});
  open();
  // A step left over means that the dialog never came up, which would otherwise pass unnoticed.
  EXPECT_EQ(inner.unanswered(), 0u);
}

// The files of the file monitors the activation service runs now.
std::vector<std::u16string> runningMonitorFiles(const CMainFrame& frame) {
  // The store knows which monitors exist and the service knows which are active, so the result is
  // the store's list, in its order, filtered by the service at the present moment.
  IAiMetricMonitoring& monitoring = test::peerOf<IAiMetricMonitoring>(frame);
  std::vector<std::u16string> files;
  for (const MonitorDefinition& monitor : monitoring.monitorStore()->monitors())
    if (monitoring.activationService()->isActive(ActivationTarget::monitor, monitor.id, preciseNow()))
      files.push_back(monitor.path);
  return files;
}

// Reads in binary so that a comparison sees the exact bytes. A file that cannot be opened gives an
// empty string.
std::string frameDataText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SetUp only fills the start request; no frame exists until makeFrame(). That gap lets a test
// write monitor files, save alerts or change settings that the frame must find when it starts.
class FrameActivationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Conditional monitoring is the main window's.
    coordinator = test::useMainWindowRole(start, folder, u"VarnekActivationsTest");
    test::useTestDataFolder(start, folder);
    // Without a restored session the only open tabs are those the test opens itself.
    start.restoreSession = false;
    // A short poll interval lets lines appended to a log be noticed soon, so the waits below stay
    // brief.
    start.settings.monitoring.pollInterval = 50;
  }

  void makeFrame() {
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
    ASSERT_NE(frame, nullptr);
  }

  // Takes the route through the opened menu, so the item must exist and be enabled. The trigger
  // returns only after the Conditional Monitoring window has closed, so a test must have its
  // ModalAnswers in place before calling this.
  void runCommand() {
    QAction* item = test::openedMenuItem(*frame->menuBar(), kConditionalMonitoring);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }

  // Whether the alert engine runs the alert now (a dormant alert is handed to it disabled).
  bool runsInEngine(std::uint32_t number) const {
    const AlertEngine* engine = frame->components().alerts_->alertEngine();
    const AlertDefinition* definition = engine != nullptr ? engine->findDefinition(number) : nullptr;
    return definition != nullptr && definition->enabled;
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  // The time the window's schedules read when a test gives it this clock.
  std::int64_t scheduleNow = 0;
  // Declared last so that it is destroyed first, while the folder, the coordinator and the clock
  // value that the schedule clock reads are still alive.
  std::unique_ptr<CMainFrame> frame;
};

// A failed ASSERT inside a dialog step leaves only that step. The steps therefore copy what they
// see into the locals here, and the test checks them after the window has closed.
TEST_F(FrameActivationsTest, TheWindowAddsStartsStopsAndRemovesAMonitor) {
  makeFrame();
  const std::string watched = folder.write("watched.log", "first\n");
  QString nowAfterAdd, nowAfterStart, nowAfterStop, history, refusal;
  // Starts at -1 so that a removal step that never ran cannot be mistaken for an empty list.
  int rowsAfterRemove = -1;
  const auto editMonitor = [&](QWidget& dialog) {
    auto* monitor = qobject_cast<CMonitorDlg*>(&dialog);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->nameEdit()->text(), QStringLiteral("Monitor 1"));
    // Choosing a file monitor while the path is still blank makes the first OK run into the
    // missing-file check.
    monitor->fileButton()->click();
    // No file yet: the check keeps the dialog open with its sentence.
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    refusal = monitor->messageLine()->text();
    EXPECT_TRUE(monitor->isVisible());
    monitor->pathEdit()->setText(QString::fromStdString(watched));
    // The spaces are there to be trimmed: the Activation title just below and the history lines
    // later must both show the bare name.
    monitor->nameEdit()->setText(QStringLiteral("  Watched log  "));
    // Activation... sets when it runs: here only when activated, as a new monitor starts.
    answerNested([&] { monitor->activationButton()->click(); },
                 [](QWidget& widget) {
                   auto* activation = qobject_cast<CActivationDlg*>(&widget);
                   ASSERT_NE(activation, nullptr);
                   EXPECT_EQ(activation->windowTitle(), QStringLiteral("Activation - Watched log"));
                   EXPECT_TRUE(activation->baseButton(ActivationBase::whenActivated)->isChecked());
                   // Switches away and back again, so the dialog must end on the same choice after
                   // a real change of the buttons.
                   activation->baseButton(ActivationBase::always)->click();
                   activation->baseButton(ActivationBase::whenActivated)->click();
                   widget.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                 });
    // The description is read after the Activation dialog was accepted, so it has to reflect the
    // choice brought back from there.
    EXPECT_TRUE(monitor->description()->text().startsWith(QStringLiteral("Runs only when activated")));
    EXPECT_TRUE(monitor->description()->text().contains(QStringLiteral("Resource class: light")));
    // The same OK button as before; now that the path is set, the dialog accepts and closes.
    QTest::mouseClick(ok, Qt::LeftButton);
  };
  const auto readHistory = [&](QWidget& dialog) {
    if (auto* text = dialog.findChild<QPlainTextEdit*>()) history = text->toPlainText();
    dialog.close();
  };
  // Removing asks for confirmation first, and the confirming button in that second dialog also
  // reads Remove.
  const auto confirmRemove = [&](QWidget& dialog) {
    QPushButton* remove = activationButtonNamed(dialog, QStringLiteral("Remove"));
    ASSERT_NE(remove, nullptr);
    remove->click();
  };
  // Only one step is queued here, for the outer window. The dialogs it opens are answered by the
  // inner queues, each finished before the next click.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* monitors = qobject_cast<CMonitorsDlg*>(&dialog);
    ASSERT_NE(monitors, nullptr);
    // The deleter closes the dialog instead of deleting it, and it runs on every way out of the
    // step. Without it a failed ASSERT would leave the modal window open and the test stuck inside
    // it.
    const std::unique_ptr<QDialog, void (*)(QDialog*)> closeAtEnd(monitors, [](QDialog* d) { d->reject(); });
    EXPECT_TRUE(monitors->header()->text().startsWith(QStringLiteral("A monitor collects a Metric Set")));
    // Nothing is selected in the still empty list, so there is nothing to start.
    EXPECT_FALSE(monitors->startButton()->isEnabled());
    answerNested([&] { monitors->addButton()->click(); }, editMonitor);
    ASSERT_EQ(monitors->list()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = monitors->list()->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("watched.log"));
    // The list has room for the row's texts: none is cut.
    for (const std::string& cut : test::cutTexts(*monitors)) ADD_FAILURE() << "cut: " << cut;
    nowAfterAdd = row->text(2);
    // The details and the Start, Stop, History and Remove buttons work on the current row, so it
    // is set before they are used.
    monitors->list()->setCurrentItem(row);
    EXPECT_TRUE(monitors->details()->toPlainText().contains(
        QStringLiteral("Triggered by: no alert activates it (an alert's Activation... can).")));
    monitors->startButton()->click();
    // The row is fetched anew after each click, so the check does not depend on the old item
    // outliving a refreshed list.
    nowAfterStart = monitors->list()->topLevelItem(0)->text(2);
    // Compares the whole list, so the started monitor must be the only one running as well as
    // watch the right file.
    EXPECT_TRUE(runningMonitorFiles(*frame) == std::vector<std::u16string>{utf8ToUtf16(watched)});
    monitors->stopButton()->click();
    nowAfterStop = monitors->list()->topLevelItem(0)->text(2);
    answerNested([&] { monitors->historyButton()->click(); }, readHistory);
    answerNested([&] { monitors->removeButton()->click(); }, confirmRemove);
    rowsAfterRemove = monitors->list()->topLevelItemCount();
  }});
  runCommand();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_FALSE(refusal.isEmpty());
  EXPECT_EQ(nowAfterAdd, QStringLiteral("Dormant"));
  // Only the start of the text is compared, because the end time after it depends on when the test
  // runs.
  EXPECT_TRUE(nowAfterStart.startsWith(QStringLiteral("Started by the user - until ")))
      << nowAfterStart.toStdString();
  EXPECT_EQ(nowAfterStop, QStringLiteral("Dormant"));
  EXPECT_TRUE(history.contains(QStringLiteral("manualAdded  monitor \"Watched log\" until ")))
      << history.toStdString();
  EXPECT_TRUE(
      history.contains(QStringLiteral("leaseRevoked  monitor \"Watched log\" (stopped by the user)")));
  EXPECT_EQ(rowsAfterRemove, 0);
  EXPECT_TRUE(runningMonitorFiles(*frame).empty());

  // The file is parsed instead of merely looked for: after the removal it must still be a valid
  // monitors file, with no monitors in it.
  const auto stored = readMonitorsFile(utf8ToUtf16(frameDataText(folder.path("data/monitors.json"))));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->empty());
  // The frame is destroyed before the history file is read, so anything it writes up to its end is
  // already on disk.
  frame.reset();
  const std::string events = frameDataText(folder.path("data/activation-history.jsonl"));
  EXPECT_NE(events.find("\"event\":\"manualAdded\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"event\":\"leaseRevoked\""), std::string::npos) << events;
}

TEST_F(FrameActivationsTest, AnUnreadableMonitorsFileIsNamedAndNeverOverwritten) {
  std::filesystem::create_directories(folder.path("data"));
  // The broken file is put in place before the frame is built, so the frame meets it from the
  // start.
  folder.write("data/monitors.json", "{not json");
  makeFrame();
  const std::string watched = folder.write("watched.log", "first\n");
  QString header, refusal;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* monitors = qobject_cast<CMonitorsDlg*>(&dialog);
    ASSERT_NE(monitors, nullptr);
    const std::unique_ptr<QDialog, void (*)(QDialog*)> closeAtEnd(monitors, [](QDialog* d) { d->reject(); });
    header = monitors->header()->text();
    // Two steps for one click on Add: OK in the monitor dialog brings up a message box, and the
    // second step answers that box while the first is still inside its click.
    test::ModalAnswers inner({
        [&](QWidget& widget) {
          auto* monitor = qobject_cast<CMonitorDlg*>(&widget);
          ASSERT_NE(monitor, nullptr);
          monitor->fileButton()->click();
          monitor->pathEdit()->setText(QString::fromStdString(watched));
          widget.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        [&](QWidget& widget) {
          // The message box may hold several labels, so the refusal is picked out by the file name
          // it starts with.
          for (QLabel* label : widget.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("monitors.json"))) refusal = label->text();
          activationButtonNamed(widget, QStringLiteral("OK"))->click();
        },
    });
    monitors->addButton()->click();
    EXPECT_EQ(inner.unanswered(), 0u);
    // The refused monitor must not linger in the list as if it had been stored.
    EXPECT_EQ(monitors->list()->topLevelItemCount(), 0);
  }});
  runCommand();
  EXPECT_EQ(answers.unanswered(), 0u);
  // The reason in brackets comes between the two compared parts and is left open, so its wording
  // can change freely.
  EXPECT_TRUE(header.startsWith(QStringLiteral("monitors.json cannot be read (")) &&
              header.endsWith(QStringLiteral("); nothing is written until it is fixed.")))
      << header.toStdString();
  EXPECT_TRUE(refusal.endsWith(QStringLiteral(") - it is kept unchanged; fix or remove it first")))
      << refusal.toStdString();
  // The bytes must be just what was written at the start, which shows that the refused Add did not
  // touch the file.
  EXPECT_EQ(frameDataText(folder.path("data/monitors.json")), "{not json");
}

TEST_F(FrameActivationsTest, InSafeModeTheItemIsGrayedAndTheCommandSaysWhyItCannotRun) {
  // Set before makeFrame(), since the frame is built from this start request.
  start.global.safeMode = true;
  makeFrame();
  // The grayed item closes the menu route, so the explanation below is reached by dispatching the
  // command directly.
  EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), kConditionalMonitoring));
  QString heading, text;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      // The heading and the explanation are separate labels, each recognised by its opening words
      // and then compared in full.
      if (label->text().startsWith(QStringLiteral("Conditional monitoring runs"))) heading = label->text();
      if (label->text().startsWith(QStringLiteral("It is off"))) text = label->text();
    }
    activationButtonNamed(dialog, QStringLiteral("OK"))->click();
  }});
  // Sent from elsewhere, the command still explains itself.
  frame->dispatchCommand(kConditionalMonitoring);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(heading, QStringLiteral("Conditional monitoring runs in the main Varnek window."));
  EXPECT_EQ(text, QStringLiteral("It is off in safe mode."));
}

TEST_F(FrameActivationsTest, AScheduledAlertRunsOnlyInItsWindow) {
  const std::string logPath = folder.write("app.log", "service started\n");
  // This store writes into the folder the frame uses for its alerts, so both definitions have to
  // be saved before makeFrame().
  AlertDefinitionStore store(folder.wide("data/Alerts"));
  store.load();
  AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
  alert.triggerKind = TriggerKind::everyMatch;
  alert.activation.base = ActivationBase::scheduled;
  // The window reads its schedules on the test's clock, which moves only when the test moves it.
  scheduleNow = preciseNow();
  // The clock returns the member at each call, so assigning scheduleNow later is enough to move
  // the schedule's time.
  start.scheduleClock = [this] { return scheduleNow; };
  // Three seconds ahead on a clock that stands still: the window cannot open early, however slowly
  // the first half of the test runs.
  const std::int64_t opens = scheduleNow + 3 * kTicksPerSecond;
  alert.activation.schedule.timeZone = u"local";
  alert.activation.schedule.absolute = {{opens, opens + kTicksPerHour}};
  ASSERT_TRUE(store.save(alert));
  // Always on, on the same lines: once it fires, the scheduled alert has had its chance at that line.
  AlertDefinition witness = test::diskFullAlert(2, utf8ToUtf16(logPath));
  witness.name = u"Witness";
  witness.triggerKind = TriggerKind::everyMatch;
  // The witness matches only the first appended line. That keeps the counts clear: one alert from
  // the witness, then a second from the scheduled alert.
  witness.condition.predicate = PredicateNode::group({PredicateNode::textNode(u"before its window", false)});
  ASSERT_TRUE(store.save(witness));
  makeFrame();
  std::vector<NotificationRequest> notifications;
  // Catches the notifications in a list, so the test can tell by their text which log line raised
  // them.
  frame->components().alerts_->alertNotifier().setSink([&](const NotificationRequest& request) {
    notifications.push_back(request);
    return true;
  });
  test::openFileInFrame(*frame, logPath);
  ASSERT_NE(frame->workspace()->activeView(), nullptr);
  // The stored definition is read back by name, because its id and number are needed for the
  // questions below.
  std::optional<AlertDefinition> scheduled;
  for (const AlertDefinition& definition : store.definitions())
    if (definition.name == u"Disk full") scheduled = definition;
  ASSERT_TRUE(scheduled.has_value());
  EXPECT_FALSE(test::peerOf<IAlertActivations>(*frame).alertActiveNow(*scheduled));
  EXPECT_TRUE(test::peerOf<IAlertActivations>(*frame)
                  .alertActivationText(scheduled->id)
                  .starts_with(u"Dormant - next window "));

  // The temporary stream closes at the end of the statement, so the complete line is in the file
  // before the wait begins. It fits both alerts, but only the witness may react.
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "DISK FULL before its window\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  EXPECT_FALSE(test::peerOf<IAlertActivations>(*frame).alertActiveNow(*scheduled));
  // A single notification after the witness has fired shows that the dormant alert let the line
  // pass.
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_NE(notifications[0].text.find(u"before its window"), std::u16string::npos);

  // The clock reaches the window: the monitoring tick opens it, and the alert matches from then on.
  scheduleNow = opens + kTicksPerSecond;
  // Looks for the event that records the opening, matched by target kind and name so that no other
  // activation can satisfy the wait.
  const auto entered = [&] {
    for (const ActivationEvent& event :
         test::peerOf<IAiMetricMonitoring>(*frame).activationService()->sessionHistory())
      if (event.event == u"windowEntered" && event.target == ActivationTarget::alert &&
          event.targetName == u"Disk full")
        return true;
    return false;
  };
  ASSERT_TRUE(test::waitForQtCondition(entered, std::chrono::seconds(20)));
  EXPECT_TRUE(test::peerOf<IAlertActivations>(*frame).alertActiveNow(*scheduled));
  // The alert can count as active before the engine runs it. A line appended in between could go
  // by unmatched, so the test waits for the engine as well.
  ASSERT_TRUE(test::waitForQtCondition([&] { return runsInEngine(scheduled->number); }));
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "DISK FULL inside its window\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 2; }));
  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_NE(notifications[1].text.find(u"inside its window"), std::u16string::npos);
}

TEST_F(FrameActivationsTest, AFiredAlertActivatesTheAlertItNames) {
  const std::string logPath = folder.write("app.log", "service started\n");
  AlertDefinitionStore store(folder.wide("data/Alerts"));
  store.load();
  AlertDefinition overheat = test::diskFullAlert(2, utf8ToUtf16(logPath));
  overheat.name = u"Overheat";
  overheat.triggerKind = TriggerKind::everyMatch;
  overheat.condition.predicate = PredicateNode::group({PredicateNode::textNode(u"overheat", false)});
  overheat.activation.base = ActivationBase::whenActivated;
  // The saved copy replaces the local one because the disk alert must name its id, so this alert
  // has to be stored first.
  const Checked<AlertDefinition> saved = store.save(overheat);
  ASSERT_TRUE(saved) << utf16ToUtf8(saved.problem());
  overheat = *saved;
  AlertDefinition disk = test::diskFullAlert(1, utf8ToUtf16(logPath));
  disk.triggerKind = TriggerKind::everyMatch;
  // The link between the two alerts: when the disk alert fires, it activates the one with this id.
  disk.onFire.push_back(OnFireActivation{ActivationTarget::alert, overheat.id, 600'000});
  const Checked<AlertDefinition> watching = store.save(disk);
  ASSERT_TRUE(watching) << utf16ToUtf8(watching.problem());
  makeFrame();
  test::openFileInFrame(*frame, logPath);
  ASSERT_NE(frame->workspace()->activeView(), nullptr);

  // Read in one pass: the overheat line is evaluated before the disk alert fires on the next line, so
  // once that has fired the dormant alert has had its chance at it.
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "fan overheat before\ndisk full\n";
  // Waits for at least one instead of exactly one, so that a surplus alert also ends the wait and
  // is then reported by the exact count below.
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() >= 1; }));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAlertActivations>(*frame).alertActiveNow(overheat); }));
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 1u);
  // The window hands the activated alert to the engine on its next turn; from then on it matches.
  ASSERT_TRUE(test::waitForQtCondition([&] { return runsInEngine(overheat.number); }));
  // This line fits only the overheat alert, so the second unread alert can come from no other.
  std::ofstream(logPath, std::ios::binary | std::ios::app) << "fan overheat after\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 2; }));

  // Manage Alerts' Stop Activation ends what the other alert started, and the alert is dormant again.
  bool stopped = false;
  test::ModalAnswers manage({[&](QWidget& dialog) {
    auto* manageDlg = dynamic_cast<CManageAlertsDlg*>(&dialog);
    ASSERT_NE(manageDlg, nullptr);
    QTreeWidget* list = manageDlg->alertList();
    QTreeWidgetItem* overheatItem = nullptr;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      if (list->topLevelItem(row)->text(0).contains(QStringLiteral("Overheat")))
        overheatItem = list->topLevelItem(row);
    ASSERT_NE(overheatItem, nullptr);
    // Stop Activation works on the selected alert, so the row is made current before the button is
    // checked.
    list->setCurrentItem(overheatItem);
    // What the other alert started shows in the list and, with its incident, in the relationships.
    EXPECT_EQ(overheatItem->text(1), "Triggered Active");
    EXPECT_EQ(overheatItem->text(4).left(6), "Yes - ") << overheatItem->text(4).toStdString();
    bool triggeredLine = false;
    // Walks the whole tree, nested items included, and leaves the number after the # sign open.
    for (QTreeWidgetItemIterator it(manageDlg->relationsTree()); *it != nullptr; ++it)
      triggeredLine = triggeredLine || (*it)->text(0).startsWith("Triggered by alert \"Disk full\" (#");
    EXPECT_TRUE(triggeredLine);
    ASSERT_TRUE(manageDlg->stopActivationButton()->isEnabled());
    QTest::mouseClick(manageDlg->stopActivationButton(), Qt::LeftButton);
    // The current item is asked for again, since the list may have been refilled by the click.
    EXPECT_EQ(list->currentItem()->text(1), "Inactive");
    // Set only after every step has passed, so an early return from a failed ASSERT leaves it
    // false and the check after the dialog reports it.
    stopped = true;
    dialog.close();
  }});
  frame->dispatchCommand(40131);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(test::peerOf<IAlertActivations>(*frame).alertActiveNow(overheat));
}

// The dark theme reaches the lists of Conditional Monitoring and of the Activation dialog it opens.
TEST_F(FrameActivationsTest, TheMonitoringDialogsShowTheirListsInTheTheme) {
  makeFrame();
  frame->dispatchCommand(cmd::kThemeDark);
  // Lets events posted by the theme change run before any colour is read.
  QCoreApplication::processEvents();
  // The expected colour is taken after the switch, so the lists are compared with the dark theme
  // and not with the one at start.
  const QColor list = ui::currentTheme().list;
  // These start as invalid colours, so a dialog step that never ran cannot pass for a match.
  QColor monitorsBase, windowsBase;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* monitors = qobject_cast<CMonitorsDlg*>(&dialog);
    ASSERT_NE(monitors, nullptr);
    const std::unique_ptr<QDialog, void (*)(QDialog*)> closeAtEnd(monitors, [](QDialog* d) { d->reject(); });
    monitorsBase = monitors->list()->palette().color(QPalette::Base);
    // Three dialogs are open at the deepest point, and they close from the inside out. The two
    // inner ones are rejected, so no monitor is added.
    answerNested([&] { monitors->addButton()->click(); },
                 [&](QWidget& shown) {
                   auto* monitor = qobject_cast<CMonitorDlg*>(&shown);
                   ASSERT_NE(monitor, nullptr);
                   answerNested([&] { monitor->activationButton()->click(); },
                                [&](QWidget& widget) {
                                  auto* activation = qobject_cast<CActivationDlg*>(&widget);
                                  ASSERT_NE(activation, nullptr);
                                  windowsBase = activation->windowList()->palette().color(QPalette::Base);
                                  activation->reject();
                                });
                   monitor->reject();
                 });
  }});
  runCommand();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(monitorsBase, list);
  EXPECT_EQ(windowsBase, list);
}

}  // namespace
}  // namespace qv::app
