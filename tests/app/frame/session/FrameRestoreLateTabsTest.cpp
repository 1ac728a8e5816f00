// A restart with compressed logs, archive entries and a dated series among the tabs: the tabs that
// open in the background come back paused where they were, in their place in the strip, without
// taking the active tab from the one the start asked for, and the status counts them.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/session/SessionComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/views/logview/CTailView.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kTabLineBytes = 64;

std::string tabLines(std::uint64_t count) {
  std::string text;
  char line[kTabLineBytes + 1];
  for (std::uint64_t n = 1; n <= count; ++n) {
    std::snprintf(line, sizeof line, "2024-05-01 10:00:00 INFO request %010llu handled in 3 ms ...\n",
                  static_cast<unsigned long long>(n));
    text.append(line, kTabLineBytes);
  }
  return text;
}

class FrameRestoreLateTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    std::filesystem::create_directories(folder.path("logs"));
    ::chmod(folder.path("run").c_str(), 0700);
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekLateTabsTest",
                                                        Result<std::u16string>(folder.wide("run")));
    start.coordinator = coordinator.get();
    test::useTestDataFolder(start, folder);
  }

  std::unique_ptr<CMainFrame> startMainWindow() {
    auto frame = std::make_unique<CMainFrame>(start);
    EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
    EXPECT_TRUE(
        test::waitForQtCondition([&] { return frame->components().session_->sessionRestoreAttempted(); }));
    return frame;
  }
  static IpcCommand openCommand(const std::u16string& path) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(path);
    return open;
  }
  // The tab of `path`, once it is there.
  static const ViewState* tabOf(CMainFrame& frame, const std::u16string& path) {
    const DocumentSession* session = frame.workspace()->sessionByPath(path);
    if (session == nullptr) return nullptr;
    const std::vector<std::uint32_t> views = frame.workspace()->viewsOfDocument(session->id());
    return views.empty() ? nullptr : frame.workspace()->findView(views.front());
  }
  static std::vector<std::u16string> stripPaths(CMainFrame& frame) {
    std::vector<std::u16string> paths;
    Workspace& workspace = *frame.workspace();
    const LayoutNode* pane = workspace.layout().findPane(workspace.layout().firstPaneId());
    for (const std::uint32_t viewId : pane->pane().tabs)
      paths.push_back(workspace.findEntryById(workspace.findView(viewId)->documentId)->path());
    return paths;
  }

  static std::u16string liveFieldText(CMainFrame& frame) {
    for (const StatusField& field : frame.statusStrip()->fields())
      if (field.id == kFieldLive) return field.text;
    return u"(none)";
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
};

TEST_F(FrameRestoreLateTabsTest, BackgroundTabsComeBackPausedInPlaceAndTheStartsFileIsShown) {
  const std::u16string first = utf8ToUtf16(folder.write("first.log", "first\n"));
  const std::string gzip = folder.path("app.log.gz");
  test::writeCompressed(gzip, test::Filter::Gzip, tabLines(200'000));
  const std::string bundle = folder.path("bundle.zip");
  test::writeArchive(bundle, test::Format::Zip, test::Filter::None, {{"inner.log", tabLines(3'000)}});
  const std::u16string crlf = utf8ToUtf16(folder.write("crlf.log", "one\r\ntwo\r\n"));
  folder.write("logs/app-2026-12-15-008.log", "older part\n");
  const std::u16string dated = utf8ToUtf16(folder.write("logs/app-2026-12-15-009.log", "newest part\n"));
  const std::u16string last = utf8ToUtf16(folder.write("last.log", "last\n"));
  const std::u16string gzipPath = utf8ToUtf16(gzip);
  const std::u16string entryPath = utf8ToUtf16(bundle + "::inner.log");
  const std::uint64_t gzipCaret = (190'000 - 1) * kTabLineBytes;
  const std::uint64_t entryCaret = (1'500 - 1) * kTabLineBytes;
  std::vector<std::u16string> saved;
  {
    auto frame = startMainWindow();
    const auto openAt = [&](const std::u16string& path, std::optional<std::uint64_t> line,
                            std::uint64_t caret) {
      IpcCommand open = openCommand(path);
      open.line = line;
      frame->openFiles(open);
      ASSERT_TRUE(test::waitForQtCondition([&] {
        const ViewState* view = tabOf(*frame, path);
        return view != nullptr && (!line || frame->currentDocument(view->viewId).view->caret == caret);
      })) << toUtf8(path)
          << " "
          << (tabOf(*frame, path) ? frame->currentDocument(tabOf(*frame, path)->viewId).view->caret : 1)
          << " " << toUtf8(frame->components().status_->statusText());
    };
    openAt(first, std::nullopt, 0);
    openAt(gzipPath, 190'000, gzipCaret);
    openAt(entryPath, 1'500, entryCaret);
    openAt(crlf, std::nullopt, 0);
    openAt(dated, std::nullopt, 0);
    openAt(last, std::nullopt, 0);
    saved = stripPaths(*frame);
    ASSERT_EQ(saved.size(), 6u);
    frame->workspace()->activateDocument(tabOf(*frame, first)->viewId);
    frame->components().session_->saveWorkspace();
  }

  // `varnek crlf.log` starts the window: the restored tab of that file is the one shown.
  start.requests.push_back(openCommand(crlf));
  auto frame = startMainWindow();
  ASSERT_TRUE(test::waitForQtCondition([&] { return stripPaths(*frame).size() == saved.size(); }))
      << toUtf8(frame->components().status_->statusText()) << " tabs " << stripPaths(*frame).size();
  EXPECT_EQ(stripPaths(*frame), saved);
  // A tab can land before its decoder reaches the saved place: it goes there once the decoder does.
  for (const auto& [path, caret] : {std::pair{gzipPath, gzipCaret}, std::pair{entryPath, entryCaret}}) {
    const ViewState* view = tabOf(*frame, path);
    ASSERT_NE(view, nullptr) << toUtf8(path);
    EXPECT_EQ(view->paused, FollowState::Paused) << toUtf8(path);
    EXPECT_TRUE(test::waitForQtCondition([&, expected = caret] {
      return frame->currentDocument(view->viewId).view->caret == expected;
    })) << toUtf8(path)
        << " " << frame->currentDocument(view->viewId).view->caret;
    EXPECT_EQ(view->paused, FollowState::Paused) << toUtf8(path);
  }
  ASSERT_NE(frame->workspace()->activeView(), nullptr);
  EXPECT_EQ(frame->workspace()->activeView()->viewId, tabOf(*frame, crlf)->viewId);
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText() == u"Workspace restored: 6 tabs";
  })) << toUtf8(frame->components().status_->statusText());
  // What the decoder read after the saved place is no news: the compressed log and the entry did not
  // change, and neither is followed. A plain file is.
  for (const std::u16string& path : {gzipPath, entryPath, last}) {
    const std::uint32_t viewId = tabOf(*frame, path)->viewId;
    frame->workspace()->activateDocument(viewId);
    frame->refreshWorkspaceView();
    CTailView* tail = frame->findTailViewOf(viewId);
    ASSERT_NE(tail, nullptr) << toUtf8(path);
    const std::u16string expected = path == last ? u"LIVE" : u"PAUSED";
    EXPECT_TRUE(test::waitForQtCondition([&] {
      tail->update();
      return tail->shownBadgeText() == expected;
    })) << toUtf8(path)
        << " " << toUtf8(tail->shownBadgeText());
    // The strip says the same, without a count of lines that never arrived.
    frame->components().status_->updateStatusStrip();
    EXPECT_EQ(liveFieldText(*frame), path == last ? u"● LIVE" : u"‖ PAUSED") << toUtf8(path);
  }
  // Followed to its end, the entry reads as what it is, never LIVE.
  const std::uint32_t entryView = tabOf(*frame, entryPath)->viewId;
  frame->workspace()->activateDocument(entryView);
  frame->refreshWorkspaceView();
  frame->dispatchCommand(cmd::kGoLive);
  CTailView* entryTail = frame->findTailViewOf(entryView);
  EXPECT_TRUE(test::waitForQtCondition([&] {
    entryTail->invalidateLogView();
    return entryTail->shownBadgeText() == u"READ-ONLY";
  })) << toUtf8(entryTail->shownBadgeText());
  frame->components().status_->updateStatusStrip();
  EXPECT_EQ(liveFieldText(*frame), u"READ-ONLY");
}

// A larger workspace whose files moved on since the save: files of its dated series were compressed by
// the rotation or deleted, one compressed log has a tab in each of two panes, and at the next start the
// series has a newer file. Every saved tab comes back or is named under "Not restored", and the status
// counts the tabs that came back.
TEST_F(FrameRestoreLateTabsTest, EveryTabOfAWorkspaceThatMovedOnComesBackOrIsNamedAndTheStatusCountsThem) {
  std::vector<std::u16string> plain;
  for (int i = 0; i < 22; ++i)
    plain.push_back(utf8ToUtf16(folder.write("plain-" + std::to_string(i) + ".log", "plain\n")));
  const std::u16string older = utf8ToUtf16(folder.write("logs/app-2026-12-15-007.log", "seventh\n"));
  const std::u16string rotated = utf8ToUtf16(folder.write("logs/app-2026-12-15-008.log", "eighth\n"));
  const std::u16string dated = utf8ToUtf16(folder.write("logs/app-2026-12-15-009.log", "ninth\n"));
  const std::string gzip = folder.path("app.log.gz");
  test::writeCompressed(gzip, test::Filter::Gzip, tabLines(3'000));
  const std::u16string gzipPath = utf8ToUtf16(gzip);
  {
    auto frame = startMainWindow();
    for (const std::u16string& path : plain) frame->openFiles(openCommand(path));
    for (const std::u16string& path : {older, rotated, dated, gzipPath}) frame->openFiles(openCommand(path));
    ASSERT_TRUE(test::waitForQtCondition([&] { return tabOf(*frame, gzipPath) != nullptr; }));
    // The compressed log's second tab, in a pane of its own.
    Workspace& workspace = *frame->workspace();
    const std::uint32_t second = workspace.splitPane(workspace.activePaneId(), 0, 0.5);
    ASSERT_NE(second, 0u);
    ASSERT_TRUE(workspace.addView(workspace.sessionByPath(gzipPath)->id(), second));
    frame->components().session_->saveWorkspace();
  }
  test::writeCompressed(toUtf8(rotated) + ".gz", test::Filter::Gzip, "eighth\n");
  std::filesystem::remove(toUtf8(rotated));
  std::filesystem::remove(toUtf8(older));
  {
    const std::uint64_t logBefore =
        AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
    auto frame = startMainWindow();
    const auto notRestored = [&](const std::u16string& path) {
      const Problem* problem = frame->components().problems_->problems().find(problemKey(u"open", path));
      return problem != nullptr && problem->description.starts_with(u"Not restored from the last session: ");
    };
    // 22 plain tabs, the newest dated file and two tabs of the compressed log.
    EXPECT_TRUE(test::waitForQtCondition([&] {
      return frame->components().status_->statusText() ==
             u"Workspace restored: 25 tabs; 2 not available (see Problems)";
    })) << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(notRestored(older));
    EXPECT_TRUE(notRestored(rotated));
    // The log's line of the restore counts the tabs that landed in the background too, once.
    std::vector<std::u16string> restoreLines;
    for (const LogEntry& entry :
         AppLog::instance().entriesSince(logBefore, LogCategory::Application, LogLevel::Debug).entries)
      if (entry.text.starts_with(u"Workspace restored in ")) restoreLines.push_back(entry.text);
    ASSERT_EQ(restoreLines.size(), 1u);
    EXPECT_NE(restoreLines.front().find(u": 25 tab(s), 2 not available"), std::u16string::npos)
        << toUtf8(restoreLines.front());
    for (const std::u16string& path : plain) EXPECT_NE(tabOf(*frame, path), nullptr) << toUtf8(path);
    EXPECT_NE(tabOf(*frame, dated), nullptr);
    const DocumentSession* compressed = frame->workspace()->sessionByPath(gzipPath);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(frame->workspace()->viewsOfDocument(compressed->id()).size(), 2u);
    frame->components().session_->saveWorkspace();
  }

  // The series got a newer file: the newest file's tab comes back, on its file or following the series on
  // to the newer one.
  const std::u16string newer = utf8ToUtf16(folder.write("logs/app-2026-12-15-010.log", "tenth\n"));
  auto frame = startMainWindow();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* compressed = frame->workspace()->sessionByPath(gzipPath);
    return (tabOf(*frame, dated) != nullptr || tabOf(*frame, newer) != nullptr) && compressed != nullptr &&
           frame->workspace()->viewsOfDocument(compressed->id()).size() == 2;
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(frame->components().problems_->problems().find(problemKey(u"open", dated)), nullptr);
  for (const std::u16string& path : plain) EXPECT_NE(tabOf(*frame, path), nullptr) << toUtf8(path);
}

}  // namespace
}  // namespace qv::app
