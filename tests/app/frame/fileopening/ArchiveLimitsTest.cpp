// Compressed logs that cannot be read to their end, opened in the real window: bombs that a safety
// limit stops and streams cut short. A tab shows what was read before the stop and says why it
// stopped; nothing is retried, and no other tab's lines are shown in its place.

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ArchiveTab.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "jobs/joblist/JobList.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr char16_t kLimitText[] =
    u"Not read to its end: a safety limit stopped reading it (entries, size, expansion ratio or decoder "
    u"memory)";

class ArchiveLimitsTest : public test::OpenFrameFixture {
 protected:
  void requestOpen(const std::u16string& path) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(path);
    frame->handleIpcCommand(open);
  }

  // The open job of the newest tab of `key`: its status and its outcome.
  const Job* openJobOf(const std::u16string& key) {
    const std::vector<Job>& jobs = frame->jobList().jobs();
    for (auto job = jobs.rbegin(); job != jobs.rend(); ++job)
      if (job->type == JobType::Archive && job->result.id == key) return &*job;
    return nullptr;
  }

  std::u16string problemText(std::u16string_view kind, const std::u16string& path) {
    const Problem* problem = frame->components().problems_->problems().find(problemKey(kind, path));
    return problem != nullptr ? problem->description : std::u16string();
  }
};

// Zeros compress beyond the expansion ratio in every format: a few MiB are a bomb to the limit.
TEST_F(ArchiveLimitsTest, ABombOfEveryKindStopsAtTheLimitAndItsTabShowsWhatWasRead) {
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  openLogInFrame("plain.log", "plain one\nplain two\n");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->fileDocumentIds().size() == 1; }));

  const std::string head = "2026-01-02 10:00:00 INFO the bomb starts\n";
  const struct {
    const char* name;
    test::Filter filter;
    bool container;     // a zip, or a tar under the filter
    std::size_t zeros;  // deflate stays just above the ratio: its stop comes near the end (a tar's later)
  } bombs[] = {{"bomb.log.gz", test::Filter::Gzip, false, 4u << 20},
               {"bomb.log.xz", test::Filter::Xz, false, 4u << 20},
               {"bomb.log.zst", test::Filter::Zstd, false, 4u << 20},
               {"bomb.log.bz2", test::Filter::Bzip2, false, 4u << 20},
               {"bomb.zip", test::Filter::None, true, 4u << 20},
               {"bomb.tar.gz", test::Filter::Gzip, true, 8u << 20}};
  for (const auto& bomb : bombs) {
    SCOPED_TRACE(bomb.name);
    const std::string zeros(bomb.zeros, '\0');
    const std::string path = folder.path(bomb.name);
    std::u16string key = utf8ToUtf16(path);
    if (bomb.container) {
      test::writeArchive(path, bomb.filter == test::Filter::None ? test::Format::Zip : test::Format::Tar,
                         bomb.filter, {{"app.log", head + zeros}});
      key += u"::app.log";
    } else {
      test::writeCompressed(path, bomb.filter, head + zeros);
    }
    requestOpen(key);
    DocumentSession* session = nullptr;
    // From the moment its tab is shown, while its first rows are still being decoded, the view never
    // shows the lines of the tab shown before it.
    bool othersShown = false;
    ASSERT_TRUE(test::waitForQtCondition([&] {
      session = frame->workspace()->sessionByPath(key);
      CTailView* shownView = frame->activeTailView();
      if (session != nullptr && shownView != nullptr && frame->activeView()->documentId == session->id()) {
        shownView->repaint();
        othersShown = othersShown || shownView->visibleLinesText().find(u"plain one") != std::u16string::npos;
      }
      return session != nullptr && session->readStopped() == ArchiveFailure::SafetyLimit;
    })) << toUtf8(frame->components().status_->statusText());
    EXPECT_FALSE(othersShown);
    // What came before the stop is the tab's content; the file is there, nothing to retry.
    EXPECT_GT(session->size(), head.size());
    EXPECT_LT(session->size(), head.size() + zeros.size());
    EXPECT_EQ(session->liveStatus(), LiveStatus::Live);
    EXPECT_TRUE(test::waitForQtCondition([&] { return problemText(u"stopped", key) == kLimitText; }))
        << toUtf8(problemText(u"stopped", key));
    EXPECT_EQ(problemText(u"access", key), u"");
    const Job* job = openJobOf(key);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->status, JobStatus::Failed);
    EXPECT_TRUE(
        job->outcome.ends_with(u"decompressed: a safety limit stopped reading it (entries, size, "
                               u"expansion ratio or decoder memory)"))
        << toUtf8(job->outcome);
    ASSERT_NE(frame->activeView(), nullptr);
    ASSERT_EQ(frame->activeView()->documentId, session->id());
    const TailViewTarget shown = frame->currentDocument(frame->activeView()->viewId);
    EXPECT_EQ(shown.statusBanner, kLimitText);
    const test::ListedFileState listed = test::listedFileState(*frame, session->path());
    EXPECT_EQ(listed.state, u"limit");
    EXPECT_EQ(listed.readStopped, kLimitText);
    EXPECT_EQ(listed.timeRangeComplete, u"false");
    CTailView* view = frame->activeTailView();
    ASSERT_NE(view, nullptr);
    // The tab's own first line, never the lines of the tab shown before it.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(test::waitForQtCondition([&] {
      view->repaint();
      return view->visibleLinesText().starts_with(u"2026-01-02 10:00:00 INFO the bomb starts");
    })) << toUtf8(view->visibleLinesText().substr(0, 80));
    EXPECT_EQ(view->visibleLinesText().find(u"plain one"), std::u16string::npos);
  }
}

// A gzip log cut short: the lines before the cut are the tab, which says the file is damaged; the job
// that opened it does not stay completed.
TEST_F(ArchiveLimitsTest, ACutStreamShowsTheLinesBeforeTheCutAndSaysItIsDamaged) {
  const std::string text = test::numberedLines(4u << 20);
  const std::string cut = folder.path("cut.log.gz");
  test::writeCutGzip(cut, text);
  const std::u16string key = utf8ToUtf16(cut);
  requestOpen(key);
  DocumentSession* session = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    session = frame->workspace()->sessionByPath(key);
    return session != nullptr && session->readStopped() != ArchiveFailure::None;
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(session->readStopped(), ArchiveFailure::Damaged);
  constexpr char16_t kDamaged[] = u"Not read to its end: the archive is damaged or truncated";
  ASSERT_TRUE(test::waitForQtCondition([&] { return problemText(u"stopped", key) == kDamaged; }))
      << toUtf8(problemText(u"stopped", key));
  EXPECT_EQ(problemText(u"access", key), u"");
  EXPECT_EQ(session->liveStatus(), LiveStatus::Live);
  EXPECT_GT(session->size(), text.size() / 4);
  EXPECT_LT(session->size(), text.size());
  // Whole lines of the log up to the cut, every one of them the log's own.
  const std::size_t lastBreak = text.rfind('\n', session->size() - 1);
  ASSERT_NE(lastBreak, std::string::npos);
  std::optional<std::uint64_t> lines;
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return (lines = session->lineNumberAt(lastBreak)).has_value(); }));
  EXPECT_EQ(*lines, static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + lastBreak, '\n') + 1));
  EXPECT_GT(*lines, 10'000u);
  EXPECT_EQ(frame->currentDocument(frame->activeView()->viewId).statusBanner, kDamaged);
  const Job* job = openJobOf(key);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->status, JobStatus::Failed);
  EXPECT_TRUE(job->outcome.ends_with(u"decompressed: the archive is damaged or truncated"))
      << toUtf8(job->outcome);
}

}  // namespace
}  // namespace qv::app
