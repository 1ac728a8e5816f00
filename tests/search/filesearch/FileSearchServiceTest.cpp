/*
 * Runs file searches by name over a temporary folder tree and checks both the hits and the
 * counters that come back. A test fills the folder, builds a query and hands it to run(), which
 * starts the job and sleeps until the service's end-of-job callback reaches the probe, so results
 * are read only after the job has ended. The executor has a single worker, which the cancel test
 * blocks through the same probe to act on a job that has not begun. One mutex and one condition
 * variable in the probe guard both the call count and the hold flag.
 */
#include "search/filesearch/FileSearchService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Counts the service's end-of-job calls and lets a test hold the single worker.
struct FileSearchProbe {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  bool workerHeld = false;

  void called() {
    // The count changes under the lock that waitCalls() tests it under, so a wake-up cannot slip
    // in between its test and its sleep.
    std::lock_guard lock(mutex);
    ++calls;
    // notify_all, since a test waiting for calls and a held worker sleep on the same condition
    // variable.
    changed.notify_all();
  }
  int callCount() {
    std::lock_guard lock(mutex);
    return calls;
  }
  // Waits for a total since the fixture was built, not for new calls; returns false if 60 seconds
  // pass first.
  bool waitCalls(int wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return calls >= wanted; });
  }
  // Blocks the executor's worker until release().
  void hold(TaskExecutor& executor) {
    {
      std::lock_guard lock(mutex);
      // Set before the task is posted: set inside it, the flag could overwrite a release() that
      // came earlier and block the worker for good.
      workerHeld = true;
    }
    executor.post([this] {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return !workerHeld; });
      return false;
    });
  }
  void release() {
    std::lock_guard lock(mutex);
    workerHeld = false;
    changed.notify_all();
  }
};

class FileSearchServiceTest : public ::testing::Test {
 protected:
  // With one worker, a job started after hold() stays queued until release().
  FileSearchServiceTest() : executor_(1, false), service_(executor_, 0, [this] { probe_.called(); }) {}
  ~FileSearchServiceTest() override {
    // Release comes first: a worker still held would keep shutdown from finishing. Both happen
    // while all members are alive, as the queued tasks use them.
    probe_.release();
    executor_.shutdown(60'000);
  }

  void makeFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // The parents are created first, so that a name such as "sub/deep/x1.log" can be written
      // straight away.
      std::filesystem::create_directories(std::filesystem::path(folder_.path(name)).parent_path());
      folder_.write(name, "x");
    }
  }

  FileSearchService::Results run(FileSearchQuery query) {
    // The count is taken before the start; taken after it, a quick job could already be included
    // and the wait would be for a call that never comes.
    const int before = probe_.callCount();
    service_.start(std::move(query));
    EXPECT_TRUE(probe_.waitCalls(before + 1));
    EXPECT_FALSE(service_.isRunning());
    return service_.results();
  }

  FileSearchQuery queryFor(std::u16string patterns) {
    FileSearchQuery query;
    query.folder = folder_.wide();
    query.namePatterns = std::move(patterns);
    return query;
  }

  // Hit paths relative to the temporary folder, sorted.
  std::vector<std::string> names(const FileSearchService::Results& results) {
    std::vector<std::string> out;
    // Cuts the root and the slash after it, so "<root>/sub/d.log" becomes "sub/d.log".
    for (const auto& hit : results.hits)
      out.push_back(utf16ToUtf8(hit.path).substr(folder_.path().size() + 1));
    // Byte order puts '.' before capitals and capitals before small letters; the expected lists
    // must be written that way, as in ".dot/e.log", "Report.TXT", "a.log".
    std::sort(out.begin(), out.end());
    return out;
  }

  // Members are destroyed in reverse order: the service goes before the executor it posts to, and
  // both before the probe and the folder.
  test::TempFolder folder_;
  FileSearchProbe probe_;
  TaskExecutor executor_;
  FileSearchService service_;
};

TEST_F(FileSearchServiceTest, NamePatternsSelectFiles) {
  makeFiles({"Report.TXT", "old_report", "a.log", "b.txt", "c.csv", "sub/d.log", "sub/deep/x1.log",
             ".hidden.log", ".dot/e.log"});
  struct Case {
    std::u16string patterns;
    bool recursive;
    bool hidden;
    std::vector<std::string> hits;
  };
  // A pattern without wildcards matches anywhere in the name, whatever the case: "report" finds
  // "Report.TXT" and "old_report". A '?' stands for exactly one character, so "?.log" takes
  // "a.log" but not "x1.log". Stray blanks and separators around "*.LOG" add no hits, and an empty
  // pattern takes every file that is not hidden. Hidden covers files inside a hidden folder too,
  // as ".dot/e.log" shows.
  const Case kCases[] = {
      {u"report", true, false, {"Report.TXT", "old_report"}},
      {u"*.log;*.txt", true, false, {"Report.TXT", "a.log", "b.txt", "sub/d.log", "sub/deep/x1.log"}},
      {u" *.LOG , | ", false, false, {"a.log"}},
      {u"x?.log", true, false, {"sub/deep/x1.log"}},
      {u"?.log", true, false, {"a.log", "sub/d.log"}},
      {u"*.log", true, true, {".dot/e.log", ".hidden.log", "a.log", "sub/d.log", "sub/deep/x1.log"}},
      {u"",
       true,
       false,
       {"Report.TXT", "a.log", "b.txt", "c.csv", "old_report", "sub/d.log", "sub/deep/x1.log"}},
  };
  for (const Case& c : kCases) {
    FileSearchQuery query = queryFor(c.patterns);
    query.recursive = c.recursive;
    query.includeHidden = c.hidden;
    const auto results = run(query);
    EXPECT_EQ(names(results), c.hits) << utf16ToUtf8(c.patterns);
    EXPECT_EQ(results.found, c.hits.size()) << utf16ToUtf8(c.patterns);
    EXPECT_FALSE(results.cancelled);
    EXPECT_FALSE(results.truncated);
  }
}

TEST_F(FileSearchServiceTest, CountsWhatItListedAndKeepsSizes) {
  makeFiles({"a.log", "sub/b.log", "sub/c.txt"});
  // Replaces the one byte from makeFiles(), so the size of 5 below can only come from this file's
  // own data.
  folder_.write("a.log", "12345");
  const auto results = run(queryFor(u"*.log"));
  EXPECT_EQ(results.foldersListed, 2u);
  // Files are counted before the name pattern applies: c.txt is seen but is no hit.
  EXPECT_EQ(results.filesSeen, 3u);
  EXPECT_EQ(results.foldersNotListed, 0u);
  ASSERT_EQ(results.hits.size(), 2u);
  EXPECT_EQ(utf16ToUtf8(results.hits[0].path), folder_.path("a.log")) << "the root is listed first";
  EXPECT_EQ(results.hits[0].size, 5u);
  EXPECT_GT(results.hits[0].modified, 0);
  // The query names no text to look for, so no file's content is searched.
  EXPECT_EQ(results.filesSearched, 0u);
}

TEST_F(FileSearchServiceTest, StoresAtMostMaxResultsAndKeepsCounting) {
  makeFiles({"1.log", "2.log", "3.log", "4.log"});
  FileSearchQuery query = queryFor(u"*.log");
  // The limit bounds the stored hits, not the count: of four matches three are kept, found is
  // still 4 and truncated is set.
  query.maxResults = 3;
  const auto results = run(query);
  EXPECT_EQ(results.hits.size(), 3u);
  EXPECT_EQ(results.found, 4u);
  EXPECT_TRUE(results.truncated);
}

TEST_F(FileSearchServiceTest, ListsNoFolderDeeperThan64Levels) {
  std::string relative;
  // Builds 64 nested folders below the root; the extra "d" that follows makes the 65th, just past
  // the limit.
  for (int level = 1; level <= 64; ++level) relative += "d/";
  std::filesystem::create_directories(folder_.path(relative + "d"));
  folder_.write(relative + "at64.log", "");
  folder_.write(relative + "d/at65.log", "");
  const auto results = run(queryFor(u"*.log"));
  ASSERT_EQ(results.hits.size(), 1u);
  EXPECT_NE(utf16ToUtf8(results.hits[0].path).find("at64.log"), std::string::npos);
  EXPECT_EQ(results.foldersListed, 65u) << "the root and 64 levels below it";
  // A folder beyond the depth limit is left out without being counted as one that failed to list.
  EXPECT_EQ(results.foldersNotListed, 0u);
}

TEST_F(FileSearchServiceTest, LinkedFoldersAreSkippedOrFollowedWithoutLooping) {
  makeFiles({"real/a.log"});
  std::filesystem::create_directory_symlink(folder_.path("real"), folder_.path("link"));
  // This link points from inside real back to the root, a cycle that would never end if links were
  // followed blindly.
  std::filesystem::create_directory_symlink(folder_.path(), folder_.path("real/back"));
  std::filesystem::create_symlink(folder_.path("real/a.log"), folder_.path("file-link.log"));

  auto results = run(queryFor(u"*.log"));
  // A link to a file is an ordinary hit; only the two links to folders are skipped.
  EXPECT_EQ(names(results), (std::vector<std::string>{"file-link.log", "real/a.log"}));
  EXPECT_EQ(results.linksSkipped, 2u);

  FileSearchQuery follow = queryFor(u"*.log");
  follow.followReparsePoints = true;
  results = run(follow);
  // The root and real are listed once; each link back to them is counted and not entered again.
  EXPECT_EQ(results.foldersListed, 2u);
  EXPECT_EQ(results.linksSkipped, 2u);
  EXPECT_EQ(names(results), (std::vector<std::string>{"file-link.log", "real/a.log"}));
}

TEST_F(FileSearchServiceTest, FoldersThatCannotBeListedAreCounted) {
  FileSearchQuery missing = queryFor(u"");
  // A root that does not exist still ends the job normally, with the root itself as the one folder
  // not listed.
  missing.folder = folder_.wide("absent");
  auto results = run(missing);
  EXPECT_EQ(results.foldersNotListed, 1u);
  EXPECT_EQ(results.found, 0u);
  EXPECT_FALSE(results.cancelled);

  makeFiles({"open/a.log", "closed/b.log"});
  FileSearchQuery filtered = queryFor(u"*.log");
  filtered.accessFilter = [](std::u16string_view path) {
    return path.find(u"closed") == std::u16string_view::npos;
  };
  results = run(filtered);
  EXPECT_EQ(names(results), std::vector<std::string>{"open/a.log"});
  // A folder the filter refuses counts as not listed, and b.log below it is never reached.
  EXPECT_EQ(results.foldersNotListed, 1u);
}

TEST_F(FileSearchServiceTest, UnreadableFoldersAreCounted) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  makeFiles({"open/a.log", "closed/b.log"});
  ::chmod(folder_.path("closed").c_str(), 0);
  // Searches while the folder has mode 0; the mode is put back before the checks, so that the
  // folder can be entered again for removal.
  const auto results = run(queryFor(u"*.log"));
  ::chmod(folder_.path("closed").c_str(), 0700);
  EXPECT_EQ(names(results), std::vector<std::string>{"open/a.log"});
  EXPECT_EQ(results.foldersNotListed, 1u);
}

TEST_F(FileSearchServiceTest, AccessFilterHidesRefusedFiles) {
  makeFiles({"a.log", "secret.log"});
  FileSearchQuery query = queryFor(u"*.log");
  query.accessFilter = [](std::u16string_view path) {
    return path.find(u"secret") == std::u16string_view::npos;
  };
  const auto results = run(query);
  EXPECT_EQ(names(results), std::vector<std::string>{"a.log"});
  EXPECT_EQ(results.found, 1u);
  // A refused file is still seen, but it is neither stored nor part of found.
  EXPECT_EQ(results.filesSeen, 2u);
}

TEST_F(FileSearchServiceTest, CancelAndRestartReportEachJobOnce) {
  makeFiles({"a.log", "sub/b.log"});
  EXPECT_FALSE(service_.isRunning());
  EXPECT_FALSE(service_.results().running);

  probe_.hold(executor_);
  service_.start(queryFor(u"*.log"));
  EXPECT_TRUE(service_.isRunning());
  // The job is still behind the held worker here, so the cancel comes before it has listed
  // anything, hence found is 0.
  service_.cancel();
  probe_.release();
  ASSERT_TRUE(probe_.waitCalls(1));
  auto results = service_.results();
  EXPECT_TRUE(results.cancelled);
  EXPECT_FALSE(results.running);
  EXPECT_EQ(results.found, 0u);

  probe_.hold(executor_);
  service_.start(queryFor(u"a.log"));
  // A second start replaces the first job, which is still queued.
  service_.start(queryFor(u"b.log"));
  EXPECT_TRUE(service_.isRunning()) << "the new job";
  probe_.release();
  // Three in total: one call from the first part and one from each of the two jobs here.
  ASSERT_TRUE(probe_.waitCalls(3)) << "the cancelled job still reports its end";
  results = service_.results();
  EXPECT_FALSE(results.cancelled);
  EXPECT_EQ(names(results), std::vector<std::string>{"sub/b.log"});
}

}  // namespace
}  // namespace qv
