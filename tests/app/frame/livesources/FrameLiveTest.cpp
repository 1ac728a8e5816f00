// A followed log as the window sees it: the tab follows appended lines, truncation, rotation by
// rename and a vanished file, and its watch and problems go with its last tab.

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/drop/DroppedPaths.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "core/time/TimeValue.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

void appendToLiveLog(const std::string& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

class FrameLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    // Polled often, so that a missed notification never makes the test slow.
    start.settings.monitoring.pollInterval = 50;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Opens the log as a tab; its document id.
  std::uint32_t openLiveLog(const std::string& path) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(path));
    frame->openFiles(open);
    const ViewState* view = frame->workspace()->activeView();
    return view != nullptr ? view->documentId : 0;
  }

  DocumentSession* sessionOf(std::uint32_t documentId) const {
    return frame->workspace()->findEntryById(documentId);
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameLiveTest, TheTabFollowsGrowthTruncationAndRotationByRename) {
  const std::string path = folder.write("app.log", "first line\nsecond line\n");
  const std::uint32_t id = openLiveLog(path);
  ASSERT_NE(sessionOf(id), nullptr);
  EXPECT_TRUE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id).has_value());

  appendToLiveLog(path, "third line\n");
  EXPECT_TRUE(test::waitForQtCondition([&] { return sessionOf(id)->size() == 34; }));

  // Shorter than before: read again from the start.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "new\n";
  EXPECT_TRUE(test::waitForQtCondition([&] { return sessionOf(id)->size() == 4; }));
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EXPECT_LE(view->caret, 4u);

  // Rotated by rename: the tab follows the new file under the name.
  const std::string rotated = folder.path("app.log.1");
  ASSERT_EQ(std::rename(path.c_str(), rotated.c_str()), 0);
  folder.write("app.log", "after rotation line one\n");
  EXPECT_TRUE(test::waitForQtCondition([&] { return sessionOf(id)->size() == 24; }));
  EXPECT_EQ(sessionOf(id)->liveStatus(), LiveStatus::Live);
  EXPECT_EQ(sessionOf(id)->identity(), fileIdentityOf(utf8ToUtf16(path)).identity);
}

TEST_F(FrameLiveTest, AVanishedFileIsAProblemUntilItReturns) {
  const std::string path = folder.write("gone.log", "one\ntwo\n");
  const std::uint32_t id = openLiveLog(path);
  ASSERT_NE(sessionOf(id), nullptr);
  const std::u16string missing = problemKey(u"missing", sessionOf(id)->path());

  std::filesystem::remove(path);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->components().problems_->problems().contains(missing); }));
  const Problem* problem = frame->components().problems_->problems().find(missing);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->description, u"File not found - waiting for it to appear");
  EXPECT_EQ(problem->file, sessionOf(id)->path());
  // The tab stays, and so does its watch.
  EXPECT_NE(frame->workspace()->activeView(), nullptr);
  EXPECT_TRUE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id).has_value());
  // Never two of the source kinds for one path.
  EXPECT_FALSE(
      frame->components().problems_->problems().contains(problemKey(u"offline", sessionOf(id)->path())));

  folder.write("gone.log", "back again\n");
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return !frame->components().problems_->problems().contains(missing); }));
  EXPECT_TRUE(test::waitForQtCondition([&] { return sessionOf(id)->size() == 11; }));
}

TEST_F(FrameLiveTest, ClosingTheLastTabTakesTheWatchAndItsProblemsDown) {
  const std::string path = folder.write("closed.log", "line\n");
  const std::uint32_t id = openLiveLog(path);
  const std::u16string absolute = sessionOf(id)->path();
  const std::u16string missing = problemKey(u"missing", absolute);
  std::filesystem::remove(path);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->components().problems_->problems().contains(missing); }));

  // A second tab of the same document keeps the watch while it is open.
  const std::uint32_t first = frame->workspace()->activeView()->viewId;
  const std::optional<std::uint32_t> second =
      frame->workspace()->addView(id, frame->workspace()->activePaneId());
  ASSERT_TRUE(second.has_value());
  frame->closeView(first);
  EXPECT_TRUE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id).has_value());

  frame->closeView(*second);
  EXPECT_FALSE(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id).has_value());
  EXPECT_FALSE(frame->components().problems_->problems().contains(missing));
  // Its file coming back later no longer concerns the window.
  folder.write("closed.log", "again\n");
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(frame->components().problems_->problems().contains(missing));
}

TEST_F(FrameLiveTest, AWatchIsAttachedOncePerDocument) {
  const std::string path = folder.write("once.log", "line\n");
  const std::uint32_t id = openLiveLog(path);
  const std::optional<std::uint64_t> watch = test::peerOf<ISourceWatches>(*frame).watchKeyOf(id);
  ASSERT_TRUE(watch.has_value());
  test::peerOf<ISourceWatches>(*frame).refreshSource(id);
  EXPECT_EQ(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id), watch);
  // Opening the same file again shows the document; it keeps its one watch.
  openLiveLog(path);
  EXPECT_EQ(test::peerOf<ISourceWatches>(*frame).watchKeyOf(id), watch);
}

TEST(DroppedPathsTest, FilesAreCappedAndTheFirstFolderWins) {
  std::vector<std::u16string> paths;
  paths.push_back(u"/logs/first");
  for (int i = 0; i < 100; ++i) paths.push_back(u"/logs/f" + utf8ToUtf16(std::to_string(i)));
  paths.push_back(u"/logs/second");
  const DroppedPaths dropped = sortDroppedPaths(
      paths, [](std::u16string_view path) { return path == u"/logs/first" || path == u"/logs/second"; });
  EXPECT_EQ(dropped.folder, u"/logs/first");
  ASSERT_EQ(dropped.files.size(), kMaxDroppedFiles);
  EXPECT_EQ(dropped.files.front(), u"/logs/f0");
  EXPECT_EQ(dropped.files.back(), u"/logs/f63");
  EXPECT_EQ(droppedFilesCapNote(dropped), u"Opened the first 64 of 100 files (at most 64 at a time).");

  const DroppedPaths few = sortDroppedPaths({u"/a", u"/b"}, [](std::u16string_view) { return false; });
  EXPECT_EQ(few.files.size(), 2u);
  EXPECT_TRUE(few.folder.empty());
  EXPECT_TRUE(droppedFilesCapNote(few).empty());
}

TEST_F(FrameLiveTest, TheGrowthMeterCountsWhatArrivesAfterTheFirstRead) {
  const std::string path = folder.write("growing.log", "first line\nsecond line\n");
  const std::uint32_t id = openLiveLog(path);
  DocumentSession* session = sessionOf(id);
  ASSERT_NE(session, nullptr);
  const auto indexed = [&] {
    const LineIndexState index = session->lineIndexState();
    return index.tailScannedTo >= index.dataEnd && session->linesAfter(0).has_value();
  };
  ASSERT_TRUE(test::waitForQtCondition(indexed));
  // Half a second in the future at the last sample, so that the status strip does not sample again.
  const std::int64_t kStartTicks = preciseNow() - 5'000'000;
  // The lines already there when the meter starts are not growth.
  EXPECT_FALSE(frame->components().status_->updateGrowthMeter(*session, kStartTicks).valid);

  appendToLiveLog(path, "third line\nfourth line\n");  // 23 bytes, 2 lines
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->size() == 46 && indexed(); }));
  const RateReading half = frame->components().status_->updateGrowthMeter(*session, kStartTicks + 5'000'000);
  EXPECT_FALSE(half.valid);  // half a second is too short to tell a rate
  const RateReading second =
      frame->components().status_->updateGrowthMeter(*session, kStartTicks + 10'000'000);
  ASSERT_TRUE(second.valid);
  EXPECT_DOUBLE_EQ(second.firstPerSecond, 23.0);
  EXPECT_DOUBLE_EQ(second.secondPerSecond, 2.0);

  // The status strip shows the measured growth.
  frame->components().status_->updateStatusStrip();
  const std::vector<StatusField>& fields = frame->statusStrip()->fields();
  const auto size =
      std::find_if(fields.begin(), fields.end(), [](const StatusField& f) { return f.id == kFieldSize; });
  ASSERT_NE(size, fields.end());
  EXPECT_EQ(size->text, u"46 B  +23 B/s \u00b7 +2 lines/s");
}

}  // namespace
}  // namespace qv::app
