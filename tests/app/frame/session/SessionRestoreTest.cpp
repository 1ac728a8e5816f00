// The session survives a restart: a second main window reopens the tabs, splits, positions and follow
// state the first one saved (and a paused event tab's selected event), and a workspace.json it cannot
// use is kept and reported, never lost.

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/fileopening/IFileOpening.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "jobs/joblist/JobList.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/service/MetricService.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/file/SlowIo.h"
#include "support/files/TempFolder.h"
#include "support/files/TimedLog.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Returns the whole file byte for byte, read in binary so that a comparison with the text a test
// wrote is exact. A file that cannot be opened gives an empty string instead of an error, so a
// test that expects content fails on the comparison itself.
std::string fileTextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture for two-window tests. A test either lets a first window save its tabs or writes
// workspace.json by hand, then starts a window from the same `start` and looks at what came back.
// The first window lives in an inner block, so it is destroyed before the test changes files on
// disk and before the next window reads the saved session.
class SessionRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders must exist first: the run folder is narrowed to its owner and its path is given
    // to the coordinator, and `writeWorkspace` puts workspace.json in the data folder.
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    ::chmod(folder.path("run").c_str(), 0700);
    // A coordinator makes the window the main window, the one that keeps the session.
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekRestoreTest",
                                                        Result<std::u16string>(folder.wide("run")));
    // A plain pointer: the fixture keeps the coordinator alive. The frames are locals of the test
    // bodies, so they are gone before the fixture's members are destroyed.
    start.coordinator = coordinator.get();
    test::useTestDataFolder(start, folder);
    start.global.internalSyntheticEvents = true;  // the restored event tab reads a generated channel
  }

  // A main window whose start-up (and with it the restore) has run.
  std::unique_ptr<CMainFrame> startMainWindow() {
    // Creating the window does not restore the tabs yet; that happens while the event loop runs in
    // the wait below. The wait ends when the restore was attempted, which is not the moment every
    // tab is there: tabs on a slow share and tabs read from archives land later, and tests using
    // those wait again for each one. The checks are EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    auto frame = std::make_unique<CMainFrame>(start);
    EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    EXPECT_TRUE(
        test::waitForQtCondition([&] { return frame->components().session_->sessionRestoreAttempted(); }));
    return frame;
  }

  // Opens a file through the same kind of command another process would send. A plain file has its
  // tab, active, when this returns, and tests read `activeView()` right after it. A compressed log
  // or an archive entry opens in the background and has to be waited for.
  static void openInFrame(CMainFrame& frame, const std::string& path, std::uint32_t flags = 0) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.flags = flags;
    open.paths.push_back(utf8ToUtf16(path));
    frame.openFiles(open);
  }

  // A paused file tab as workspace.json keeps it, saved when the file was `savedSize` bytes long.
  static std::string pausedFileTab(const std::string& path, std::uint64_t savedSize, std::int64_t time) {
    // The saved caret equals the saved size, so the tab stood at the end of the file. Whether
    // `savedSize` still matches the file decides which position counts after the restore: with a
    // match the caret is kept, otherwise `time` is looked up. The path goes into the JSON
    // unescaped, so it must hold no quote, backslash or control character.
    return R"({"kind":"file","caption":"times.log","view":{"path":")" + path + R"(","paused":true,"size":)" +
           std::to_string(savedSize) + R"(,"caret":)" + std::to_string(savedSize) +
           R"(,"timeKind":"instant","time":)" + std::to_string(time) + "}}";
  }
  static std::string liveFileTab(const std::string& path) {
    // The caption is "other" whatever the file is called. The status names a tab that did not come
    // back by this caption and not by its path, which is why a test with differently named files
    // still expects "not available: other".
    return R"({"kind":"file","caption":"other","view":{"path":")" + path + R"("}})";
  }
  // A session whose one tab is a Metrics View of `metric`, its chart state set by `adjust`.
  void saveMetricsTab(const MetricDefinition& metric, const std::function<void(MetricsViewState&)>& adjust) {
    // Runs a complete first session: the window is created, saved and destroyed in here. An ASSERT
    // that fails leaves this helper but not the test that called it, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    auto frame = startMainWindow();
    SourceDescriptor source;
    source.kind = qv::DocumentKind::Metrics;
    source.metricSet.title = u"Machine";
    source.metricSet.metrics = {metric};
    auto opened = frame->workspace()->attachSource(source, {});
    ASSERT_TRUE(opened.hasValue());
    // The chart state is changed on the open view, before the save, because the save writes what
    // the view holds at that moment.
    adjust(frame->workspace()->findView(opened->viewId)->metrics);
    frame->components().session_->saveWorkspace();
  }
  // Writes a session with a single pane by hand, which lets a test claim a saved size, time or
  // offset that no real window would have saved for the file. `active` is the zero-based index
  // into `tabs`. The closing text ends the tab array, the layout and the root object in that
  // order.
  void writeWorkspace(const std::vector<std::string>& tabs, std::size_t active) {
    std::string text =
        R"({"schemaVersion":1,"activePane":0,"layout":{"active":)" + std::to_string(active) + R"(,"tabs":[)";
    for (std::size_t i = 0; i < tabs.size(); ++i) text += (i == 0 ? "" : ",") + tabs[i];
    folder.write("data/workspace.json", text + "]}}");
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // request that points to the coordinator goes first, then the coordinator, and the folder
  // holding its run directory last.
  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
};

// Builds three panes holding two documents: the first file paused, the second file live, and the
// first file again, live. That separates what belongs to a tab (caret, follow state) from what
// belongs to the document (path, watch), since two tabs of one document must come back with
// different states.
TEST_F(SessionRestoreTest, TabsSplitsCaretAndFollowStateSurviveARestart) {
  const std::string first = folder.write("first.log", "alpha line\nbeta line\ngamma line\n");
  const std::string second = folder.write("second.log", "one\ntwo\n");
  {
    auto frame = startMainWindow();
    openInFrame(*frame, first);
    // The ids of the first tab and its document are taken while it is the active one; the next
    // open makes the second file active.
    const std::uint32_t pausedView = frame->workspace()->activeView()->viewId;
    // The first tab stops following at the second line.
    IpcCommand at;
    // "alpha line" and its line break are 11 bytes, so offset 11 is the first byte of "beta line".
    // The restored caret is compared with the same number.
    at.offset = 11;
    test::peerOf<IFileOpening>(*frame).goToLine(pausedView, at);
    const std::uint32_t firstDocument = frame->workspace()->activeView()->documentId;
    openInFrame(*frame, second, IpcFlag::SplitRight);
    // A second tab of the first file, beside the second file, following the end.
    const std::uint32_t third = frame->workspace()->splitPane(frame->workspace()->activePaneId(), 0, 0.5);
    ASSERT_TRUE(frame->workspace()->addView(firstDocument, third).has_value());
    ASSERT_EQ(frame->workspace()->layout().paneIds().size(), 3u);
    frame->components().session_->saveWorkspace();
    ASSERT_TRUE(std::filesystem::exists(folder.path("data/workspace.json")));
  }

  auto restored = startMainWindow();
  Workspace& workspace = *restored->workspace();
  // The checks below go by position: index 0 is the paused first file, 1 the second file, 2 the
  // extra tab of the first. Exactly one tab per pane is asserted before that, so a tab restored
  // into the wrong pane stops the test here.
  const std::vector<std::uint32_t> panes = workspace.layout().paneIds();
  ASSERT_EQ(panes.size(), 3u);
  std::vector<const ViewState*> views;
  for (const std::uint32_t paneId : panes) {
    const LayoutNode* pane = workspace.layout().findPane(paneId);
    ASSERT_EQ(pane->pane().tabs.size(), 1u);
    views.push_back(workspace.findView(pane->pane().tabs.front()));
    ASSERT_NE(views.back(), nullptr);
  }
  // The saved path is absolute, so the expected one is made absolute as well before comparing.
  const std::u16string firstPath = utf8ToUtf16(std::filesystem::absolute(first).string());
  EXPECT_EQ(workspace.findEntryById(views[0]->documentId)->path(), firstPath);
  EXPECT_EQ(views[0]->paused, FollowState::Paused);
  EXPECT_EQ(views[0]->caret, 11u);
  EXPECT_EQ(workspace.findEntryById(views[1]->documentId)->path(),
            utf8ToUtf16(std::filesystem::absolute(second).string()));
  EXPECT_EQ(views[1]->paused, FollowState::Live);
  // Two tabs of one file are two views of one document.
  EXPECT_EQ(views[2]->documentId, views[0]->documentId);
  EXPECT_EQ(views[2]->paused, FollowState::Live);
  // The restored documents are live again.
  EXPECT_TRUE(test::peerOf<ISourceWatches>(*restored).watchKeyOf(views[0]->documentId).has_value());
  EXPECT_TRUE(test::peerOf<ISourceWatches>(*restored).watchKeyOf(views[1]->documentId).has_value());
  // The status counts tabs and not documents: three tabs on two files give 3.
  EXPECT_EQ(restored->components().status_->statusText(), u"Workspace restored: 3 tabs");
  EXPECT_FALSE(restored->components().status_->statusIsProblem());
}

// The file is removed between the two windows, so the saved session still names it. The loss has
// to show in two places: the status, which names a single missing tab together with its reason,
// and an entry in the problems list.
TEST_F(SessionRestoreTest, ATabWhoseFileIsGoneIsReportedAndTheRestOpens) {
  const std::string kept = folder.write("kept.log", "kept\n");
  const std::string lost = folder.write("lost.log", "lost\n");
  {
    auto frame = startMainWindow();
    openInFrame(*frame, kept);
    openInFrame(*frame, lost);
    frame->components().session_->saveWorkspace();
  }
  std::filesystem::remove(lost);
  auto restored = startMainWindow();
  EXPECT_EQ(restored->components().status_->statusText(),
            u"Workspace restored: 1 tab; not available: lost.log (the file is not there any more)");
  EXPECT_TRUE(restored->components().status_->statusIsProblem());
  // A problem about opening is found under the kind "open" and the absolute path, so the key can
  // be built here without looking through the list.
  const std::u16string key = problemKey(u"open", utf8ToUtf16(std::filesystem::absolute(lost).string()));
  ASSERT_TRUE(restored->components().problems_->problems().contains(key));
  EXPECT_EQ(restored->components().problems_->problems().find(key)->description,
            u"Not restored from the last session: the file is not there any more");
}

// The tab is saved while the path is still an ordinary log, and the FIFO takes the path
// afterwards. If the restore opened the FIFO for reading it would block until a writer came, so
// this test would hang rather than fail.
TEST_F(SessionRestoreTest, ATabWhosePathIsNowAFifoIsReportedAndNeverOpened) {
  const std::string kept = folder.write("kept.log", "kept\n");
  const std::string pipe = folder.write("pipe.log", "a log once\n");
  {
    auto frame = startMainWindow();
    openInFrame(*frame, kept);
    openInFrame(*frame, pipe);
    frame->components().session_->saveWorkspace();
  }
  // As an older version saved a FIFO's tab: opening it would wait for a writer at every start.
  std::filesystem::remove(pipe);
  // The regular file has to be removed first, as `mkfifo` fails when the path already exists.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto restored = startMainWindow();
  EXPECT_EQ(restored->components().status_->statusText(),
            u"Workspace restored: 1 tab; not available: pipe.log (not a regular file)");
  // One document, the kept file: the FIFO did not even get an empty document behind the reported
  // problem.
  EXPECT_EQ(restored->workspace()->fileDocumentIds().size(), 1u);
  const std::u16string key = problemKey(u"open", utf8ToUtf16(std::filesystem::absolute(pipe).string()));
  ASSERT_TRUE(restored->components().problems_->problems().contains(key));
  EXPECT_EQ(restored->components().problems_->problems().find(key)->description,
            u"Not restored from the last session: not a regular file");
}

// Two tabs of the right pane lie in a folder that answers slowly, and one of their files is
// deleted before the restart. The restore must finish without them, then put the late tab into the
// pane it was saved in and report the deleted one.
TEST_F(SessionRestoreTest, TabsOnASlowShareOpenInTheirPaneWhenTheShareAnswers) {
  ::mkdir(folder.path("share").c_str(), 0700);
  const std::string left = folder.write("left.log", "left\n");
  const std::string right = folder.write("right.log", "right\n");
  const std::string slow = folder.write("share/slow.log", "from the share\n");
  const std::string gone = folder.write("share/gone.log", "soon gone\n");
  {
    auto frame = startMainWindow();
    openInFrame(*frame, left);
    const std::uint32_t leftView = frame->workspace()->activeView()->viewId;
    // The split makes the right pane active, so the two share files opened next become tabs beside
    // right.log.
    openInFrame(*frame, right, IpcFlag::SplitRight);
    openInFrame(*frame, slow);
    openInFrame(*frame, gone);
    // The saved active pane is the left one, so that a late tab landing in the active pane would show.
    frame->workspace()->activateDocument(leftView);
    frame->components().session_->saveWorkspace();
  }
  std::filesystem::remove(gone);
  // The delay starts after the first window is gone, so opening and saving the tabs was not slowed
  // down; it applies to paths under the share folder.
  setSlowIoSimulation(folder.wide("share"), 600);
  auto restored = startMainWindow();
  Workspace& workspace = *restored->workspace();
  // The share's tabs are neither counted nor reported while they wait.
  EXPECT_EQ(restored->components().status_->statusText(), u"Workspace restored: 2 tabs");
  // Both share tabs count as waiting, the deleted file too: that it is gone is not known until the
  // share answers.
  EXPECT_EQ(restored->components().session_->pendingRestoreProbes(), 2u);
  EXPECT_EQ(workspace.fileDocumentIds().size(), 2u);
  // The result is kept in a variable instead of being asserted at once. A failing ASSERT would
  // leave the test before the delay is switched off, and later tests in the same process would run
  // with it.
  const bool answered =
      test::waitForQtCondition([&] { return restored->components().session_->pendingRestoreProbes() == 0; });
  setSlowIoSimulation(u"", 0);
  ASSERT_TRUE(answered);

  // Finds the pane that shows a file by going from path to document and then through the tabs of
  // each pane. It returns 0 both when the file has no document and when no tab shows it.
  const auto paneOfFile = [&](const std::string& path) -> std::uint32_t {
    const auto document = workspace.findOpenDocument(utf8ToUtf16(std::filesystem::absolute(path).string()));
    if (!document) return 0;
    for (const std::uint32_t paneId : workspace.layout().paneIds())
      for (const std::uint32_t viewId : workspace.layout().findPane(paneId)->pane().tabs)
        if (workspace.findView(viewId)->documentId == *document) return paneId;
    return 0;
  };
  // Checked first, because two files without a pane would both give 0 and the comparison in the
  // next check would pass.
  ASSERT_NE(paneOfFile(slow), 0u);
  EXPECT_EQ(paneOfFile(slow), paneOfFile(right));
  EXPECT_NE(paneOfFile(slow), paneOfFile(left));
  EXPECT_EQ(paneOfFile(gone), 0u);
  const std::u16string goneKey = problemKey(u"open", utf8ToUtf16(std::filesystem::absolute(gone).string()));
  ASSERT_TRUE(restored->components().problems_->problems().contains(goneKey));
  EXPECT_EQ(restored->components().problems_->problems().find(goneKey)->description,
            u"Not restored from the last session: the file is not there any more");
  // The workspace with the late tab is saved soon.
  EXPECT_TRUE(restored->components().session_->workspaceSaveScheduled());
}

// A compressed log and an archive entry open again through their archives after a restart, landing
// later like tabs on a slow share; an entry whose archive is gone is reported as not restored.
TEST_F(SessionRestoreTest, CompressedLogsAndArchiveEntriesOpenAgainOrAreReported) {
  // Four tabs, one for each way back: a plain file that opens directly, a compressed log, an entry
  // of an archive that stays, and an entry of an archive that is deleted between the windows.
  const std::string plain = folder.write("plain.log", "plain\n");
  const std::string gzip = folder.path("old.log.gz");
  test::writeCompressed(gzip, test::Filter::Gzip, "from the gzip\n");
  const std::string bundle = folder.path("bundle.zip");
  test::writeArchive(bundle, test::Format::Zip, test::Filter::None, {{"inner.log", "from the zip\n"}});
  const std::string lost = folder.path("lost.zip");
  test::writeArchive(lost, test::Format::Zip, test::Filter::None, {{"gone.log", "soon gone\n"}});
  const std::u16string gzipPath = utf8ToUtf16(gzip);
  const std::u16string entryPath = utf8ToUtf16(bundle + "::inner.log");
  const std::u16string lostPath = utf8ToUtf16(lost + "::gone.log");
  // An entry is addressed as the archive's path, "::" and the entry's name. Opening one runs in
  // the background, so this waits until the workspace has a session for the path and returns false
  // if none appears in time.
  const auto opened = [](CMainFrame& frame, const std::u16string& path) {
    return test::waitForQtCondition([&] { return frame.workspace()->sessionByPath(path) != nullptr; });
  };
  {
    auto frame = startMainWindow();
    openInFrame(*frame, plain);
    openInFrame(*frame, gzip);
    ASSERT_TRUE(opened(*frame, gzipPath)) << toUtf8(frame->components().status_->statusText());
    // Each entry is waited for before the next step, so that its tab exists when the session is
    // saved. Without that a slow open could leave a tab out and the second window would have
    // nothing to bring back.
    for (const std::u16string& entry : {entryPath, lostPath}) {
      openInFrame(*frame, toUtf8(entry));
      ASSERT_TRUE(opened(*frame, entry)) << toUtf8(frame->components().status_->statusText());
    }
    frame->components().session_->saveWorkspace();
  }
  std::filesystem::remove(lost);
  auto restored = startMainWindow();
  EXPECT_TRUE(opened(*restored, gzipPath)) << toUtf8(restored->components().status_->statusText());
  EXPECT_TRUE(opened(*restored, entryPath)) << toUtf8(restored->components().status_->statusText());
  // The plain log, the compressed log and the entry of the remaining archive. The count is right
  // only after both waits above, since two of the three arrive late.
  EXPECT_EQ(restored->workspace()->fileDocumentIds().size(), 3u);
  const std::u16string key = problemKey(u"open", lostPath);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return restored->components().problems_->problems().contains(key); }));
  EXPECT_TRUE(restored->components().problems_->problems().find(key)->description.starts_with(
      u"Not restored from the last session: "))
      << toUtf8(restored->components().problems_->problems().find(key)->description);
  EXPECT_EQ(restored->workspace()->sessionByPath(lostPath), nullptr);
}

// A compressed tab a safety limit stopped is not decoded again at the next start: it is named under
// "Not restored" with the limit, unless its archive was replaced since; one whose archive can no longer
// be read at all is not restored either, and says why.
TEST_F(SessionRestoreTest, ACompressedTabThatCannotBeReadToItsEndIsNotDecodedAgainAndSaysWhy) {
  // One readable line followed by 4 x 1,048,576 = 4,194,304 NUL bytes. Such a run compresses to
  // very little, and reading it ends with `SafetyLimit`. The readable start still gives the
  // document a session, so there is a tab to save.
  const std::string bombText = "2026-01-02 10:00:00 INFO the bomb starts\n" + std::string(4u << 20, '\0');
  const std::string bomb = folder.path("bomb.log.xz");
  test::writeCompressed(bomb, test::Filter::Xz, bombText);
  const std::string zip = folder.path("bomb.zip");
  test::writeArchive(zip, test::Format::Zip, test::Filter::None, {{"app.log", bombText}});
  const std::string defused = folder.path("defused.log.gz");
  test::writeCompressed(defused, test::Filter::Gzip, bombText);
  const std::string cut = folder.path("cut.log.gz");
  // This one is an ordinary log that opens normally in the first window. It is damaged afterwards,
  // so its tab fails for another reason than the stopped ones.
  test::writeCompressed(cut, test::Filter::Gzip, test::numberedLines(200'000));
  const std::u16string bombPath = utf8ToUtf16(bomb);
  const std::u16string zipPath = utf8ToUtf16(zip) + u"::app.log";
  const std::u16string defusedPath = utf8ToUtf16(defused);
  const std::u16string cutPath = utf8ToUtf16(cut);
  // The jobs that opened a tab of `path`: the list keeps those of earlier runs.
  const auto openJobsOf = [](CMainFrame& frame, const std::u16string& path) {
    // Counts jobs by the path in their scope. Because earlier runs stay in the list, one number
    // says nothing alone: the test compares the count after the restart with the one taken before
    // it.
    std::size_t count = 0;
    for (const Job& job : frame.jobList().jobs()) count += job.scope.path == path ? 1 : 0;
    return count;
  };
  std::map<std::u16string, std::size_t> openJobsBefore;
  {
    auto frame = startMainWindow();
    for (const std::u16string& path : {bombPath, zipPath, defusedPath, cutPath})
      openInFrame(*frame, toUtf8(path));
    // The three tabs with the long NUL run must have reached the limit before the save, as the
    // stop is part of what is saved. For the fourth tab it is enough that it is open.
    ASSERT_TRUE(test::waitForQtCondition([&] {
      for (const std::u16string& path : {bombPath, zipPath, defusedPath}) {
        const DocumentSession* session = frame->workspace()->sessionByPath(path);
        if (session == nullptr || session->readStopped() != ArchiveFailure::SafetyLimit) return false;
      }
      return frame->workspace()->sessionByPath(cutPath) != nullptr;
    })) << toUtf8(frame->components().status_->statusText());
    frame->components().session_->saveWorkspace();
    for (const std::u16string& path : {bombPath, zipPath}) openJobsBefore[path] = openJobsOf(*frame, path);
  }
  // Shows that the stop was written to the session file. The second window depends on it to refuse
  // those tabs without decoding them.
  EXPECT_NE(fileTextOf(folder.path("data/workspace.json")).find("\"stoppedByLimit\":true"),
            std::string::npos);
  // Its gzip header followed by a block of a kind deflate does not have: nothing of it can be read.
  test::writeFile(cut, test::readFile(cut).substr(0, 10) + std::string(64, '\xff'));
  // Another file under the stopped tab's name is read again.
  const std::string fresh = folder.path("fresh.tmp");
  test::writeCompressed(fresh, test::Filter::Gzip, "2026-01-02 10:00:00 INFO an ordinary log\n");
  // The ordinary log is written under another name and then renamed over the old one, so the saved
  // path leads to a different file. The saved stop belongs to the file that was there before and
  // must not keep this one from opening.
  std::filesystem::rename(fresh, defused);

  auto restored = startMainWindow();
  // Returns the description of a problem, or an empty string when there is none, so the same
  // lambda serves for waiting until a problem appears and for comparing its text.
  const auto problem = [&](std::u16string_view kind, const std::u16string& path) {
    const Problem* found = restored->components().problems_->problems().find(problemKey(kind, path));
    return found != nullptr ? found->description : std::u16string();
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return !problem(u"open", cutPath).empty(); }));
  EXPECT_EQ(problem(u"open", cutPath),
            u"Not restored from the last session: the archive is damaged or truncated");
  EXPECT_EQ(restored->workspace()->sessionByPath(cutPath), nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return restored->workspace()->sessionByPath(defusedPath) != nullptr;
  })) << toUtf8(restored->components().status_->statusText());
  for (const std::u16string& path : {bombPath, zipPath}) {
    SCOPED_TRACE(toUtf8(path));
    EXPECT_EQ(problem(u"open", path),
              u"Not restored from the last session: a safety limit stopped reading it (entries, size, "
              u"expansion ratio or decoder memory)");
    EXPECT_EQ(restored->workspace()->sessionByPath(path), nullptr);
    // Nothing of it was decoded: no job opened it again.
    EXPECT_EQ(openJobsOf(*restored, path), openJobsBefore[path]);
  }
  // Four tabs were saved: the replaced log came back, and the damaged one and the two stopped ones
  // did not. With several missing tabs the status gives their number and points to Problems
  // instead of naming each with its reason.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return restored->components().status_->statusText() ==
           u"Workspace restored: 1 tab; 3 not available (see Problems)";
  })) << toUtf8(restored->components().status_->statusText());
}

// The text breaks off inside an array, so it cannot be parsed. It does name a schema version
// higher than the 1 used elsewhere in these tests, yet it must be handled as broken and not as the
// work of a newer version.
TEST_F(SessionRestoreTest, ABrokenWorkspaceFileIsKeptAsideReportedAndReplacedLater) {
  const std::string broken = "{\"schemaVersion\": 2, \"layout\": [";
  folder.write("data/workspace.json", broken);
  auto frame = startMainWindow();
  // The file was moved and not copied: the same bytes are under the .bad name and workspace.json
  // is gone, which leaves the name free for the next save.
  EXPECT_EQ(fileTextOf(folder.path("data/workspace.json.bad")), broken);
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/workspace.json")));
  ASSERT_TRUE(frame->components().problems_->problems().contains(u"workspace|bad"));
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The previous workspace could not be read - Varnek started with an empty one (see Problems)");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
  // The next save starts afresh.
  EXPECT_TRUE(frame->components().session_->workspaceFileWritable());
  openInFrame(*frame, folder.write("fresh.log", "fresh\n"));
  frame->components().session_->saveWorkspace();
  EXPECT_TRUE(std::filesystem::exists(folder.path("data/workspace.json")));
  // The save above wrote a new workspace.json and left the kept copy as it was.
  EXPECT_EQ(fileTextOf(folder.path("data/workspace.json.bad")), broken);
}

// Unlike a broken file, this one is valid JSON with a version that is too high. It stays under its
// own name, so the protection has to come from not saving at all during this session.
TEST_F(SessionRestoreTest, AWorkspaceFromANewerVersionIsNeverOverwritten) {
  const std::string newer = "{\"schemaVersion\": 99}";
  folder.write("data/workspace.json", newer);
  auto frame = startMainWindow();
  ASSERT_TRUE(frame->components().problems_->problems().contains(u"workspace|newer"));
  EXPECT_EQ(frame->components().status_->statusText(),
            u"The previous workspace was saved by a newer Varnek - it is left as it is");
  EXPECT_FALSE(frame->components().session_->workspaceFileWritable());
  openInFrame(*frame, folder.write("any.log", "any\n"));
  frame->components().session_->saveWorkspace();
  // The window is destroyed before the file is compared, so a save made while it closes would be
  // noticed as well as the explicit one above.
  frame.reset();
  EXPECT_EQ(fileTextOf(folder.path("data/workspace.json")), newer);
}

// The tab is closed before the save, so a session file is written but holds no tab. The restore
// then has nothing to count, and the status stays empty instead of announcing zero tabs.
TEST_F(SessionRestoreTest, AnEmptySnapshotRestoresNothingAndSaysNothing) {
  {
    auto frame = startMainWindow();
    openInFrame(*frame, folder.write("closed.log", "x\n"));
    frame->closeView(frame->workspace()->activeView()->viewId);
    frame->components().session_->saveWorkspace();
  }
  auto restored = startMainWindow();
  EXPECT_EQ(restored->workspace()->activeView(), nullptr);
  EXPECT_TRUE(restored->components().status_->statusText().empty());
}

// The changed file is in a background tab. Its time is looked up when the tab is shown and not
// during the restore, so the test checks the waiting state first and the final position after
// activating the tab.
TEST_F(SessionRestoreTest, APausedTabWhoseFileChangedGoesToItsSavedTimeWhenItBecomesActive) {
  const std::int64_t base = test::ticksOf(2026, 10, 6, 4, 49, 0);
  // The saved time is base + 100'000'000. The second record is 20'000'000 away from it and the
  // third 11'064'000, so the third is the nearest although it is later than the saved time.
  const std::string times = folder.write(
      "times.log", test::timedLog({base, base + 80'000'000, base + 111'064'000, base + 300'000'000}));
  const std::string other = folder.write("other.log", "other\n");
  // Saved when the file was longer: the saved bytes no longer mean the same place, the time still does.
  writeWorkspace({pausedFileTab(times, 100'000, base + 100'000'000), liveFileTab(other)}, 1);

  auto frame = startMainWindow();
  Workspace& workspace = *frame->workspace();
  // The tab counts as restored and as changed already now, before its position was looked up, and
  // a changed file is not a problem.
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Workspace restored: 2 tabs; 1 changed since - shown at the nearest time");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
  const auto timesDocument = workspace.findOpenDocument(utf8ToUtf16(times));
  ASSERT_TRUE(timesDocument.has_value());
  const std::vector<std::uint32_t> views = workspace.viewsOfDocument(*timesDocument);
  ASSERT_EQ(views.size(), 1u);
  const std::uint32_t moved = views.front();
  // The tab waits, at the start of its file, until it is shown.
  EXPECT_EQ(frame->components().session_->pendingTimePositions().count(moved), 1u);
  EXPECT_EQ(workspace.findView(moved)->caret, 0u);

  // Activating the tab takes it off the waiting list at once, while the caret moves later, so the
  // list is checked directly and the caret is waited for.
  frame->onViewActivated(moved);
  EXPECT_TRUE(frame->components().session_->pendingTimePositions().empty());
  // The lines of the timed log are equally long, so the third record starts after two line
  // lengths.
  const std::uint64_t nearest = 2 * test::timedLine(base, 0).size();
  EXPECT_TRUE(test::waitForQtCondition([&] { return workspace.findView(moved)->caret == nearest; }))
      << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(workspace.findView(moved)->paused, FollowState::Paused);
}

// The same lookup by time, but with a session the window saved itself: first that the paused tab's
// record time is written, then that this time leads to the same record at another offset after the
// file was rewritten.
TEST_F(SessionRestoreTest, APausedTabSavesItsRecordsTimeAndFindsItAgainInTheRewrittenFile) {
  const std::int64_t base = test::ticksOf(2026, 10, 6, 4, 49, 0);
  // The value has no digits finer than a millisecond. A finer one would be lost when the line is
  // written, and the time read back from the log would not equal `kept` in the check of the saved
  // text.
  const std::int64_t kept = base + 111'060'000;  // the log writes milliseconds
  const std::string path =
      folder.write("times.log", test::timedLog({base, base + 80'000'000, kept, base + 300'000'000}));
  const std::uint64_t lineBytes = test::timedLine(base, 0).size();
  {
    auto frame = startMainWindow();
    openInFrame(*frame, path);
    IpcCommand at;
    at.offset = 2 * lineBytes;  // the third record, paused there
    test::peerOf<IFileOpening>(*frame).goToLine(frame->workspace()->activeView()->viewId, at);
    frame->components().session_->saveWorkspace();
    EXPECT_NE(fileTextOf(folder.path("data/workspace.json"))
                  .find(R"("timeKind":"instant","time":)" + std::to_string(kept)),
              std::string::npos);
  }
  // Rewritten without its first record: the saved bytes now lie past the record the tab showed.
  folder.write("times.log", test::timedLog({base + 80'000'000, kept, base + 300'000'000}));
  auto restored = startMainWindow();
  EXPECT_EQ(restored->components().status_->statusText(),
            u"Workspace restored: 1 tab; 1 changed since - shown at the nearest time");
  // With the first record gone, `kept` is the second line and starts after one line length; the
  // saved offset of two lengths would show the record after it. No activation is needed here,
  // because the only tab is the active one.
  EXPECT_TRUE(test::waitForQtCondition([&] { return restored->activeView()->caret == lineBytes; }))
      << toUtf8(restored->components().status_->statusText());
}

// The saved size equals the real one, so the saved caret holds. The saved time is that of the
// first record: had the time been used, the caret would be at 0 instead of at the end of the file.
TEST_F(SessionRestoreTest, APausedTabWhoseFileIsUnchangedKeepsItsPositionAndIsNotMoved) {
  const std::int64_t base = test::ticksOf(2026, 10, 6, 4, 49, 0);
  const std::string log = test::timedLog({base, base + 80'000'000});
  const std::string times = folder.write("times.log", log);
  writeWorkspace({pausedFileTab(times, log.size(), base)}, 0);
  auto frame = startMainWindow();
  EXPECT_EQ(frame->components().status_->statusText(), u"Workspace restored: 1 tab");
  EXPECT_TRUE(frame->components().session_->pendingTimePositions().empty());
  EXPECT_EQ(frame->activeView()->caret, log.size());
}

// A paused tab saved with its top inside a line (as opening a search hit once left it) opens with the
// page starting at that line's start.
TEST_F(SessionRestoreTest, APausedTabSavedWithItsTopInsideALineStartsAtTheLinesStart) {
  // "second" starts at byte 11 and "is long" at byte 23. With both top and caret saved as 23, the
  // top moves back to 11, while the caret stays at 23, since a caret may stand inside a line.
  const std::string text = "first line\nsecond line is long\nthird line\n";
  const std::string path = folder.write("inside.log", text);
  const std::uint64_t inside = text.find("is long");
  // Written out here because `pausedFileTab` saves no top. The size matches the file, so the saved
  // offsets apply and no lookup by time takes their place.
  writeWorkspace({R"({"kind":"file","caption":"inside.log","view":{"path":")" + path +
                  R"(","paused":true,"size":)" + std::to_string(text.size()) + R"(,"caret":)" +
                  std::to_string(inside) + R"(,"top":)" + std::to_string(inside) + "}}"},
                 0);
  auto frame = startMainWindow();
  ASSERT_NE(frame->activeView(), nullptr);
  EXPECT_EQ(frame->activeView()->top, text.find("second"));
  EXPECT_EQ(frame->activeView()->caret, inside);
}

// Catches the window between start-up and restore, when the restore is due but has not run.
// Requests that arrive then must be held, because opening them at once would put their tabs ahead
// of the saved ones.
TEST_F(SessionRestoreTest, RequestsOfOtherProcessesWaitForTheRestoreAndRunAfterItInOrder) {
  const std::string saved = folder.write("saved.log", "saved\n");
  const std::string first = folder.write("first.log", "first\n");
  const std::string second = folder.write("second.log", "second\n");
  writeWorkspace({liveFileTab(saved)}, 0);
  // The requests are queued before a window exists, in the order in which their tabs are expected
  // later.
  for (const std::string& path : {first, second}) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(path));
    ASSERT_TRUE(coordinator->enqueue(open));
  }
  // The window is built here and not by `startMainWindow`, which would return with the restore
  // already done.
  auto frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  // The start-up continuation alone: the restore is due but its timer has not run.
  QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
  ASSERT_TRUE(frame->components().session_->sessionRestorePending());
  // Takes both requests from the queue. They end up in the held list, and the check for no
  // documents shows that neither was opened early.
  frame->OnIpcRequests();
  EXPECT_EQ(frame->components().session_->heldRequests().size(), 2u);
  EXPECT_TRUE(frame->workspace()->fileDocumentIds().empty());
  // This wait runs the event loop, so the restore happens first and the held requests follow. The
  // emptied list proves they were handed on, and the tab order below proves in which sequence.
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->components().session_->sessionRestoreAttempted(); }));
  EXPECT_TRUE(frame->components().session_->heldRequests().empty());

  Workspace& workspace = *frame->workspace();
  const std::vector<std::uint32_t> panes = workspace.layout().paneIds();
  ASSERT_EQ(panes.size(), 1u);
  std::vector<std::u16string> order;
  for (const std::uint32_t viewId : workspace.layout().findPane(panes.front())->pane().tabs)
    order.push_back(workspace.findEntryById(workspace.findView(viewId)->documentId)->path());
  const std::vector<std::u16string> expected = {utf8ToUtf16(saved), utf8ToUtf16(first), utf8ToUtf16(second)};
  EXPECT_EQ(order, expected);
  // The last request, not the restored tab, is what the user sees.
  EXPECT_EQ(workspace.findEntryById(frame->activeView()->documentId)->path(), utf8ToUtf16(second));
}

// The selected event is remembered by its record id and looked up again in the second window. Row
// numbers are not compared between the windows, since each session numbers its rows itself.
TEST_F(SessionRestoreTest, APausedEventTabComesBackWithItsSelectedEvent) {
  std::uint64_t recordId = 0;
  {
    auto frame = startMainWindow();
    IpcCommand open;
    open.kind = IpcKind::OpenEventLog;
    EventLogSource source;
    // A generated channel with 50 events of history and a rate of 0, so the row count settles at
    // 50 and index 12 keeps meaning the same event while the test works.
    source.channel = u"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";
    open.eventSource = eventLogSourceUri(source);
    frame->openEventLog(open);
    const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
    EventLogSession* session = frame->workspace()->findEntry(frame->workspace()->activeView()->documentId);
    ASSERT_TRUE(test::waitForQtCondition([&] { return session->rows()->count() == 50; }));
    // `row` takes an index counted from the first row held, while `goToRow` takes a sequence
    // number, so the same event is 12 here and `firstSequence() + 12` there.
    recordId = session->rows()->row(12).recordId;
    ASSERT_TRUE(
        frame->workspaceView()->findEventView(viewId)->goToRow(session->rows()->firstSequence() + 12));
    frame->components().session_->saveWorkspace();
  }
  auto frame = startMainWindow();
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr) << "the event tab is restored";
  EXPECT_EQ(view->paused, FollowState::Paused);
  const std::uint32_t viewId = view->viewId;
  // The rows load after the restore, so the selection is read again on each try. The view is
  // looked up by its id each time instead of keeping the pointer across the event loop.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const ViewState* restored = frame->workspace()->findView(viewId);
    const EventRowsShared& rows = *session->rows();
    // `selectedRow` is signed and may lie outside the rows held at the moment. It is checked
    // against both ends before the subtraction, which is unsigned and would otherwise wrap to a
    // huge index. With a first sequence of 1, for example, selected row 13 is index 12.
    if (restored->selectedRow < static_cast<std::int64_t>(rows.firstSequence()) ||
        restored->selectedRow >= static_cast<std::int64_t>(rows.nextSequence()))
      return false;
    return rows.row(static_cast<std::uint64_t>(restored->selectedRow) - rows.firstSequence()).recordId ==
           recordId;
  }));
}

// A /proc counter every Linux system has.
MetricDefinition restoredProcessorTime() {
  MetricDefinition metric;
  metric.object = u"Processor";
  metric.counter = u"% Processor Time";
  metric.instance = u"_Total";
  metric.name = u"CPU";
  metric.unit = MetricUnit::Percent;
  // The key is derived from the fields above, so it is set after them. Code that changes one of
  // them later has to compute the key again, as the stream limit test does for each instance.
  metric.key = instanceIdentity(metric);
  return metric;
}

// With every metric stream taken, a saved Metrics View cannot collect: the restore names that reason.
TEST_F(SessionRestoreTest, AMetricsTabBeyondTheStreamLimitIsReportedAsTooManyMetrics) {
  const MetricDefinition cpu = restoredProcessorTime();
  ASSERT_NO_FATAL_FAILURE(saveMetricsTab(cpu, [](MetricsViewState&) {}));
  // The window is created by hand because the streams have to be taken after the service exists
  // but before the restore asks for its own. The check for a restore not yet attempted guards that
  // order.
  auto frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  ASSERT_NE(frame->workspace(), nullptr);
  ASSERT_FALSE(frame->components().session_->sessionRestoreAttempted());
  MetricService& service = frame->workspace()->metricService();
  // Adds consumers with full lists until their metrics reach the limit. If a list held 4 metrics
  // and the limit were 12, consumers 0, 1 and 2 would take instances 0 to 11, and the loop would
  // stop at 3 x 4 = 12.
  for (std::size_t consumer = 0; consumer * kMaxMetricsPerList < MetricService::kMaxSeries; ++consumer) {
    std::vector<MetricDefinition> metrics;
    for (std::size_t i = 0; i < kMaxMetricsPerList; ++i) {
      MetricDefinition metric = cpu;
      // Each metric gets a number of its own as instance, and with it a key of its own. Equal keys
      // would name the same series and leave streams free for the restored tab.
      metric.instance = format(u"{}", consumer * kMaxMetricsPerList + i);
      metric.key = instanceIdentity(metric);
      metrics.push_back(std::move(metric));
    }
    ASSERT_TRUE(service.addConsumer(u"filler", metrics, 1000).hasValue());
  }
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->components().session_->sessionRestoreAttempted(); }));
  // Only the reason is searched for, so the test does not depend on how the tab itself is named in
  // the status.
  EXPECT_NE(frame->components().status_->statusText().find(u"(too many metrics are collected)"),
            std::u16string::npos)
      << toUtf8(frame->components().status_->statusText());
}

// Follows a Metrics View from the saved state to the pixels: the document has the same metric, the
// view has the saved span and selection, and the chart then receives samples and draws them.
TEST_F(SessionRestoreTest, AMetricsTabIsRestoredWithItsChartStateAndPainted) {
  const MetricDefinition cpu = restoredProcessorTime();
  ASSERT_NO_FATAL_FAILURE(saveMetricsTab(cpu, [](MetricsViewState& state) {
    state.span = 600'000'000;
    state.selected = 0;
  }));

  auto frame = startMainWindow();
  // The window must be shown, as the chart is checked for being visible and is painted further
  // down.
  frame->show();
  Workspace& workspace = *frame->workspace();
  const ViewState* view = workspace.activeView();
  ASSERT_NE(view, nullptr);
  const MetricsDocument* document = workspace.documentById(view->documentId);
  ASSERT_NE(document, nullptr) << "the restored tab is a metrics tab";
  ASSERT_EQ(document->metrics().size(), 1u);
  EXPECT_EQ(document->metrics().front().key, cpu.key);
  EXPECT_EQ(view->metrics.span, 600'000'000);
  // Index 0 is a real selection. Comparing with an optional that holds 0 tells it from no
  // selection at all.
  EXPECT_EQ(view->metrics.selected, std::optional<std::uint64_t>(0));

  CMetricsView* chart = frame->workspaceView()->metricsViewOf(workspace.activePaneId());
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->viewId(), view->viewId);
  EXPECT_TRUE(chart->isVisible());
  // New samples reach the chart through the frame's metrics message.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // A line needs two points, so the wait asks for at least two samples, and for a lane, before
    // the picture is taken.
    const auto series = workspace.metricService().series(cpu.key);
    return series && series->sampleCount >= 2 && !chart->lanes().empty();
  }));
  const QImage image = chart->viewport()->grab().toImage();
  EXPECT_EQ(chart->lanes().size(), 1u);
  EXPECT_EQ(chart->headerButtons().size(), 7u);
  EXPECT_GT(chart->plotRect().width(), 0);
  // The plot is drawn over the background: the lane's grid and series leave more than one colour.
  const QRect plot = chart->plotRect().toRect();
  bool varied = false;
  // The reference pixel lies one pixel inside the lower left corner of the plot. The loop walks
  // down the middle column and stops at the first pixel of another colour; a plot painted in one
  // flat colour would leave `varied` false.
  const QColor corner = image.pixelColor(plot.left() + 1, plot.bottom() - 1);
  for (int y = plot.top(); y < plot.bottom() && !varied; ++y)
    varied = image.pixelColor(plot.center().x(), y) != corner;
  EXPECT_TRUE(varied);
}

// Between the sessions a tab's file became something that cannot be read: the tab says which, the
// other tab opens, and nothing is opened in its place.
TEST_F(SessionRestoreTest, ATabWhoseFileCannotBeReadNowSaysWhyAndTheRestOpens) {
  // One way of making a file unreadable: a name for traces and file names, the change made to the
  // saved path, and the reason expected word for word in both the status and the problem.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    std::u16string reason;
  };
  std::vector<Case> cases = {
      {"folder",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       u"a folder, not a file"},
      {"loop",
       [](const std::string& path) {
         // The link points to itself, so following it cannot end and the system refuses the open
         // with its own message, which is part of the expected reason.
         std::filesystem::remove(path);
         std::filesystem::create_symlink(path, path);
       },
       u"the file cannot be opened: Too many levels of symbolic links"},
  };
  // Permissions do not stop root.
  if (::geteuid() != 0)
    cases.push_back({"no access", [](const std::string& path) { ::chmod(path.c_str(), 0); },
                     u"the file cannot be opened: Permission denied"});
  // The cases share the fixture's folder, so each has files named after it. The window of one
  // round is destroyed at the end of the loop body, before the next round writes its
  // workspace.json.
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    const std::string kept = folder.write(std::string(one.name) + "-kept.log", "kept\n");
    const std::string changed = folder.write(std::string(one.name) + ".log", "changed\n");
    // The tab that will fail is also the saved active one, so the restore has to cope with losing
    // the tab it should show.
    writeWorkspace({liveFileTab(kept), liveFileTab(changed)}, 1);
    one.change(changed);
    auto restored = startMainWindow();
    EXPECT_EQ(restored->components().status_->statusText(),
              u"Workspace restored: 1 tab; not available: other (" + one.reason + u")");
    EXPECT_EQ(restored->workspace()->fileDocumentIds().size(), 1u);
    const std::u16string key = problemKey(u"open", utf8ToUtf16(changed));
    ASSERT_TRUE(restored->components().problems_->problems().contains(key));
    EXPECT_EQ(restored->components().problems_->problems().find(key)->description,
              u"Not restored from the last session: " + one.reason);
  }
}

// The archive is still there but no longer holds the saved entry, or was cut short: the tab
// says so and the archive's other entry comes back.
TEST_F(SessionRestoreTest, AnArchiveEntryThatIsGoneOrDamagedIsReportedAndTheOtherEntryOpens) {
  const std::string bundle = folder.path("bundle.zip");
  test::writeArchive(bundle, test::Format::Zip, test::Filter::None,
                     {{"kept.log", "kept\n"}, {"gone.log", "soon gone\n"}});
  const std::string broken = folder.path("broken.zip");
  test::writeArchive(broken, test::Format::Zip, test::Filter::None, {{"inner.log", "inner\n"}});
  const std::u16string keptPath = utf8ToUtf16(bundle + "::kept.log");
  const std::u16string gonePath = utf8ToUtf16(bundle + "::gone.log");
  const std::u16string brokenPath = utf8ToUtf16(broken + "::inner.log");
  const auto opened = [](CMainFrame& frame, const std::u16string& path) {
    return test::waitForQtCondition([&] { return frame.workspace()->sessionByPath(path) != nullptr; });
  };
  {
    auto frame = startMainWindow();
    for (const std::u16string& entry : {keptPath, gonePath, brokenPath}) {
      openInFrame(*frame, toUtf8(entry));
      ASSERT_TRUE(opened(*frame, entry)) << toUtf8(frame->components().status_->statusText());
    }
    frame->components().session_->saveWorkspace();
  }
  test::writeArchive(bundle, test::Format::Zip, test::Filter::None, {{"kept.log", "kept\n"}});
  // A zip archive keeps its directory at the end, so cutting the file in half takes the directory
  // away and leaves the archive there but unreadable.
  std::filesystem::resize_file(broken, std::filesystem::file_size(broken) / 2);
  auto restored = startMainWindow();
  EXPECT_TRUE(opened(*restored, keptPath)) << toUtf8(restored->components().status_->statusText());
  // The two failures must stay distinct: an archive that reads well but lacks the entry, and one
  // that cannot be read. The expected text comes from `archiveErrorText`, so it follows any change
  // of wording.
  const std::vector<std::pair<std::u16string, ArchiveFailure>> lost = {{gonePath, ArchiveFailure::NotThere},
                                                                       {brokenPath, ArchiveFailure::Damaged}};
  for (const auto& [path, failure] : lost) {
    const std::u16string key = problemKey(u"open", path);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      return restored->components().problems_->problems().contains(key);
    })) << toUtf8(path);
    EXPECT_EQ(restored->components().problems_->problems().find(key)->description,
              u"Not restored from the last session: " + archiveErrorText(failure));
    EXPECT_EQ(restored->workspace()->sessionByPath(path), nullptr);
  }
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return restored->components().status_->statusText() ==
           u"Workspace restored: 1 tab; 2 not available (see Problems)";
  })) << toUtf8(restored->components().status_->statusText());
}

// A save while a restored tab still waits for its share (the window closed at once, the periodic save)
// keeps that tab in workspace.json: the next start tries it again.
TEST_F(SessionRestoreTest, ASaveWhileARestoredTabWaitsForItsShareKeepsThatTab) {
  ::mkdir(folder.path("share").c_str(), 0700);
  const std::string local = folder.write("local.log", "local\n");
  const std::string slow = folder.write("share/slow.log", "from the share\n");
  // The local tab is the active one, so the share's tab waits in the background and the window is
  // usable when the save happens.
  writeWorkspace({liveFileTab(local), liveFileTab(slow)}, 0);
  setSlowIoSimulation(folder.wide("share"), 600);
  auto restored = startMainWindow();
  // The test means something only while the tab is still waiting; had it landed already, the save
  // would contain it in any case.
  ASSERT_EQ(restored->components().session_->pendingRestoreProbes(), 1u);
  restored->components().session_->saveWorkspace();
  // The file is read before the wait below, so a later save, made after the tab landed, cannot
  // stand in for the one tested here.
  const std::string saved = fileTextOf(folder.path("data/workspace.json"));
  // EXPECT and not ASSERT, so that a timeout still reaches the next statement and the delay is
  // switched off for the tests that follow.
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return restored->components().session_->pendingRestoreProbes() == 0; }));
  setSlowIoSimulation(u"", 0);
  // In its place: after the local tab, as it was saved.
  EXPECT_NE(saved.find("share/slow.log"), std::string::npos) << saved;
  // This compares positions in the text. A missing share path would count as the largest position
  // and pass here, which is why its presence is checked separately before.
  EXPECT_LT(saved.find("local.log"), saved.find("share/slow.log")) << saved;
}

// Linux allows any character but "/" and NUL in a name: a tab of a log whose name holds a line break
// or a tab comes back, and the other tabs with it.
TEST_F(SessionRestoreTest, ATabOfAFileWithAControlCharacterInItsNameComesBack) {
  const std::string plain = folder.write("plain.log", "plain\n");
  // JSON does not allow a raw line break or tab inside a string, so the name has to be escaped
  // when saved. If it were not, the whole file would be unreadable and every tab lost with it,
  // hence the check below that no .bad file appeared.
  const std::string odd = folder.write("two\nlines\t.log", "odd name\n");
  {
    auto frame = startMainWindow();
    openInFrame(*frame, plain);
    openInFrame(*frame, odd);
    ASSERT_EQ(frame->workspace()->fileDocumentIds().size(), 2u)
        << toUtf8(frame->components().status_->statusText());
    frame->components().session_->saveWorkspace();
  }
  auto restored = startMainWindow();
  EXPECT_EQ(restored->components().status_->statusText(), u"Workspace restored: 2 tabs");
  // Looked up with the original name, so the control characters must have come back exactly and
  // not replaced or dropped.
  EXPECT_TRUE(restored->workspace()->findOpenDocument(utf8ToUtf16(odd)).has_value());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/workspace.json.bad")));
}

}  // namespace
}  // namespace qv::app
