// The session with a fake window: a saved workspace restores its tabs in a new window, a workspace
// file that cannot be used is reported and never overwritten, the save waits for the restore, and the
// requests held during the restore come back in arrival order.

#include "app/session/IRestoredEvents.h"
#include "app/session/IRestoredTimes.h"
#include "app/session/SessionComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/fileopening/IFileOpening.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/timers/ManualTimerClock.h"
#include "app/livesources/ISourceWatches.h"
#include "app/session/ISessionHost.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// A fake window around a real Workspace, so that documents really open and the restored tabs can
// be looked up. What the session reports back, such as activated views, refreshed sources, status
// and problems, is kept in public fields for the tests to read.
class FakeSessionWindow : public ISessionHost,
                          public IRestoredTimes,
                          public IRestoredEvents,
                          public IStatusSink,
                          public IProblemSink,
                          public IFileOpening,
                          public ISourceWatches {
 public:
  FakeSessionWindow()
      : first_(1, false),
        second_(1, false),
        workspace_(std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{})) {}
  // Shuts the workspace down while the executors and settings it was given are still alive; the
  // members are destroyed only after this body has run.
  ~FakeSessionWindow() override { workspace_->shutdown(); }

  Workspace* workspace() const override { return workspace_.get(); }
  ArchiveMemberJobs* archiveJobs() const override { return nullptr; }
  bool exiting() const override { return false; }
  bool sessionPersistenceEnabled() const override { return persistence; }
  void scheduleTrayRefresh(std::int64_t) override { ++trayRefreshes; }
  void refreshWorkspaceView() override {}
  void refreshViewsOfDocument(std::uint32_t) override {}
  void focusActiveView() override {}
  void onViewActivated(std::uint32_t viewId) override { activated.push_back(viewId); }
  void forgetTailState(std::uint32_t) override {}
  void goToTime(const RecordTime&) override {}
  bool probeNetworkPath(const std::u16string&, std::function<void(const PathObservation&)>) override {
    return false;
  }
  // Fills `watched`, which here means sources refreshed: followWatchPath() below records nothing.
  // The restore test expects one entry for each tab that came back.
  void refreshSource(std::uint32_t documentId) override { watched.push_back(documentId); }
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  void openFiles(const IpcCommand&) override {}
  void goToLine(std::uint32_t, const IpcCommand&) override {}
  void selectRestoredEvent(std::uint32_t, std::uint32_t, std::uint64_t) override {}

  // Only the latest status is kept, unlike the problems below, which pile up.
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  // Keeps the key alone, and clearProblem() removes nothing, so the list is a history of what was
  // reported and not of what still stands.
  void setProblem(FrameProblem problem, bool) override { problems.push_back(problem.key); }
  void clearProblem(const std::u16string&) override {}

  bool persistence = true;
  int trayRefreshes = 0;
  std::vector<std::uint32_t> activated;
  std::vector<std::uint32_t> watched;
  std::u16string status;
  bool statusIsProblem = false;
  std::vector<std::u16string> problems;

 private:
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  // Last on purpose: members are destroyed in reverse order, so the workspace goes before the
  // settings and the two executors it was built with.
  std::unique_ptr<Workspace> workspace_;
};

// Gives the windows of a test one data folder and one start request. Two windows made one after
// the other therefore share the same workspace file, as two runs of the program would.
class SessionComponentTest : public ::testing::Test {
 protected:
  // The folder is created but no workspace file is, so a test starts as a first run unless it
  // writes the file itself.
  SessionComponentTest() {
    std::filesystem::create_directories(folder_.path("data"));
    start_.paths.dataFolder = folder_.wide("data");
    start_.paths.workspaceFile = folder_.wide("data/workspace.json");
  }
  bool workspaceFileExists() const { return std::filesystem::exists(folder_.path("data/workspace.json")); }

  ManualTimerClock clock_;  // before the components: their save timers run on it
  test::TempFolder folder_;
  WindowStartRequest start_;
  test::FrameServicesStandIn standIn_;
};

TEST_F(SessionComponentTest, TheSavedTabsOpenAgainInTheNextWindow) {
  const std::u16string a = utf8ToUtf16(folder_.write("a.log", "one\n"));
  const std::u16string b = utf8ToUtf16(folder_.write("b.log", "two\n"));
  {
    // The first window lives in its own block, so that it and its session are gone before the
    // second one reads the file.
    FakeSessionWindow window;
    SessionComponent session(standIn_.servicesOf(window, &start_), window, window, window);
    session.takePeers(test::offeredPeers<IRestoredTimes, IRestoredEvents>(window, window));
    // Opened before the restore, so there is something to save and the missing file below can only
    // come from the save being held back.
    ASSERT_TRUE(window.workspace()->openDocument(a, OpenOptions{}));
    // Nothing is saved before the previous workspace was read.
    session.saveWorkspace();
    EXPECT_FALSE(workspaceFileExists());
    session.restoreSession();
    EXPECT_TRUE(session.sessionRestoreAttempted());
    // The restore itself leaves no short save waiting. What writes the file below is therefore the
    // regular save and not a leftover of the restore.
    EXPECT_FALSE(session.workspaceSaveScheduled());
    // From the restore on, the workspace is saved every minute.
    ASSERT_TRUE(window.workspace()->openDocument(b, OpenOptions{}));
    // Checks both sides of the limit: nothing after 59,999 ms, the file after one more, 60,000 ms
    // in all. The clock moves only when told to, so this takes no real time.
    clock_.advance(59'999);
    EXPECT_FALSE(workspaceFileExists());
    clock_.advance(1);
    ASSERT_TRUE(workspaceFileExists());
  }
  FakeSessionWindow window;
  SessionComponent session(standIn_.servicesOf(window, &start_), window, window, window);
  session.takePeers(test::offeredPeers<IRestoredTimes, IRestoredEvents>(window, window));
  session.restoreSession();
  EXPECT_EQ(window.watched.size(), 2u);
  EXPECT_NE(window.workspace()->findOpenDocument(a), std::nullopt);
  EXPECT_NE(window.workspace()->findOpenDocument(b), std::nullopt);
  EXPECT_EQ(window.status, u"Workspace restored: 2 tabs");
  EXPECT_FALSE(window.statusIsProblem);
  // Two tabs came back but only one view is activated; a restore that activated each tab as it
  // opened would give two entries.
  ASSERT_EQ(window.activated.size(), 1u);
}

TEST_F(SessionComponentTest, AWorkspaceFileThatCannotBeUsedIsReportedAndKeptAsItIs) {
  // `writable` says whether the session may still write the workspace path afterwards, `keptAside`
  // whether the text is then found under the .bad name instead of the original one.
  struct Case {
    std::string text;
    std::u16string problem;
    bool writable;
    bool keptAside;
  };
  // The first text is valid JSON with a schema version of 99: it stays in place and writing is
  // off, so a later save cannot replace it. The second is cut off in the middle: it is moved to
  // workspace.json.bad, which frees the path for new saves.
  const Case cases[] = {
      {"{\"schemaVersion\": 99}", u"workspace|newer", false, false},
      {"{\"schemaVersion\": 2, \"layout\": [", u"workspace|bad", true, true},
  };
  for (const Case& c : cases) {
    folder_.write("data/workspace.json", c.text);
    FakeSessionWindow window;
    SessionComponent session(standIn_.servicesOf(window, &start_), window, window, window);
    session.takePeers(test::offeredPeers<IRestoredTimes, IRestoredEvents>(window, window));
    session.restoreSession();
    // Compares the whole list, so the problem has to be reported once and under this key only.
    EXPECT_EQ(window.problems, std::vector<std::u16string>{c.problem}) << c.text;
    EXPECT_TRUE(window.statusIsProblem) << c.text;
    EXPECT_EQ(session.workspaceFileWritable(), c.writable) << c.text;
    // Whichever place the file ends up in, its text must be unchanged.
    EXPECT_EQ(folder_.read(c.keptAside ? "data/workspace.json.bad" : "data/workspace.json"), c.text);
    // Clears both names for the next case. Only one of them exists, and std::filesystem::remove
    // returns false for a missing file instead of throwing.
    std::filesystem::remove(folder_.path("data/workspace.json"));
    std::filesystem::remove(folder_.path("data/workspace.json.bad"));
  }
}

TEST_F(SessionComponentTest, AWindowWithoutASessionNeitherRestoresNorSaves) {
  FakeSessionWindow window;
  window.persistence = false;
  SessionComponent session(standIn_.servicesOf(window, &start_), window, window, window);
  session.takePeers(test::offeredPeers<IRestoredTimes, IRestoredEvents>(window, window));
  session.restoreSession();
  EXPECT_FALSE(session.sessionRestoreAttempted());
  session.scheduleWorkspaceSave();
  session.saveWorkspace();
  EXPECT_FALSE(session.workspaceSaveScheduled());
  // Two minutes are long enough for both a short scheduled save and the minute's save, had either
  // been set up.
  clock_.advance(120'000);
  EXPECT_FALSE(workspaceFileExists());

  window.persistence = true;
  // The same component accepts a save once the window allows it, so the answer is asked for at
  // each call and not kept from construction. Scheduling also works although no restore was
  // attempted.
  session.scheduleWorkspaceSave();
  EXPECT_TRUE(session.workspaceSaveScheduled());
}

TEST_F(SessionComponentTest, TheWorkspaceSavesStopAndStartAgainWithTheSetting) {
  FakeSessionWindow window;
  SessionComponent session(standIn_.servicesOf(window, &start_), window, window, window);
  session.takePeers(test::offeredPeers<IRestoredTimes, IRestoredEvents>(window, window));
  session.restoreSession();
  ASSERT_TRUE(window.workspace()->openDocument(utf8ToUtf16(folder_.write("a.log", "one\n")), OpenOptions{}));
  // Two saves are now on their way, this short one and the minute's one begun by the restore;
  // stopping has to cancel both.
  session.scheduleWorkspaceSave();
  session.stopWorkspaceSaves();
  clock_.advance(120'000);
  EXPECT_FALSE(workspaceFileExists()) << "neither the waiting save nor the minute's";

  // Started again: saved soon, then every minute.
  session.startWorkspaceSaves();
  // The first save comes 3,000 ms after the start: not at 2,999, but one millisecond later.
  clock_.advance(2'999);
  EXPECT_FALSE(workspaceFileExists());
  clock_.advance(1);
  ASSERT_TRUE(workspaceFileExists());
  // Opened after the first save, so the next one writes a different text and can be told apart by
  // content alone.
  ASSERT_TRUE(window.workspace()->openDocument(utf8ToUtf16(folder_.write("b.log", "two\n")), OpenOptions{}));
  const std::string first = folder_.read("data/workspace.json");
  // 3,000 ms have passed since the start, so this reaches 59,999 and the next step 60,000. The
  // minute thus counts from startWorkspaceSaves() and not from the first save, which would put it
  // at 63,000.
  clock_.advance(56'999);
  EXPECT_EQ(folder_.read("data/workspace.json"), first);
  clock_.advance(1);
  EXPECT_NE(folder_.read("data/workspace.json"), first);
}

TEST_F(SessionComponentTest, RequestsHeldDuringTheRestoreComeBackInArrivalOrder) {
  FakeSessionWindow window;
  SessionComponent session(standIn_.servicesOf(window, &start_), window, window, window);
  session.takePeers(test::offeredPeers<IRestoredTimes, IRestoredEvents>(window, window));
  EXPECT_FALSE(session.requestsHeld());
  IpcCommand first;
  first.paths = {u"/a.log"};
  IpcCommand second;
  second.paths = {u"/b.log"};
  session.holdRequests({first});
  // A second call adds to the queue and does not replace the first request.
  session.holdRequests({second});
  EXPECT_TRUE(session.requestsHeld());
  // Looking at the queue takes nothing out of it; only takeHeldRequests() below empties it.
  EXPECT_EQ(session.heldRequests().size(), 2u);

  const std::vector<IpcCommand> held = session.takeHeldRequests();
  // Fatal, because the two lines after it index into the vector.
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].paths, first.paths);
  EXPECT_EQ(held[1].paths, second.paths);
  EXPECT_FALSE(session.requestsHeld());
  EXPECT_TRUE(session.heldRequests().empty());
}

}  // namespace
}  // namespace qv::app
