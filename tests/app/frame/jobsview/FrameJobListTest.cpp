/*
 * Checks the ties between a window and its job list: the search service points at the frame's own
 * list, stopping the background work calls the cancel function of a job still running, and
 * indexing a small document adds no job.
 */
#include <gtest/gtest.h>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/jobsview/JobsComponent.h"
#include "jobs/joblist/JobList.h"
#include "search/service/SearchService.h"
#include "support/search/SearchServiceTestAccess.h"
#include "workspace/model/Workspace.h"

namespace qv {
namespace {

using FrameJobListTest = test::OpenFrameFixture;

TEST_F(FrameJobListTest, TheFrameOwnsTheJobListAndHandsItToTheSearches) {
  JobList& jobs = frame->jobList();
  // New jobs carry this window process's instance id: 32 hex digits.
  EXPECT_EQ(jobs.instance().size(), 32u);
  EXPECT_TRUE(jobs.jobs().empty());
  // Compares addresses, so a copy of the list would not pass.
  EXPECT_EQ(SearchServiceTestAccess::jobs(frame->workspace()->searchService()), &jobs);
}

TEST_F(FrameJobListTest, StoppingTheBackgroundWorkCancelsTheActiveJobsOfThisSession) {
  JobList& jobs = frame->jobList();
  int runningAsked = 0;
  int finishedAsked = 0;
  JobSpec running;
  running.cancel = [&runningAsked] { ++runningAsked; };
  jobs.add(std::move(running), 1);
  JobSpec finished;
  finished.cancel = [&finishedAsked] { ++finishedAsked; };
  // add returns the id that finish takes. This job has ended before the stop, so its cancel
  // function must stay uncalled.
  jobs.finish(jobs.add(std::move(finished), 1), JobStatus::Completed, u"done", 2);

  frame->stopBackgroundWork();

  EXPECT_EQ(runningAsked, 1);
  EXPECT_EQ(finishedAsked, 0);
}

TEST_F(FrameJobListTest, ASmallDocumentIsIndexedWithoutAJob) {
  openLogInFrame("small.log", "one line\nanother line\n");
  // A fixed number of event rounds, as there is no condition to wait for when nothing should
  // appear.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  // Reports progress by hand, so the check holds even if none arrived in those rounds.
  frame->components().jobs_->onIndexJobProgress(*session);
  EXPECT_EQ(frame->jobList().activeCount(), 0u);
  EXPECT_TRUE(frame->jobList().jobs().empty());
}

}  // namespace
}  // namespace qv
