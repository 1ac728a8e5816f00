// A saved alert over an open log as the window sees it: appended matching lines fire it, the event is
// written to alerts.jsonl and notified, the status strip counts it unread, stepping to it or marking all
// read clears the count, and a new window over the same data folder keeps what was read.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/CaretAtStart.h"
#include "app/frame/support/ShownFrame.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/problems/ProblemList.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

const std::string kLogStart = "service started\nready\n";

class FrameAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    logPath = folder.write("app.log", kLogStart);
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    adjustAlert(alert);
    ASSERT_TRUE(store.save(alert));
    makeFrame();
  }

  virtual void adjustAlert(AlertDefinition&) {}

  void makeFrame() {
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
    ASSERT_NE(frame, nullptr);
    frame->components().alerts_->alertNotifier().setSink([this](const NotificationRequest& request) {
      notifications.push_back(request);
      return true;
    });
    test::openFileInFrame(*frame, logPath);
    ASSERT_NE(frame->workspace()->activeView(), nullptr);
  }

  void append(std::string_view text) { std::ofstream(logPath, std::ios::binary | std::ios::app) << text; }

  std::u16string alertsField() const {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldAlerts) return field.text;
    return u"(none)";
  }

  std::string historyText() {
    frame->components().alerts_->alertHistory()->waitIdle();
    std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A JSON log of 2,000 records watched by an alert on the field user = mallory, open and read to its end.
  std::string openUserAlertLog() {
    frame.reset();
    std::string log;
    for (int i = 0; i < 2'000; ++i)
      log += R"({"ts":"2026-12-30T10:00:00Z","user":"alice","msg":"request )" + std::to_string(i) + "\"}\n";
    const std::string path = folder.write("huge.jsonl", log);
    {
      AlertDefinitionStore store(folder.wide("data/Alerts"));
      store.load();
      EXPECT_TRUE(store.save(test::malloryAlert(2, utf8ToUtf16(path))));
    }
    makeFrame();
    test::openFileInFrame(*frame, path);
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const DocumentSession* session = frame->workspace()->sessionByPath(utf8ToUtf16(path));
      return session != nullptr && session->size() == log.size();
    }));
    return path;
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::string logPath;
  std::unique_ptr<CMainFrame> frame;
  std::vector<NotificationRequest> notifications;
};

TEST_F(FrameAlertsTest, AnAppendedMatchIsRecordedNotifiedCountedAndSteppedTo) {
  ASSERT_NE(frame->components().alerts_->alertHistory(), nullptr);
  EXPECT_EQ(alertsField(), u"Alerts: 1 rule");

  append("ok\nDISK FULL on /var\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  EXPECT_NE(alertsField().find(u"1 new alert"), std::u16string::npos) << utf16ToUtf8(alertsField());
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert: Disk full \u2014 app.log");
  EXPECT_NE(frame->components().alerts_->alertNotifier().toolTip().find(u"\n1 unread alert"),
            std::u16string::npos);
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_NE(notifications[0].title.find(u"Disk full"), std::u16string::npos);
  EXPECT_NE(notifications[0].text.find(u"DISK FULL on /var"), std::u16string::npos);
  const std::string history = historyText();
  EXPECT_NE(history.find("Disk full"), std::string::npos) << history;
  EXPECT_NE(history.find("DISK FULL on /var"), std::string::npos) << history;
  EXPECT_NE(history.find("\"line\":4"), std::string::npos) << history;

  // From the top of the file F8 goes to the alert, selects its match and reads it; nothing lies before it.
  // The live tab's caret follows the end until Ctrl+Home puts it on the first line.
  ASSERT_TRUE(test::putCaretAtStart(*frame));
  const std::uint64_t match = kLogStart.size() + 3;
  QTest::keyClick(frame.get(), Qt::Key_F8);
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert 1 of 1 in this file");
  const ViewState* view = frame->workspace()->activeView();
  EXPECT_EQ(std::min(view->caret, view->anchor), match);
  EXPECT_EQ(std::max(view->caret, view->anchor), match + 9);
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 0u);
  QTest::keyClick(frame.get(), Qt::Key_F8);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"No next alert in this file (the last one is before the caret).");
  QTest::keyClick(frame.get(), Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(frame->components().status_->statusText(), u"No previous alert in this file.");
}

// alerts.historyPreview: "match" keeps the matched text of the file, not the line; "none" keeps nothing.
TEST_F(FrameAlertsTest, TheHistoryPreviewKeepsTheMatchedTextOrNothingAsSet) {
  frame.reset();
  start.settings.alerts.historyPreview = 1;
  makeFrame();
  append("ok\nDISK FULL on /var\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  std::string history = historyText();
  EXPECT_NE(history.find("\"preview\":\"DISK FULL\""), std::string::npos) << history;
  EXPECT_EQ(history.find("on /var"), std::string::npos) << history;

  frame.reset();
  start.settings.alerts.historyPreview = 2;
  makeFrame();
  append("disk full on /srv\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 2; }));
  history = historyText();
  EXPECT_EQ(history.find("on /srv"), std::string::npos) << history;
  EXPECT_NE(history.find("\"line\":5"), std::string::npos) << history;
}

// The Problems list names an alert whose field condition tests 'message' of a file the window reads as
// an application log.
TEST_F(FrameAlertsTest, TheProblemsListNamesAConditionOnAnApplicationLogsOldMessageField) {
  frame.reset();
  const std::string lines =
      "2026-03-01 10:00:00.000 INFO  [main] Started\n"
      "2026-03-01 10:00:01.000 ERROR [main] Failed\n"
      "2026-03-01 10:00:02.000 WARN  [main] Retrying\n";
  std::string serviceLog;
  while (serviceLog.size() < 20'000) serviceLog += lines;
  const std::string servicePath = folder.write("service.log", serviceLog);
  std::u16string key;
  {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition field = test::diskFullAlert(3, utf8ToUtf16(servicePath));
    field.name = u"Main thread";
    FieldCondition message;
    message.field = u"message";
    message.op = FieldConditionOp::Contains;
    message.value = u"main";
    field.condition.predicate = PredicateNode::group({PredicateNode::fromCondition(message)});
    const Checked<AlertDefinition> saved = store.save(field);
    ASSERT_TRUE(saved);
    key = format(u"rule|compat|{}", saved->number);
  }
  makeFrame();
  const auto described = [&](std::u16string_view key) {
    const Problem* problem = frame->components().problems_->problems().find(key);
    return problem != nullptr ? problem->description : std::u16string(u"(none)");
  };
  test::openFileInFrame(*frame, servicePath);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->components().problems_->problems().contains(key); }));
  EXPECT_EQ(
      described(key),
      u"Alert rule \"Main thread\" tests the field 'message' of an application log: the logger name after "
      u"the level is now the separate field 'component' - check the condition");
}

std::string malloryRecord(std::size_t padding, std::string_view time) {
  return R"({"ts":"2026-12-30T)" + std::string(time) + R"(Z","user":"mallory","msg":")" +
         std::string(padding, 'x') + "\"}\n";
}

// A field condition's alert reads a JSON record padded past a megabyte whole, as far as the framing lets a
// record reach.
TEST_F(FrameAlertsTest, AFieldConditionFiresOnAHugeJsonRecord) {
  const std::string path = openUserAlertLog();
  std::ofstream(path, std::ios::binary | std::ios::app)
      << malloryRecord(1'100'000, "10:00:01") << R"({"ts":"2026-12-30T10:00:02Z","user":"bob","msg":"done"})"
      << "\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
}

// A record past the framing cannot be read as fields: the alert cannot test it, and that is an event of
// its own in the history, the application log and the alert's status; the alert goes on with the next
// record, and the Problems list says how many records it skipped, as a search says it.
TEST_F(FrameAlertsTest, ARecordPastTheFramingIsAnUntestedEventWhileTheNextOneFires) {
  const std::string path = openUserAlertLog();
  const std::uint64_t logBefore =
      AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  std::ofstream(path, std::ios::binary | std::ios::app)
      << malloryRecord(5 * 1024 * 1024, "10:00:01") << malloryRecord(4, "10:00:02");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 2; }));
  const std::string note = "1 record too large to test: line 2,001, 5.0 MiB";
  const std::string history = historyText();
  EXPECT_NE(history.find("10:00:02"), std::string::npos) << history.substr(0, 2'000);
  EXPECT_NE(history.find(note), std::string::npos) << history.substr(0, 2'000);
  const AppLog::Batch logged =
      AppLog::instance().entriesSince(logBefore, LogCategory::Alerts, LogLevel::Warn);
  EXPECT_TRUE(std::any_of(logged.entries.begin(), logged.entries.end(), [&](const LogEntry& entry) {
    return entry.text == u"Alert \"Mallory\" on huge.jsonl: " + utf8ToUtf16(note);
  }));
  const std::vector<AlertRuntimeStatus> statuses = frame->components().monitoring_->alertRuntimeStatuses();
  const auto mallory = std::find_if(statuses.begin(), statuses.end(),
                                    [](const AlertRuntimeStatus& status) { return status.number == 2; });
  ASSERT_NE(mallory, statuses.end());
  EXPECT_EQ(mallory->lastError, utf8ToUtf16(note));
  const std::u16string key = u"alert-large|" + utf8ToUtf16(path);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->components().problems_->problems().contains(key); }));
  const Problem* problem = frame->components().problems_->problems().find(key);
  EXPECT_EQ(problem->description,
            u"Live alerts on huge.jsonl skipped 1 record too large to read as fields (the format's framing: "
            u"4 MiB by default)");
  EXPECT_EQ(problem->source, static_cast<std::uint8_t>(ProblemSource::Alerts));
}

TEST_F(FrameAlertsTest, MarkingAllReadClearsTheCountAndARestartKeepsIt) {
  // Tools > Mark All Alerts as Read follows the count each time the menu opens.
  EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kMarkAlertsRead));
  EXPECT_TRUE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kAddAlert)) << "a log is in front";
  append("disk full on /srv\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  append("disk full on /srv again\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 2; }));
  QAction* markRead = test::openedMenuItem(*frame->menuBar(), cmd::kMarkAlertsRead);
  ASSERT_NE(markRead, nullptr);
  ASSERT_TRUE(markRead->isEnabled());

  markRead->trigger();
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 0u);
  EXPECT_EQ(alertsField(), u"Alerts: 1 rule");
  EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), cmd::kMarkAlertsRead));
  EXPECT_EQ(frame->components().alerts_->alertNotifier().toolTip(),
            u"Varnek\nMonitoring 1 file\n1 alert rule active");

  frame.reset();
  notifications.clear();
  makeFrame();
  ASSERT_NE(frame->components().alerts_->alertHistory(), nullptr);
  EXPECT_EQ(frame->components().alerts_->unreadAlertCount(), 0u);
  // The old events are still there for stepping, and no line was matched twice.
  QTest::keyClick(frame.get(), Qt::Key_F8);
  QTest::keyClick(frame.get(), Qt::Key_F8);
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert 2 of 2 in this file");
  EXPECT_TRUE(notifications.empty());
}

// Matches within an aggregating alert's interval wait for the summary timer, which records them as one
// summary event.
class FrameAlertSummaryTest : public FrameAlertsTest {
 protected:
  void adjustAlert(AlertDefinition& alert) override {
    alert.triggerKind = TriggerKind::aggregate;
    // Long enough that lines the monitor happens to read in two polls of a busy machine still fall in
    // one interval.
    alert.intervalMs = 2'000;
  }
};

TEST_F(FrameAlertSummaryTest, MatchesWithinTheIntervalArriveAsOneSummary) {
  // Written at once, so that the two later matches fall in the first one's interval however slowly the
  // machine reads them: the first fires at once, the other two wait for the summary.
  append("disk full one\ndisk full two\ndisk full three\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() >= 1; }));
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 2; }));
  EXPECT_NE(frame->components().status_->statusText().find(u"(2 matches)"), std::u16string::npos)
      << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_NE(historyText().find("\"agg\":true"), std::string::npos);
}

// An alert file that cannot be read is named in the Problems list at start, and the good alert still
// runs.
TEST_F(FrameAlertsTest, AnUnreadableAlertFileIsAProblemAtStart) {
  const std::string broken = folder.write("data/Alerts/broken.vnkalert.json", "{ not json");
  frame.reset();
  makeFrame();
  const Problem* problem =
      frame->components().problems_->problems().find(u"alertdef|file|" + utf8ToUtf16(broken));
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->description.find(u"An alert cannot be read and is not evaluated: "), 0u);
  EXPECT_EQ(alertsField(), u"Alerts: 1 rule");
}

class FrameAlertForegroundTest : public FrameAlertsTest {
 protected:
  void adjustAlert(AlertDefinition& alert) override { alert.actions = {AlertActionKind::foreground}; }
};

// An alert that brings its record to the front: the alert's tab becomes the active one, its match
// selected, though another tab was active when it fired; no notification is asked for.
TEST_F(FrameAlertForegroundTest, TheAlertsTabComesForwardWithTheMatchSelected) {
  const std::uint32_t alertView = frame->workspace()->activeView()->viewId;
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("other.log", "quiet\n")));
  frame->openFiles(open);
  ASSERT_NE(frame->workspace()->activeView()->viewId, alertView);

  append("disk full now\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->activeView()->viewId == alertView; }))
      << frame->components().alerts_->unreadAlertCount()
      << utf16ToUtf8(frame->components().status_->statusText());
  const ViewState* view = frame->workspace()->activeView();
  EXPECT_EQ(std::min(view->caret, view->anchor), kLogStart.size());
  EXPECT_EQ(std::max(view->caret, view->anchor), kLogStart.size() + 9);
  EXPECT_TRUE(notifications.empty());
}

}  // namespace
}  // namespace qv::app
