// Opening files with a fake window: an opened file is watched, remembered and said in the status, a
// file that cannot be opened is a problem, a slow share defers its open until its probe answers, and
// a request's offset places the view there.

#include "app/fileopening/FileOpeningComponent.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/fileopening/IEventSourceTabs.h"
#include "app/fileopening/IFileOpeningHost.h"
#include "app/fileopening/IOpenSearches.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/ProblemKey.h"
#include "app/recent/IRecentEntries.h"
#include "core/settings/RecentLists.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "sources/file/SlowIo.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// A window around a real Workspace: files are truly opened and indexed, while the calls to the
// window's other parts are recorded for the tests or answered with a fixed reply. The document
// jobs can be held back and the end of a probe waited for, so tests control the order of
// background work.
class FakeOpeningWindow : public IFileOpeningHost,
                          public IStatusSink,
                          public IProblemSink,
                          public ISettingsSource,
                          public ITaskExecutors,
                          public IRecentEntries,
                          public ISourceWatches,
                          public IExplorerReveal,
                          public IEventSourceTabs,
                          public IOpenSearches {
 public:
  // The workspace is given the settings and two executors by reference, so it is built last, once
  // these members exist.
  FakeOpeningWindow()
      : first_(1, false),
        second_(1, false),
        normal_(1, false),
        workspace_(std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{})) {}
  // The task from holdIndexWorker() loops until its flag falls. Lowering it first keeps a test
  // that ended early from leaving the task spinning while the workspace shuts down and the
  // executors are destroyed.
  ~FakeOpeningWindow() override {
    releaseIndexWorker();
    workspace_->shutdown();
  }

  Workspace* workspace() const override { return workspace_.get(); }
  ArchiveMemberJobs* archiveJobs() const override { return nullptr; }
  bool exiting() const override { return false; }
  // The returned function holds its own share of the flag and not the window, so it may be called
  // from another thread, even after the window is gone.
  std::function<void()> probeResultsPoster() override {
    return [posted = posted_] { posted->store(true); };
  }
  bool browseArchiveInExplorer(const std::u16string&) override { return false; }
  Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor&, const OpenOptions&) override {
    return makeError(ErrorKind::Unsupported, "event tabs");
  }
  void revealPathInExplorer(const std::u16string&) override {}
  void refreshSource(std::uint32_t documentId) override { watched.push_back(documentId); }
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  void rememberRecentFile(const std::u16string& path) override { remembered.push_back(path); }
  RecentList& recentFolders() override { return folders; }
  void scheduleRecentListSave(std::int64_t) override {}
  bool saveRecentList(bool) override { return false; }
  void refreshWorkspaceView() override {}
  void refreshTrayIconSoon() override {}
  void focusActiveView() override { ++focused; }
  void applyOpenSearch(std::uint32_t viewId, const IpcCommand&, bool positioned) override {
    openSearches.emplace_back(viewId, positioned);
  }
  // The first request for a view creates a default state. References into a std::map stay valid
  // while other views are added, so a caller may keep the one it got.
  TabView& tailStateOf(std::uint32_t viewId) override { return tails[viewId]; }
  void storeTailState(std::uint32_t viewId) override { stored.push_back(viewId); }
  std::uint32_t rowsPerPageOf(std::uint32_t) const override { return 40; }
  void refreshViewsOfDocument(std::uint32_t, std::uint32_t) override {}
  void onViewStateChanged(std::uint32_t viewId) override { changedViews.push_back(viewId); }

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  // Only the key is kept, which is enough to match a problem with the file it belongs to.
  void setProblem(FrameProblem problem, bool) override { problems.push_back(problem.key); }
  void clearProblem(const std::u16string& key) override { cleared.push_back(key); }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return &normal_; }

  // The document jobs wait behind a task that runs until releaseIndexWorker().
  void holdIndexWorker() {
    // The flag is raised before the task is posted; the other way round the task could start, read
    // false and end at once, holding nothing back. Call this before opening a file, so that the
    // file's jobs queue up behind it.
    held_->store(true);
    first_.post([held = held_] {
      while (held->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    });
  }
  void releaseIndexWorker() { held_->store(false); }

  // The probe's message arrived, as the window's event loop would take it.
  bool waitForProbePost() const {
    // At most 2000 waits of 5 ms, about ten seconds, so a probe that never answers fails the test
    // instead of hanging it. The flag is read once more at the end, to catch a message that came
    // during the last wait.
    for (int i = 0; i < 2000 && !posted_->load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return posted_->load();
  }

  std::vector<std::uint32_t> watched;
  std::vector<std::u16string> remembered;
  RecentList folders{20};
  int focused = 0;
  std::vector<std::pair<std::uint32_t, bool>> openSearches;
  std::map<std::uint32_t, TabView> tails;
  std::vector<std::uint32_t> stored;
  std::vector<std::uint32_t> changedViews;
  std::u16string status;
  bool statusIsProblem = false;
  std::vector<std::u16string> problems;
  std::vector<std::u16string> cleared;

 private:
  // Declaration order is construction order: settings and executors come before the workspace that
  // refers to them, and they are destroyed after it.
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  // Mutable because the const accessor hands out a pointer through which tasks can be posted.
  mutable TaskExecutor normal_;
  std::unique_ptr<Workspace> workspace_;
  // Both flags are shared with functions that run on other threads, so they are atomic and live as
  // long as their last holder.
  std::shared_ptr<std::atomic<bool>> posted_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> held_ = std::make_shared<std::atomic<bool>>(false);
};

// Line, offset and length keep their defaults, so the request asks for no position unless the test
// adds one.
IpcCommand openRequest(std::vector<std::u16string> paths) {
  IpcCommand command;
  command.kind = IpcKind::OpenFiles;
  command.paths = std::move(paths);
  return command;
}

class FileOpeningComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opening_.takePeers(
        test::offeredPeers<IExplorerReveal, IEventSourceTabs, IOpenSearches>(window_, window_, window_));
  }
  // The simulated delay is set through a free function and would outlast the fixture. TearDown
  // also runs after a failed assertion, so the next test starts without it.
  void TearDown() override { setSlowIoSimulation(u"", 0); }

  test::TempFolder folder_;
  FakeOpeningWindow window_;
  test::FrameServicesStandIn standIn_;
  // The same window is passed in four roles, and the component is declared last so that it is
  // destroyed before the window.
  FileOpeningComponent opening_{standIn_.servicesOf(window_), window_, window_, window_};
};

TEST_F(FileOpeningComponentTest, AnOpenedFileIsWatchedRememberedAndNamed) {
  const std::u16string path = utf8ToUtf16(folder_.write("app.log", "one\ntwo\n"));
  opening_.openFiles(openRequest({path}));

  const ViewState* active = window_.workspace()->activeView();
  ASSERT_NE(active, nullptr);
  // Watching goes by document id, while the search below goes by view id.
  EXPECT_EQ(window_.watched, std::vector<std::uint32_t>{active->documentId});
  EXPECT_EQ(window_.remembered, std::vector<std::u16string>{path});
  // A successful open clears the problem under the key a failed open of the same path would have
  // set, so an old failure does not linger.
  EXPECT_EQ(window_.cleared, std::vector<std::u16string>{problemKey(u"open", path)});
  EXPECT_EQ(window_.status, u"Opened app.log");
  EXPECT_FALSE(window_.statusIsProblem);
  EXPECT_EQ(window_.focused, 1);
  // Without a position the request's search runs from the top.
  EXPECT_EQ(window_.openSearches, (std::vector<std::pair<std::uint32_t, bool>>{{active->viewId, false}}));
}

TEST_F(FileOpeningComponentTest, AFileThatCannotBeOpenedIsAProblemAndKeepsItsStatus) {
  const std::u16string good = utf8ToUtf16(folder_.write("good.log", "one\n"));
  // Only the path is built here; no file is written, so the open has to fail.
  const std::u16string missing = folder_.wide("missing.log");
  // The good file comes first, so its success is already known when the second one fails.
  opening_.openFiles(openRequest({good, missing}));

  EXPECT_EQ(window_.problems, std::vector<std::u16string>{problemKey(u"open", missing)});
  // The failure's own status stays: the one file that opened is not announced over it.
  EXPECT_TRUE(window_.status.starts_with(u"Cannot open " + missing + u": ")) << toUtf8(window_.status);
  EXPECT_TRUE(window_.statusIsProblem);
  // A path that failed to open must not enter the recent files.
  EXPECT_EQ(window_.remembered, std::vector<std::u16string>{good});
}

TEST_F(FileOpeningComponentTest, AShareThatAnswersLateOpensItsFileWhenTheProbeEnds) {
  ::mkdir(folder_.path("share").c_str(), 0700);
  const std::u16string path = utf8ToUtf16(folder_.write("share/late.log", "late\n"));
  // The delay applies to the share folder that holds the file and is long enough for openFiles()
  // to return before the probe has its answer.
  setSlowIoSimulation(folder_.wide("share"), 600);

  opening_.openFiles(openRequest({path}));
  // No view yet: openFiles() returns without waiting for the share, and the status names the full
  // path it waits for.
  EXPECT_EQ(window_.workspace()->activeView(), nullptr);
  EXPECT_EQ(window_.status, u"Waiting for the network share: " + path);

  ASSERT_TRUE(window_.waitForProbePost());
  // The probe's end only raises a flag here. The test plays the event loop and calls the handler
  // itself, and it is this call that opens the file.
  opening_.OnPathProbeResults();
  ASSERT_NE(window_.workspace()->activeView(), nullptr);
  EXPECT_EQ(window_.remembered, std::vector<std::u16string>{path});
  EXPECT_EQ(window_.status, u"Opened late.log");

  // A retry that already has the share's answer does not probe again.
  bool probed = true;
  // The variable starts as true, so the false below must come from probeNetworkPath(), which
  // inside this call starts no probe and tells its caller so.
  opening_.withoutNetworkProbe(
      [&] { probed = opening_.probeNetworkPath(path, [](const PathObservation&) {}); });
  EXPECT_FALSE(probed);
  // The retry state lasts only as long as the callable runs.
  EXPECT_FALSE(opening_.networkProbeRetrying());
}

TEST_F(FileOpeningComponentTest, ARequestsOffsetPausesTheViewThere) {
  const std::u16string path = utf8ToUtf16(folder_.write("app.log", "one\ntwo\nthree\n"));
  opening_.openFiles(openRequest({path}));
  const std::uint32_t viewId = window_.workspace()->activeView()->viewId;
  // Opening the file has already recorded a search without a position; it is dropped so that the
  // last check sees only what goToLine() adds.
  window_.openSearches.clear();

  IpcCommand place;
  // "one" and its line break take bytes 0 to 3, so offset 4 is the start of "two", and length 3
  // ends the selection at 7. The caret goes to the start and the anchor to the end.
  place.offset = 4;
  place.length = 3;
  opening_.goToLine(viewId, place);
  const TabView& tail = window_.tails[viewId];
  EXPECT_TRUE(tail.paused);
  EXPECT_EQ(tail.caret, 4u);
  EXPECT_EQ(tail.anchor, 7u);
  EXPECT_EQ(window_.stored, std::vector<std::uint32_t>{viewId});
  EXPECT_EQ(window_.changedViews, std::vector<std::uint32_t>{viewId});
  // This time the flag is true: the view has been placed, so the search starts from a position.
  EXPECT_EQ(window_.openSearches, (std::vector<std::pair<std::uint32_t, bool>>{{viewId, true}}));
}

// A line asked for before the file's lines are counted is waited for, not refused: the caret goes to it
// once the index has come that far. A line past the end is refused once every line is counted.
TEST_F(FileOpeningComponentTest, ALineAskedBeforeItIsCountedIsReachedOnceTheIndexComes) {
  const std::u16string path = utf8ToUtf16(folder_.write("app.log", "first\nsecond\nthird\n"));
  window_.holdIndexWorker();
  IpcCommand open = openRequest({path});
  open.line = 2;
  opening_.openFiles(open);
  const ViewState* active = window_.workspace()->activeView();
  ASSERT_NE(active, nullptr);
  const std::uint32_t viewId = active->viewId;
  DocumentSession* session = window_.workspace()->findEntryById(active->documentId);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(window_.status, u"Opened app.log");
  EXPECT_FALSE(window_.tails[viewId].paused);

  window_.releaseIndexWorker();
  bool counted = false;
  for (int i = 0; i < 4000 && !counted; ++i) {
    // The index is complete when its scan has reached the file's size; the loop gives it about
    // twenty seconds.
    counted = session->lineIndexState().tailScannedTo >= session->size();
    if (!counted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(counted);
  // The window tells of the index's progress.
  FrameEvents events;
  // The component subscribes only after counting has ended, so the test sends the event itself.
  // That event makes the component take up the line it has remembered since the open.
  opening_.subscribe(events);
  events.documentChanged.notify(*session, true);
  EXPECT_TRUE(window_.tails[viewId].paused);
  EXPECT_EQ(window_.tails[viewId].caret, 6u);

  IpcCommand past;
  past.line = 9;
  opening_.goToLine(viewId, past);
  EXPECT_EQ(window_.status,
            u"Line 9 is not available yet (the line index is still being built, or the file is shorter).");
  EXPECT_TRUE(window_.statusIsProblem);
}

// A two-byte text cut in half a unit is counted to its last whole unit: a line past its end is refused,
// not waited for.
TEST_F(FileOpeningComponentTest, ALinePastTheEndOfATextCutInHalfAUnitIsRefused) {
  // Lengths are given because the literals contain zero bytes, at which a plain C string would
  // end. The file has 11 bytes: a two-byte order mark, four units of two bytes each, and a lone
  // "c" that is only half a unit.
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0\n\0b\0\n\0", 8) + "c";
  const std::u16string path = utf8ToUtf16(folder_.write("cut.log", utf16));
  opening_.openFiles(openRequest({path}));
  const ViewState* active = window_.workspace()->activeView();
  ASSERT_NE(active, nullptr);
  const std::uint32_t viewId = active->viewId;
  DocumentSession* session = window_.workspace()->findEntryById(active->documentId);
  ASSERT_NE(session, nullptr);
  // The usable text ends at 10 and the file at 11; without this gap the test would not reach the
  // case it is for.
  ASSERT_EQ(session->scanner().dataEnd() + 1, session->size());
  bool counted = false;
  for (int i = 0; i < 4000 && !counted; ++i) {
    // The wait compares with the end of the whole units, not with the file's size: the scan stops
    // at 10, so waiting for 11 would use up the whole loop.
    counted = session->lineIndexState().tailScannedTo >= session->scanner().dataEnd();
    if (!counted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(counted);

  IpcCommand past;
  past.line = 9;
  opening_.goToLine(viewId, past);
  EXPECT_EQ(window_.status,
            u"Line 9 is not available yet (the line index is still being built, or the file is shorter).");
  IpcCommand second;
  second.line = 2;
  opening_.goToLine(viewId, second);
  EXPECT_EQ(window_.tails[viewId].caret, 6u);
}

}  // namespace
}  // namespace qv::app
