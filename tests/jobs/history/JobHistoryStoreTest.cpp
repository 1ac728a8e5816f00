/*
 * Checks a journal that keeps jobs as JSON lines on disk. A JobList reports its changes to a
 * JobHistoryStore, the store appends them to jobs.jsonl, and a later open() turns the file back
 * into a JobHistoryLoad that another list can adopt. The fixture owns the folder, the list and the
 * last load, while each test opens its stores as locals. Since the list outlives those stores, a
 * test that attaches one through list.journal sets the pointer back to null before the store is
 * destroyed.
 */
#include "jobs/history/JobHistoryStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "jobs/history/JobRecordJson.h"
#include "jobs/joblist/JobList.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Counts 100-ns ticks. The value is 2025-08-18 14:13:20 UTC, so the results do not depend on the
// clock of the machine.
constexpr std::int64_t kStoreNow = 134'000'000'000'000'000;
constexpr std::uint64_t kStoreReadLimit = 16 << 20;

class JobHistoryStoreTest : public ::testing::Test {
 protected:
  JobHistoryStoreTest() { list.setSession(u"", u"instance-a"); }

  // Goes on after a failed open: the expectation marks the test as failed, lastLoad keeps the
  // value of the previous open, and the caller still gets the store.
  std::unique_ptr<JobHistoryStore> openStore(bool keepSearchText = true,
                                             std::uint64_t readLimit = kStoreReadLimit) {
    auto store = std::make_unique<JobHistoryStore>(path(), keepSearchText, 4096, readLimit, nullptr);
    auto load = store->open();
    EXPECT_TRUE(load.hasValue());
    if (load) lastLoad = std::move(*load);
    return store;
  }
  std::u16string path() const { return folder.wide("jobs.jsonl"); }

  // Reaches a store only while list.journal is set. Jobs added before that exist in memory alone.
  std::uint64_t addJob(const std::u16string& title, JobType type = JobType::Export) {
    JobSpec newJob;
    newJob.type = type;
    newJob.title = title;
    return list.add(std::move(newJob), kStoreNow);
  }

  // Declared first and so destroyed last, after the list and the load.
  test::TempFolder folder;
  JobList list;
  JobHistoryLoad lastLoad;
};

// Two adds and one finish give three lines. The finish of the first job replaces its earlier
// Running line, which leaves 3 - 1 = 2 jobs, the second of them still active.
TEST_F(JobHistoryStoreTest, RecordsAppendLinesAndTheNextOpenReadsTheLastLineOfEachJob) {
  {
    auto store = openStore();
    list.journal = store.get();
    const std::uint64_t first = addJob(u"first");
    addJob(u"second");
    list.finish(first, JobStatus::Completed, u"done", kStoreNow + 5);
    list.journal = nullptr;
    EXPECT_EQ(store->stats().recordsAppended, 3u);
    // Three records but one flush: appending a line does not by itself count as a flush.
    EXPECT_EQ(store->stats().flushes, 1u);
  }
  // The store went out of scope with the block above, and its lock file has to go with it, or the
  // folder would look occupied.
  EXPECT_FALSE(std::filesystem::exists(folder.path("jobs.jsonl.lock")));
  auto store = openStore();
  EXPECT_EQ(lastLoad.linesRead, 3u);
  EXPECT_EQ(lastLoad.replacedLines, 1u);
  EXPECT_EQ(lastLoad.stillActive, 1u);
  ASSERT_EQ(lastLoad.jobs.size(), 2u);
  // The first job keeps its place although its latest line is the last one in the file.
  EXPECT_EQ(lastLoad.jobs[0].title, u"first");
  EXPECT_EQ(lastLoad.jobs[0].status, JobStatus::Completed);
  EXPECT_EQ(lastLoad.jobs[0].outcome, u"done");
  EXPECT_EQ(lastLoad.jobs[1].status, JobStatus::Running);

  // A list of another instance stands for the next start of the program. Adopting turns the job
  // that was left running into an interrupted one, and the compaction then writes that state.
  JobList next;
  next.setSession(u"", u"instance-b");
  EXPECT_EQ(next.adoptHistory(lastLoad.jobs, kStoreNow + 10), 2u);
  EXPECT_TRUE(store->compactIfNeeded(next, lastLoad));  // a job never ended and one was written twice
  EXPECT_EQ(store->stats().compactions, 1u);
  const std::string compacted = folder.read("jobs.jsonl");
  // One line per job of the list is left from the three lines read.
  EXPECT_EQ(std::count(compacted.begin(), compacted.end(), '\n'), 2);
  EXPECT_NE(compacted.find("\"interrupted\":true,\"lastKnownState\":\"running\""), std::string::npos);
}

// The file ends in half a record with no newline. If the store appended straight after it, the new
// record would fuse with the fragment and be lost as well.
TEST_F(JobHistoryStoreTest, ATornLastLineCostsThatLineAndTheNextRecordStartsOnItsOwnLine) {
  Job earlier;
  earlier.number = 3;
  earlier.instance = u"instance-0";
  earlier.status = JobStatus::Completed;
  JobTextRedactor redactor;
  folder.write("jobs.jsonl", writeJobRecordJson(earlier, redactor, true) + "\n{\"v\":1,\"uid\":\"inst");
  {
    auto store = openStore();
    EXPECT_EQ(lastLoad.linesRead, 2u);
    EXPECT_EQ(lastLoad.damagedLines, 1u);
    list.journal = store.get();
    addJob(u"after the crash");
    list.journal = nullptr;
  }
  auto store = openStore();
  // Still one damaged line, the old fragment. The new job comes second although this list, which
  // adopted nothing, gave it number 1 and the earlier job has number 3, so the load is not sorted
  // by number.
  EXPECT_EQ(lastLoad.damagedLines, 1u);
  ASSERT_EQ(lastLoad.jobs.size(), 2u);
  EXPECT_EQ(lastLoad.jobs[1].title, u"after the crash");
}

// A line with "v":2 counts as damaged even though it is well-formed JSON. One damaged line is
// reason enough to compact, and with no job in the list the rewritten file is empty.
TEST_F(JobHistoryStoreTest, LinesOfAnotherVersionAreSkippedAndTheCompactionRemovesThem) {
  folder.write(
      "jobs.jsonl",
      "{\"v\":2,\"uid\":\"9\",\"number\":9,\"type\":\"search\",\"status\":\"completed\",\"origin\":{\"kind\":"
      "\"user\"},\"future\":true}\n");
  auto store = openStore();
  EXPECT_EQ(lastLoad.damagedLines, 1u);
  EXPECT_TRUE(lastLoad.jobs.empty());
  list.adoptHistory(lastLoad.jobs, kStoreNow);
  EXPECT_TRUE(store->compactIfNeeded(list, lastLoad));
  EXPECT_EQ(folder.read("jobs.jsonl"), "");
}

// Opening and removing are both refused while another store holds the folder. The lock goes at
// flushAtClose(), not only at destruction, and a store whose open() failed may try again.
TEST_F(JobHistoryStoreTest, ASecondStoreOnTheSameFolderIsRefusedWhileTheFirstHoldsTheLock) {
  auto first = openStore();
  JobHistoryStore second(path(), true, 4096, kStoreReadLimit, nullptr);
  auto refused = second.open();
  ASSERT_FALSE(refused.hasValue());
  EXPECT_EQ(refused.error().kind, ErrorKind::SharingViolation);
  EXPECT_FALSE(JobHistoryStore::remove(path()).hasValue());
  first->flushAtClose();
  EXPECT_TRUE(second.open().hasValue());
}

// With 100 jobs the budget is 2 * 100 + 200 = 400 lines. The 400th record still fits, and the
// 401st brings the compaction.
TEST_F(JobHistoryStoreTest, TheLineBudgetQueuesACompactionOnlyAfterTwiceTheJobsPlus200) {
  // Added before a store is attached, so these jobs write no lines and the count on disk starts at
  // 0.
  for (int i = 0; i < 100; ++i) addJob(u"job");
  auto store = openStore();
  const Job& job = list.jobs().front();
  for (int i = 0; i < 400; ++i) {
    Job changed = job;
    changed.id = 1000 + static_cast<std::uint64_t>(i);  // distinct ids are never merged
    store->record(list, changed);
  }
  EXPECT_EQ(store->stats().compactions, 0u);
  store->record(list, job);
  EXPECT_EQ(store->stats().compactions, 1u);
  // The compaction writes the jobs of the list and nothing else, so the 400 altered copies, which
  // were never in it, disappear from the file.
  EXPECT_EQ(store->stats().linesOnDisk, 100u);
}

// The 50 records are far longer than the limit of 1000, so reading starts somewhere inside the
// file. The cut line at that point is dropped without being counted as damaged, because the limit
// cut it and not a failed write.
TEST_F(JobHistoryStoreTest, ReadsOnlyTheTailOfALargeFileAndDropsItsPartialFirstLine) {
  std::string text;
  JobTextRedactor redactor;
  for (std::uint64_t number = 1; number <= 50; ++number) {
    Job job;
    job.number = number;
    job.status = JobStatus::Completed;
    text += writeJobRecordJson(job, redactor, true) + "\n";
  }
  folder.write("jobs.jsonl", text);
  auto store = openStore(true, 1000);
  EXPECT_TRUE(lastLoad.truncated);
  EXPECT_EQ(lastLoad.damagedLines, 0u);
  ASSERT_FALSE(lastLoad.jobs.empty());
  EXPECT_LT(lastLoad.jobs.size(), 50u);
  EXPECT_EQ(lastLoad.jobs.back().number, 50u);
}

// The file is read while the store is still open, so both the appended line and the rewrite must
// be on disk when the calls return. Turning the setting off also has to clean lines already
// written, not just later ones.
TEST_F(JobHistoryStoreTest, TurningSearchTextsOffRewritesTheFileWithTheFixedText) {
  auto store = openStore(true);
  list.journal = store.get();
  JobSpec search;
  search.type = JobType::Search;
  search.description = u"error AND alice";
  list.add(std::move(search), kStoreNow);
  EXPECT_NE(folder.read("jobs.jsonl").find("alice"), std::string::npos);
  store->setKeepSearchText(list, false);
  list.journal = nullptr;
  EXPECT_EQ(folder.read("jobs.jsonl").find("alice"), std::string::npos);
  EXPECT_NE(folder.read("jobs.jsonl").find("Search text not kept"), std::string::npos);
}

// A missing file is a success with the value false, which differs from the error that a locked
// folder gives. The content does not matter: "x" is no valid record.
TEST_F(JobHistoryStoreTest, RemoveSaysWhetherThereWasAFile) {
  EXPECT_FALSE(JobHistoryStore::remove(path()).value());
  folder.write("jobs.jsonl", "x\n");
  EXPECT_TRUE(JobHistoryStore::remove(path()).value());
  EXPECT_FALSE(std::filesystem::exists(folder.path("jobs.jsonl")));
}

// The child appends without end until the parent kills it, so the kill can land in the middle of a
// write and no destructor gets to run in the child.
TEST_F(JobHistoryStoreTest, AProcessKilledWhileWritingLeavesAHistoryTheNextOneReads) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    JobList writing;
    writing.setSession(u"", u"killed");
    // Keeps the count limit out of the loop. With a small limit the list would soon start to prune
    // and ask its journal to compact.
    writing.maxFinished = 1'000'000;
    JobHistoryStore store(path(), true, 4096, kStoreReadLimit, nullptr);
    // Leaves without running destructors or exit handlers, which belong to the parent's test run.
    // The exit code then shows up in the WIFSIGNALED check.
    if (!store.open()) ::_exit(3);
    writing.journal = &store;
    while (true) {
      JobSpec newJob;
      newJob.title = std::u16string(200, u'x');
      writing.finish(writing.add(std::move(newJob), kStoreNow), JobStatus::Completed, u"done", kStoreNow);
    }
  }
  // Kills the writer once it has written something, wherever it is.
  const auto written = [this] {
    // Takes the error code overload because the file may not exist yet. That case counts as 0
    // bytes instead of throwing.
    std::error_code missing;
    const auto size = std::filesystem::file_size(folder.path("jobs.jsonl"), missing);
    return missing ? 0 : size;
  };
  // Waits for 20,000 bytes but at most about 5 seconds (1000 * 5 ms), so a child that cannot write
  // does not hang the test.
  for (int i = 0; i < 1000 && written() < 20'000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(child, SIGKILL);
  // The wait makes sure the child is gone, and its hold on the lock with it, before the same
  // folder is opened again.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;

  // The killed store never closed, yet whatever it left behind must not keep the next one out.
  auto store = openStore();
  EXPECT_GT(lastLoad.jobs.size(), 0u);
  // Lines are only appended here, so a kill can tear the last line and no other.
  EXPECT_LE(lastLoad.damagedLines, 1u);
  for (const Job& job : lastLoad.jobs) EXPECT_EQ(job.instance, u"killed");
}

}  // namespace
}  // namespace qv
