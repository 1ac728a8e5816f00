/*
 * Tests how a workspace runs finds and match counts as background jobs, with a scripted finder in
 * place of the real search. A test opens a view on a small file and starts a job. It then waits
 * for the job's end and collects the result, by finishFind for finds and from the view's count
 * state or the count job for counts. The finder and its scans share one gate: a test that closes
 * it before a start holds the scan inside step, so cancelling or stopping happens at a known
 * point. The gate must open again before a job can end, which the fixture's destructor ensures.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/search/WorkspaceJobsHarness.h"

namespace qv {
namespace {

// Opens or closes the door every gated scan waits at before each step.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  // Number of steps now inside pass(). Like `open`, it is read and written only under the mutex.
  int waiting = 0;

  void set(bool value) {
    std::lock_guard lock(mutex);
    open = value;
    changed.notify_all();
  }
  // Announces itself before it waits. One condition variable serves both the held steps and
  // waitUntilWaiting, so notify_all is needed to reach the right side. With the gate open the wait
  // returns without releasing the mutex, and `waiting` is back at 0 before another thread can see
  // it: only a step held by a closed gate is ever noticed.
  void pass() {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    --waiting;
  }
  // Gives up with false after 60 s, so a scan that never starts fails the test instead of hanging
  // it.
  bool waitUntilWaiting() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return waiting > 0; });
  }
};

// A literal scan over a copy of the text, one byte budget at a time.
class TextScan : public IFindScan {
 public:
  // A scan with a `failText` fails at its first match, or at once when it has none.
  TextScan(std::string text, std::string needle, std::shared_ptr<Gate> gate, bool stopAtFirst,
           std::u16string failText = {})
      : text_(std::move(text)),
        needle_(std::move(needle)),
        gate_(std::move(gate)),
        stopAtFirst_(stopAtFirst),
        failText_(std::move(failText)) {}

  // Returns true while text is left to scan, and false at the end, on a failure or at the match a
  // find stops at. Matches pile up in found_ until takeMatches empties it.
  bool step(std::uint64_t maxBytes, std::size_t maxMatches, const std::atomic<bool>*) override {
    gate_->pass();
    // The byte budget is scaled down a million times, but never below one character: 8,000,000
    // bytes scan 8 characters. Large texts therefore need very many steps, which leaves time to
    // cancel between them.
    const std::size_t end =
        std::min<std::size_t>(text_.size(), at_ + std::max<std::uint64_t>(maxBytes / 1'000'000, 1));
    while (at_ < end && found_.size() < maxMatches) {
      const std::size_t hit = text_.find(needle_, at_);
      // Only the start of a match must lie in the slice. One that starts at or after `end` is left
      // to the next step, and one that straddles `end` is taken whole now.
      if (hit == std::string::npos || hit >= end) {
        at_ = end;
        break;
      }
      found_.push_back({hit, needle_.size()});
      // Moves on by one character, not by the needle's length, so overlapping matches count too:
      // "aa" in "aaa" is found at 0 and at 1.
      at_ = hit + 1;
      if (!failText_.empty()) {
        failed_ = true;
        // A failing find must not show a match, while a failing count keeps the one it has already
        // counted.
        if (stopAtFirst_) found_.clear();
        return false;
      }
      if (stopAtFirst_) return false;
    }
    // With a failure text no scan gets past its first step: a slice without a match fails here
    // too.
    failed_ = !failText_.empty();
    return !failed_ && at_ < text_.size();
  }
  double progress() const override { return text_.empty() ? 1.0 : double(at_) / double(text_.size()); }
  std::vector<FindMatch> takeMatches() override { return std::exchange(found_, {}); }
  bool wrapped() const override { return false; }
  std::u16string failure() const override { return failed_ ? failText_ : std::u16string(); }
  std::int64_t retryAfterMs() const override { return 0; }
  bool waitingForReader() const override { return false; }

 private:
  std::string text_;
  std::string needle_;
  // Shared ownership keeps the gate alive for as long as a scan may still wait at it.
  std::shared_ptr<Gate> gate_;
  bool stopAtFirst_;
  std::u16string failText_;
  bool failed_ = false;
  std::size_t at_ = 0;
  std::vector<FindMatch> found_;
};

class FakeFinder : public IViewFinder {
 public:
  // The gate is shared with running scans, so closing it affects them as well. The two fields
  // below are read at each start and change later scans only.
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  bool unreadable = false;
  std::u16string failText;  // scans fail with it

  // Direction and offset are ignored: each find scans forward from the first byte.
  FindStart startFind(DocumentSession& document, const FindSettings& query, SearchDirection,
                      std::uint64_t) override {
    return start(document, query, true);
  }
  FindStart startCount(DocumentSession& document, const FindSettings& query) override {
    return start(document, query, false);
  }

 private:
  // Gives one of three outcomes: unreadable, refused or a scan. `unreadable` is tested first and
  // so wins over a bad expression.
  FindStart start(DocumentSession& document, const FindSettings& query, bool stopAtFirst) {
    FindStart result;
    if (unreadable) {
      result.unreadable = true;
    } else if (query.regex && query.text == u"(") {
      result.refusal = u"The regular expression is not valid: missing )";
    } else {
      std::ifstream in(utf16ToUtf8(document.path()), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      result.scan =
          std::make_unique<TextScan>(std::move(text), utf16ToUtf8(query.text), gate, stopAtFirst, failText);
    }
    return result;
  }
};

FindSettings query(std::u16string_view text, bool regex = false) {
  FindSettings settings;
  settings.text = std::u16string(text);
  settings.regex = regex;
  return settings;
}

class WorkspaceJobsTest : public ::testing::Test, protected test::WorkspaceJobsHarness {
 protected:
  WorkspaceJobsTest() { workspace_->setViewFinder(&finder_); }
  // A scan held at a closed gate cannot return, so the gate opens before the jobs are stopped,
  // also when a test ended early. Both happen in the body because finder_ is destroyed before the
  // harness base, whose workspace still points to it.
  ~WorkspaceJobsTest() override {
    finder_.gate->set(true);
    stopWorkspaceJobs();
  }

  FakeFinder finder_;
};

TEST_F(WorkspaceJobsTest, FindEndsInTheViewsResult) {
  const std::uint32_t view = openView("a.log", "alpha beta gamma beta\n");
  workspace_->startSearch(view, query(u"beta"), SearchDirection::next, 0);
  const ViewState& state = *workspace_->findView(view);
  EXPECT_EQ(state.searchId, 1u);
  EXPECT_EQ(state.findQuery.text, u"beta");
  auto job = workspace_->findJob(view);
  ASSERT_TRUE(job);
  ASSERT_TRUE(waitFinished(job));
  EXPECT_FALSE(workspace_->finishFind(view, 7)) << "another find's notification";
  EXPECT_TRUE(workspace_->finishFind(view, 1));
  EXPECT_EQ(state.findState, FindState::Found);
  // "beta" starts at offset 6, after "alpha ", and is 4 long, so the selection runs from 6 to 10.
  EXPECT_EQ(state.anchor, 6u);
  EXPECT_EQ(state.caret, 10u);

  workspace_->startSearch(view, query(u"delta"), SearchDirection::next, 0);
  ASSERT_TRUE(waitFinished(workspace_->findJob(view)));
  // Id 0 is accepted for whichever find the view has, here the second one, while the wrong id 7
  // was refused above.
  EXPECT_TRUE(workspace_->finishFind(view, 0));
  EXPECT_EQ(state.findState, FindState::NoMatches);
  EXPECT_EQ(state.searchId, 2u);
  EXPECT_FALSE(workspace_->finishFind(99, 0));
}

TEST_F(WorkspaceJobsTest, RefusedFindsFailAtOnce) {
  const std::uint32_t view = openView("a.log", "text\n");
  workspace_->startSearch(view, query(u"(", true), SearchDirection::next, 0);
  const ViewState& state = *workspace_->findView(view);
  EXPECT_EQ(state.findState, FindState::Failed);
  EXPECT_EQ(state.findStatus, u"The regular expression is not valid: missing )");
  EXPECT_FALSE(workspace_->findJob(view));
  finder_.unreadable = true;
  // The finder reports only a flag here, so this status text comes from the workspace.
  workspace_->startSearch(view, query(u"x"), SearchDirection::next, 0);
  EXPECT_EQ(state.findStatus, u"Cannot read the file for searching");
}

TEST_F(WorkspaceJobsTest, CancellingAFindShowsItAndEndsTheTask) {
  // Holds no match, and one step would need a budget of 4,000,000,000,000 bytes to cover it, so
  // the scan is still unfinished when it is cancelled.
  const std::uint32_t view = openView("a.log", std::string(4'000'000, 'x'));
  workspace_->cancelSearch(view);  // no job: nothing happens
  EXPECT_EQ(workspace_->findView(view)->findState, FindState::None);
  finder_.gate->set(false);
  workspace_->startSearch(view, query(u"needle"), SearchDirection::next, 0);
  auto job = workspace_->findJob(view);
  ASSERT_TRUE(finder_.gate->waitUntilWaiting());
  workspace_->cancelSearch(view);
  EXPECT_EQ(workspace_->findView(view)->findState, FindState::Cancelled);
  EXPECT_EQ(workspace_->findView(view)->findStatus, u"Search cancelled");
  EXPECT_FALSE(workspace_->findJob(view));
  // Taken while the scan is held, so any later increase would come from the cancelled job.
  const int before = notifications();
  finder_.gate->set(true);
  ASSERT_TRUE(waitFinished(job)) << "the task ends at its next slice";
  std::lock_guard lock(job->mutex);
  EXPECT_TRUE(job->cancelled);
  EXPECT_EQ(notifications(), before) << "a cancelled job no longer notifies";
}

TEST_F(WorkspaceJobsTest, FailuresDuringAFindOrACountAreShown) {
  const std::uint32_t view = openView("a.log", "a b a b a\n");
  finder_.failText = u"The regular expression exceeded its limits";
  workspace_->startSearch(view, query(u"a"), SearchDirection::next, 0);
  ASSERT_TRUE(waitFinished(workspace_->findJob(view)));
  EXPECT_TRUE(workspace_->finishFind(view, 0));
  const ViewState& state = *workspace_->findView(view);
  EXPECT_EQ(state.findState, FindState::Failed);
  EXPECT_EQ(state.findStatus, finder_.failText);
  EXPECT_FALSE(state.findMatch);

  // Counts with the query the find above left in the view's state.
  workspace_->startMatchCount(view);
  ASSERT_TRUE(waitFinished(workspace_->countJob(view)));
  const Workspace::MatchCountState count = workspace_->matchCountOf(view);
  EXPECT_TRUE(count.done);
  EXPECT_FALSE(count.running);
  EXPECT_TRUE(count.incomplete);
  // The text has three matches, but the scan fails at its first one.
  EXPECT_EQ(count.total, 1u) << "what was counted stays";
  EXPECT_EQ(count.reason, finder_.failText);
}

TEST_F(WorkspaceJobsTest, AtMostFourCountsAreKept) {
  std::vector<std::uint32_t> views;
  for (int i = 0; i < 5; ++i) {
    views.push_back(openView("f" + std::to_string(i) + ".log", "a b a b a\n"));
    workspace_->findView(views.back())->findQuery.text = u"a";
    workspace_->startMatchCount(views.back());
    // Each count must end before the next starts, because a new count pushes out an unfinished
    // one. Only finished counts test the limit of four.
    ASSERT_TRUE(waitFinished(workspace_->countJob(views.back())));
  }
  // The order runs from oldest to newest, and the first view's count was dropped.
  EXPECT_EQ(workspace_->countOrder(), std::vector<std::uint32_t>(views.begin() + 1, views.end()));
  EXPECT_FALSE(workspace_->countJob(views[0]));
  std::lock_guard lock(workspace_->countJob(views[4])->mutex);
  EXPECT_EQ(workspace_->countJob(views[4])->total, 3u);
  EXPECT_EQ(workspace_->countJob(views[4])->positions.size(), 3u);
}

TEST_F(WorkspaceJobsTest, UnfinishedCountsGiveWayAndCloseWithTheirView) {
  const std::uint32_t a = openView("a.log", std::string(4'000'000, 'a'));
  const std::uint32_t b = openView("b.log", "bbb\n");
  workspace_->startMatchCount(a);
  EXPECT_FALSE(workspace_->countJob(a)) << "no query yet";
  workspace_->findView(a)->findQuery.text = u"a";
  workspace_->findView(b)->findQuery.text = u"b";
  // Keeps the count of `a` unfinished while the one of `b` starts.
  finder_.gate->set(false);
  workspace_->startMatchCount(a);
  auto first = workspace_->countJob(a);
  ASSERT_TRUE(finder_.gate->waitUntilWaiting());
  workspace_->startMatchCount(b);
  EXPECT_TRUE(first->cancel->load()) << "an unfinished count gives way";
  EXPECT_EQ(workspace_->countOrder(), std::vector<std::uint32_t>{b});
  // The gate is still shut, so this drops a count that has not finished.
  workspace_->closeView(b);
  EXPECT_TRUE(workspace_->countOrder().empty());
}

TEST_F(WorkspaceJobsTest, StopCancelsRunningJobsAndSilencesThem) {
  const std::uint32_t view = openView("a.log", std::string(4'000'000, 'x'));
  finder_.gate->set(false);
  workspace_->startSearch(view, query(u"needle"), SearchDirection::next, 0);
  auto job = workspace_->findJob(view);
  ASSERT_TRUE(finder_.gate->waitUntilWaiting());
  workspace_->stop();
  EXPECT_TRUE(job->cancel->load());
  EXPECT_TRUE(workspace_->findJob(view)) << "entries stay until shutdown";
  const int before = notifications();
  // Opened before the executor shuts down, since a held scan could not return to it.
  finder_.gate->set(true);
  second_.shutdown(60'000);
  EXPECT_EQ(notifications(), before);
  workspace_->startSearch(view, query(u"x"), SearchDirection::next, 0);
  // The view still had an entry after stop(). Now it has neither the old job nor a new one.
  EXPECT_FALSE(workspace_->findJob(view)) << "no find starts while stopping";
  workspace_->shutdown();
  EXPECT_TRUE(workspace_->countOrder().empty());
}

}  // namespace
}  // namespace qv
