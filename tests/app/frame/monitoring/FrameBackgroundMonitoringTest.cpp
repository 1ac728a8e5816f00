// Files the window watches without a tab: monitored through a request of another process or because an
// alert names them, opened when they appear, handed between a tab and the background, refused when they
// are not regular files, and never in safe mode.

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "sources/file/SlowIo.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/FullDisk.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kNotYetText =
    u"Monitored file cannot be opened yet - Varnek opens it when it is there: ";

class FrameBackgroundMonitoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
  }
  void TearDown() override { setSlowIoSimulation(u"", 0); }

  void saveAlertOn(const std::u16string& path,
                   std::vector<AlertActionKind> actions = {AlertActionKind::notify, AlertActionKind::tray}) {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, path);
    alert.triggerKind = TriggerKind::everyMatch;
    alert.actions = std::move(actions);
    ASSERT_TRUE(store.save(alert));
  }

  CMainFrame& makeFrame() {
    frame = std::make_unique<CMainFrame>(start);
    EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return *frame;
  }

  void request(IpcKind kind, const std::u16string& path) {
    IpcCommand command;
    command.kind = kind;
    command.paths = {path};
    frame->handleIpcCommand(command);
  }

  bool inBackground(const std::u16string& path) {
    return frame->components().monitoring_->backgroundDocuments().hasDocument(path);
  }

  const Problem* problemOf(const std::u16string& path) const {
    return frame->components().problems_->problems().find(u"monitor-open|" + path);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameBackgroundMonitoringTest, AnAlertedFileThatAppearsLaterOpensInTheBackgroundAndFiresWithoutATab) {
  const std::u16string path = folder.wide("later.log");
  saveAlertOn(path);
  makeFrame();
  ASSERT_NE(frame->components().alerts_->alertHistory(), nullptr);

  // Waiting: one problem that says so, and the file counts as watched.
  const Problem* waiting = problemOf(path);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->description.rfind(kNotYetText, 0), 0u) << utf16ToUtf8(waiting->description);
  EXPECT_EQ(waiting->source, static_cast<std::uint8_t>(ProblemSource::Monitoring));
  EXPECT_FALSE(inBackground(path));
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 1u);

  folder.write("later.log", "service started\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));
  EXPECT_EQ(problemOf(path), nullptr);
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 1u);

  // The history gives the match's line only as far as the line index has come: the match is written
  // once the index knows where line 3 starts.
  std::ofstream(folder.path("later.log"), std::ios::binary | std::ios::app) << "ok\n";
  const auto session = [&]() -> DocumentSession& {
    return *frame->components().monitoring_->backgroundDocuments().documents().at(path).session;
  };
  const std::uint64_t lineThree = std::string("service started\nok\n").size();
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return session().size() == lineThree && session().lineNumberAt(lineThree) == 3u; }));
  std::ofstream(folder.path("later.log"), std::ios::binary | std::ios::app) << "DISK FULL on /var\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  EXPECT_TRUE(frame->workspace()->fileDocumentIds().empty());
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert: Disk full \u2014 later.log");
  frame->components().alerts_->alertHistory()->waitIdle();
  std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
  const std::string history{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(history.find("DISK FULL on /var"), std::string::npos) << history;
  EXPECT_NE(history.find(folder.path("later.log")), std::string::npos) << history;
  EXPECT_NE(history.find("\"line\":3"), std::string::npos) << history;
}

// A full disk that takes only the head of an alert's line leaves no fragment behind: the history ends
// with its last whole line, and the next alert's line starts a line of its own.
TEST_F(FrameBackgroundMonitoringTest, AFullDiskLeavesTheAlertHistoryEndingWithItsLastWholeLine) {
  const std::string log = folder.write("full.log", "service started\n");
  const std::u16string path = utf8ToUtf16(log);
  saveAlertOn(path);
  makeFrame();
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));
  AlertHistory& history = *frame->components().alerts_->alertHistory();
  const auto historyText = [&] {
    history.waitIdle();
    std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  std::ofstream(log, std::ios::binary | std::ios::app) << "DISK FULL one\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->components().alerts_->unreadAlertCount() == 1; }));
  const std::string before = historyText();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before.back(), '\n');
  {
    test::FullDisk full(before.size() + 8);
    ASSERT_TRUE(full.active());
    std::ofstream(log, std::ios::binary | std::ios::app) << "DISK FULL two\n";
    ASSERT_TRUE(test::waitForQtCondition([&] {
      history.waitIdle();
      return history.healthText().starts_with(u"Alert history cannot be written: ");
    }));
  }
  EXPECT_EQ(historyText(), before);
  std::ofstream(log, std::ios::binary | std::ios::app) << "DISK FULL three\n";
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return historyText().find("DISK FULL three") != std::string::npos; }));
  const std::string after = historyText();
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(after.find('\n', before.size()), after.size() - 1) << after;
}

// A file watched without a tab follows its rotations as a tab does: the line written right before each
// rename, copy-and-truncate or rename and removal fires once.
TEST_F(FrameBackgroundMonitoringTest, ABackgroundFileFiresTheLineBeforeEachRotationOnce) {
  const std::string log = folder.write("rotated.log", "service started\n");
  const std::u16string path = utf8ToUtf16(log);
  saveAlertOn(path);
  makeFrame();
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));
  const auto session = [&]() -> DocumentSession& {
    return *frame->components().monitoring_->backgroundDocuments().documents().at(path).session;
  };
  constexpr int kBackgroundRotations = 30;
  for (int i = 0; i < kBackgroundRotations; ++i) {
    std::ofstream(log, std::ios::binary | std::ios::app) << "DISK FULL " << i << "\n";
    const std::uint64_t generation = session().generation();
    const std::string rotated = log + "." + std::to_string(i);
    if (i % 3 == 1) {
      const std::uint64_t size = std::filesystem::file_size(log);
      ASSERT_TRUE(test::waitForQtCondition([&] { return session().size() >= size; })) << i;
      std::filesystem::copy_file(log, rotated);
      std::ofstream(log, std::ios::binary | std::ios::trunc).flush();
    } else {
      std::filesystem::rename(log, rotated);
      std::ofstream(log, std::ios::binary).flush();
      if (i % 3 == 2) std::filesystem::remove(rotated);
    }
    ASSERT_TRUE(test::waitForQtCondition([&] { return session().generation() > generation; })) << i;
  }
  // Evaluated after every line before it: a line counted twice shows by then.
  std::ofstream(log, std::ios::binary | std::ios::app) << "DISK FULL at the end\n";
  const auto fired = [&] {
    frame->components().alerts_->alertHistory()->waitIdle();
    std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::uint64_t count = 0;
    for (std::size_t at = text.find("\"count\":"); at != std::string::npos;
         at = text.find("\"count\":", at + 1))
      count += std::stoull(text.substr(at + 8));
    return count;
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return fired() >= kBackgroundRotations + 1; })) << fired();
  EXPECT_EQ(fired(), static_cast<std::uint64_t>(kBackgroundRotations + 1));
}

// An alert that brings its record to the front, on a file read without a tab: what it does is told while
// it waits and while it watches, and its match opens the file in a tab at the matching line.
TEST_F(FrameBackgroundMonitoringTest, ABackgroundAlertsRecordOpensInATabAtItsLine) {
  const std::u16string path = folder.wide("bg.log");
  saveAlertOn(path, {AlertActionKind::notify, AlertActionKind::foreground});
  makeFrame();
  std::vector<AlertRuntimeStatus> runtime = frame->components().monitoring_->alertRuntimeStatuses();
  ASSERT_EQ(runtime.size(), 1u);
  EXPECT_EQ(runtime[0].state, AlertRuntimeState::waitingForFile);
  EXPECT_EQ(runtime[0].path, path);
  EXPECT_TRUE(runtime[0].reason.starts_with(u"its file is not there")) << utf16ToUtf8(runtime[0].reason);
  const AlertDefinition alert = frame->components().alerts_->alertStore()->definitions().front();
  EXPECT_TRUE(frame->components().alerts_->alertEvaluationText(alert).starts_with(
      u"Waiting - its file is not there"));

  const std::string start = "service started\nok\n";
  folder.write("bg.log", start);
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));
  runtime = frame->components().monitoring_->alertRuntimeStatuses();
  EXPECT_EQ(runtime[0].state, AlertRuntimeState::watching);
  ASSERT_EQ(runtime[0].watches.size(), 1u);
  EXPECT_EQ(runtime[0].watches[0].via, u"background");
  EXPECT_EQ(runtime[0].watches[0].fileState, u"ok");
  EXPECT_FALSE(runtime[0].watches[0].fileIdentity.empty());
  EXPECT_EQ(frame->components().alerts_->alertEvaluationText(alert), u"Yes - bg.log (no tab)");
  ASSERT_TRUE(frame->workspace()->fileDocumentIds().empty());
  // The background watch says when the monitor last checked the file.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const std::vector<AlertRuntimeStatus> now = frame->components().monitoring_->alertRuntimeStatuses();
    return now[0].watches.size() == 1 && now[0].watches[0].lastCheckAt > 0;
  }));

  std::ofstream(folder.path("bg.log"), std::ios::binary | std::ios::app) << "DISK FULL on /var\n";
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->fileDocumentIds().size() == 1; }));
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::min(view->caret, view->anchor), start.size());
  EXPECT_EQ(std::max(view->caret, view->anchor), start.size() + 9);
  // The history keeps a fingerprint of the bytes around the match: all 19 before it, the 9 of the match
  // and the 9 after it, up to the end of the file.
  frame->components().alerts_->alertHistory()->waitIdle();
  std::ifstream in(folder.path("data/alerts.jsonl"), std::ios::binary);
  const std::string history{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(history.find("\"fpb\":19,\"fpm\":9,\"fpa\":9"), std::string::npos) << history;
  // Open in a tab now: the alert reads it there first.
  runtime = frame->components().monitoring_->alertRuntimeStatuses();
  ASSERT_FALSE(runtime[0].watches.empty());
  EXPECT_EQ(runtime[0].watches[0].via, u"tab");
  EXPECT_EQ(runtime[0].state, AlertRuntimeState::watching);
  // A tab's file is checked by the monitor too, and its new lines are counted.
  std::ofstream(folder.path("bg.log"), std::ios::binary | std::ios::app) << "ok\nok\n";
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const AlertWatchedFile tab = frame->components().monitoring_->alertRuntimeStatuses()[0].watches[0];
    return tab.lastCheckAt > 0 && tab.linesEvaluated >= 2;
  }));
}

TEST_F(FrameBackgroundMonitoringTest, AMonitoredFileMovesBetweenATabAndTheBackgroundAndStopsWhenRemoved) {
  const std::u16string path = utf8ToUtf16(folder.write("app.log", "one\ntwo\n"));
  makeFrame();
  request(IpcKind::MonitorFiles, path);
  EXPECT_TRUE(inBackground(path));
  EXPECT_EQ(frame->settings().monitoredSources.size(), 1u);

  // A tab reads it now: the background copy goes once the open has settled.
  request(IpcKind::OpenFiles, path);
  ASSERT_EQ(frame->workspace()->fileDocumentIds().size(), 1u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !inBackground(path); }));

  frame->closeView(frame->workspace()->activeView()->viewId);
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));

  request(IpcKind::UnmonitorFiles, path);
  EXPECT_FALSE(inBackground(path));
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 0u);

  // A missing file waits, and stops waiting (its problem with it) when it is no longer monitored.
  const std::u16string missing = folder.wide("missing.log");
  request(IpcKind::MonitorFiles, missing);
  ASSERT_NE(problemOf(missing), nullptr);
  EXPECT_EQ(frame->components().monitoring_->backgroundDocuments().waiting().count(missing), 1u);
  request(IpcKind::UnmonitorFiles, missing);
  EXPECT_EQ(problemOf(missing), nullptr);
  EXPECT_TRUE(frame->components().monitoring_->backgroundDocuments().waiting().empty());
}

TEST_F(FrameBackgroundMonitoringTest, AFifoOrADeviceIsRefusedWithAProblemAndNotWatched) {
  const std::string fifo = folder.path("pipe.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::u16string> paths = {utf8ToUtf16(fifo), u"/dev/null"};
  // Saved by an older version: refused when monitoring starts, with a problem each.
  for (const std::u16string& path : paths) {
    MonitoredSource source;
    source.path = path;
    start.settings.monitoredSources.push_back(source);
  }
  makeFrame();
  for (const std::u16string& path : paths) {
    const Problem* refused = problemOf(path);
    ASSERT_NE(refused, nullptr) << utf16ToUtf8(path);
    EXPECT_EQ(refused->severity, kProblemError);
    EXPECT_EQ(refused->description, u"Monitored path is not a regular file - Varnek does not monitor it");
    EXPECT_FALSE(inBackground(path));
    EXPECT_EQ(frame->components().monitoring_->backgroundDocuments().waiting().count(path), 0u);
    // Asking again reports nothing new.
    frame->openMonitoredSources();
    EXPECT_EQ(problemOf(path)->count, 1u);
    request(IpcKind::UnmonitorFiles, path);
    EXPECT_EQ(problemOf(path), nullptr);
  }
  // Asked for now: refused at once, never saved.
  for (const std::u16string& path : paths) {
    request(IpcKind::MonitorFiles, path);
    EXPECT_EQ(frame->components().status_->statusText(), path + u": not a regular file");
    EXPECT_EQ(problemOf(path), nullptr);
  }
  EXPECT_TRUE(frame->settings().monitoredSources.empty());
}

TEST_F(FrameBackgroundMonitoringTest, AFileOnAShareThatAnswersLateWaitsWithoutHoldingTheWindow) {
  ASSERT_EQ(::mkdir(folder.path("share").c_str(), 0700), 0);
  const std::u16string path = utf8ToUtf16(folder.write("share/app.log", "one\n"));
  makeFrame();
  // Every look at the share takes a second: the request returns while the share is still being asked.
  setSlowIoSimulation(folder.wide("share"), 1000);
  request(IpcKind::MonitorFiles, path);
  EXPECT_FALSE(inBackground(path));
  EXPECT_EQ(frame->components().monitoring_->backgroundDocuments().waiting().count(path), 1u);
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 1u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));
  EXPECT_TRUE(frame->components().monitoring_->backgroundDocuments().waiting().empty());
  EXPECT_EQ(problemOf(path), nullptr);
}

// A custom format made for a file that is monitored without a tab: Reload Custom Formats gives it to
// that file as it does to the tabs.
TEST_F(FrameBackgroundMonitoringTest, AReloadedCustomFormatReachesAFileMonitoredWithoutATab) {
  const std::u16string path = utf8ToUtf16(folder.write("bg.log", "some plain words\n"));
  MonitoredSource source;
  source.path = path;
  start.settings.monitoredSources.push_back(source);
  makeFrame();
  ASSERT_TRUE(test::waitForQtCondition([&] { return inBackground(path); }));
  const auto format = [&] {
    return frame->components()
        .monitoring_->backgroundDocuments()
        .documents()
        .at(path)
        .session->formatReference();
  };
  ASSERT_NE(format().kind, kFormatCustom);

  std::filesystem::create_directories(folder.path("data/Formats"));
  folder.write("data/Formats/bg.vnkformat.json",
               R"J({"schemaVersion": 1, "id": "bg-log", "name": "N bg-log", )J"
               R"J("fileMatch": {"names": ["bg.log"]}, "framing": {"kind": "line"}})J");
  QAction* reload = test::openedMenuItem(*frame->menuBar(), cmd::kReloadCustomFormats);
  ASSERT_NE(reload, nullptr);
  ASSERT_TRUE(reload->isEnabled());
  reload->trigger();
  EXPECT_EQ(format().kind, kFormatCustom);
  EXPECT_EQ(format().customId, u"bg-log");
}

TEST_F(FrameBackgroundMonitoringTest, SafeModeMonitorsNothingInTheBackground) {
  const std::u16string path = utf8ToUtf16(folder.write("app.log", "one\n"));
  MonitoredSource source;
  source.path = path;
  start.settings.monitoredSources = {source};
  start.global.safeMode = true;
  makeFrame();
  EXPECT_FALSE(inBackground(path));
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 0u);
  EXPECT_EQ(problemOf(path), nullptr);
}

}  // namespace
}  // namespace qv::app
