// A tab follows a log an alert watches while the log is truncated, rewritten, deleted and made again, or
// its folder goes away and comes back: the alert fires once for each matching line of whatever the file
// now holds, never again for a line it fired on, and the alert history places each match in the bytes
// the file holds now.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alerts/history/AlertHistory.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

void appendToWatchedLog(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

class FrameRotationAlertRoadTest : public ::testing::Test {
 protected:
  // A window with an alert on `relative` (in the test folder), open in a tab over `text`.
  void openWithAlert(const std::string& relative, const std::string& text) {
    logPath = folder.write(relative, text);
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.monitoring.pollInterval = 50;
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(logPath));
    alert.triggerKind = TriggerKind::everyMatch;
    ASSERT_TRUE(store.save(alert));
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    frame->components().alerts_->alertNotifier().setSink([](const NotificationRequest&) { return true; });
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(logPath));
    frame->openFiles(open);
    session = frame->activeDocument();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(test::waitForQtCondition([&] { return session->size() == text.size(); }));
    // What the file held when it was opened is not new: the first match is written once it is followed.
    appendToWatchedLog(logPath, "disk full old\n");
    ASSERT_TRUE(test::waitForQtCondition([&] { return fired() == 1; }));
  }

  // Every event the history keeps, read or not.
  std::uint64_t fired() {
    AlertHistory* history = frame->components().alerts_->alertHistory();
    return history != nullptr ? history->query(AlertHistoryFilter{}).size() : 0;
  }

  // Waits for the `count`th alert, then proves none more comes: a line read twice would fire before a
  // marker line written after it.
  void expectFiredExactly(std::uint64_t count) {
    ASSERT_TRUE(test::waitForQtCondition([&] { return fired() >= count; })) << fired();
    appendToWatchedLog(logPath, "DISK FULL marker\n");
    ASSERT_TRUE(test::waitForQtCondition([&] { return fired() > count; })) << fired();
    QCoreApplication::processEvents();
    EXPECT_EQ(fired(), count + 1);
  }

  // The history's records, oldest first.
  std::vector<AlertHistoryRecord> historyRecords() {
    std::vector<AlertHistoryRecord> records;
    AlertHistory* history = frame->components().alerts_->alertHistory();
    if (history == nullptr) return records;
    history->waitIdle();
    for (const AlertHistoryEntry& entry : history->query(AlertHistoryFilter{}))
      if (auto record = history->readRecordAt(entry.id)) records.push_back(*record);
    std::sort(records.begin(), records.end(),
              [](const AlertHistoryRecord& a, const AlertHistoryRecord& b) { return a.id < b.id; });
    return records;
  }

  // The record of the match whose preview holds `text`.
  std::optional<AlertHistoryRecord> recordOf(const std::string& text) {
    for (const AlertHistoryRecord& record : historyRecords())
      if (utf16ToUtf8(record.preview).find(text) != std::string::npos) return record;
    return std::nullopt;
  }

  void pauseMonitoring() { frame->dispatchCommand(cmd::kPauseAllMonitoring); }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  DocumentSession* session = nullptr;
  std::string logPath;
};

// Written again from its start, longer than before, while the window did not look: the new content's match
// fires once, at its place in the new content; the old match does not fire again.
TEST_F(FrameRotationAlertRoadTest, ALogRewrittenLongerThanBeforeFiresItsNewMatchOnceAtItsNewPlace) {
  openWithAlert("app.log", "service started\n");
  const std::uint64_t generation = session->generation();
  pauseMonitoring();
  const std::string rewritten = "a fresh start of the log\nand a second line\ndisk full new\n";
  folder.write("app.log", rewritten);
  pauseMonitoring();
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->generation() != generation; }));
  expectFiredExactly(2);
  const auto record = recordOf("disk full new");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->offset, rewritten.find("disk full new"));
  if (record->line) {
    EXPECT_EQ(*record->line, 3u);
  }
}

// Deleted, then made again under its name: the new file's match fires once, at its place in the new file.
TEST_F(FrameRotationAlertRoadTest, ALogDeletedAndMadeAgainFiresTheNewFilesMatchOnce) {
  openWithAlert("app.log", "service started\n");
  std::filesystem::remove(logPath);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->liveStatus() == LiveStatus::Missing; }));
  const std::string again = "made again\ndisk full new\n";
  folder.write("app.log", again);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->liveStatus() == LiveStatus::Live; }));
  expectFiredExactly(2);
  const auto record = recordOf("disk full new");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->offset, again.find("disk full new"));
  if (record->line) {
    EXPECT_EQ(*record->line, 2u);
  }
}

// The log's folder goes away (a share unmounted, a volume gone) and comes back with the file grown
// meanwhile: the lines written while it was away fire once, the earlier ones not again.
TEST_F(FrameRotationAlertRoadTest, ALogWhoseFolderWentAwayAndCameBackFiresTheLinesWrittenMeanwhileOnce) {
  std::filesystem::create_directories(folder.path("share"));
  openWithAlert("share/app.log", "service started\n");
  std::filesystem::rename(folder.path("share"), folder.path("away"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->liveStatus() == LiveStatus::Missing; }));
  appendToWatchedLog(folder.path("away/app.log"), "disk full while away\n");
  std::filesystem::rename(folder.path("away"), folder.path("share"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->liveStatus() == LiveStatus::Live; }));
  expectFiredExactly(2);
  const auto record = recordOf("disk full while away");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->offset, std::string("service started\ndisk full old\n").size());
}

// Copied and truncated, then written on: the match after the truncation is placed in the new content.
TEST_F(FrameRotationAlertRoadTest, AMatchAfterACopyAndTruncateIsPlacedInTheNewContent) {
  openWithAlert("app.log", "service started\nrequest one\n");
  const std::uint64_t generation = session->generation();
  std::filesystem::copy_file(logPath, folder.path("app.log.1"));
  std::filesystem::resize_file(logPath, 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->generation() != generation; }));
  appendToWatchedLog(logPath, "after\ndisk full new\n");
  expectFiredExactly(2);
  const auto record = recordOf("disk full new");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->offset, 6u);
  if (record->line) {
    EXPECT_EQ(*record->line, 2u);
  }
}

// A record of megabytes written just before a rename rotation, seen with it: it fires once, from the renamed
// file, at its place there, and the new file's line after it once.
TEST_F(FrameRotationAlertRoadTest, AHugeRecordJustBeforeARenameFiresOnceFromTheRenamedFile) {
  openWithAlert("app.log", "service started\n");
  const FileIdentity original = session->identity();
  const std::uint64_t before = std::filesystem::file_size(logPath);
  pauseMonitoring();
  appendToWatchedLog(logPath, std::string(3 * 1024 * 1024, 'x') + " disk full at the end of a huge record\n");
  std::filesystem::rename(logPath, folder.path("app.log.1"));
  folder.write("app.log", "");
  pauseMonitoring();
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->identity() != original; }));
  expectFiredExactly(2);
  const auto records = historyRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].fileIdentity, original);
  EXPECT_EQ(records[1].offset, before + 3 * 1024 * 1024 + 1);
}

// Next Alert steps through the alerts of the file the tab shows; once the file was copied and truncated,
// the old alerts' lines are gone from it, and the step goes only to the alerts of its new lines.
TEST_F(FrameRotationAlertRoadTest, NextAlertAfterACopyAndTruncateGoesOnlyToTheNewLinesAlerts) {
  openWithAlert("app.log", "service started\n");
  appendToWatchedLog(logPath, "request\ndisk full again\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return fired() == 2; }));
  const std::uint64_t oldMatch = std::string("service started\n").size();
  frame->dispatchCommand(cmd::kNextAlert);
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert 1 of 2 in this file");
  EXPECT_EQ(std::min(frame->activeView()->caret, frame->activeView()->anchor), oldMatch);

  const std::uint64_t generation = session->generation();
  std::filesystem::copy_file(logPath, folder.path("app.log.1"));
  std::filesystem::resize_file(logPath, 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->generation() != generation; }));
  const std::string fresh = "a new day of the log begins\nwith lines that match nothing\nthen disk full\n";
  appendToWatchedLog(logPath, fresh);
  ASSERT_TRUE(test::waitForQtCondition([&] { return fired() == 3; }));
  frame->activeView()->caret = frame->activeView()->anchor = 0;
  frame->dispatchCommand(cmd::kNextAlert);
  EXPECT_EQ(frame->components().status_->statusText(), u"Alert 1 of 1 in this file");
  EXPECT_EQ(std::min(frame->activeView()->caret, frame->activeView()->anchor), fresh.find("disk full"));
}

}  // namespace
}  // namespace qv::app
