/*
 * Drives the archive jobs through a fake window that records every request that matters to the
 * tests. A call to openArchivePath or readMemberExcerpt adds a job, the executor does the reading,
 * and a post tells the window that a result waits. The fake only counts that post, so nothing is
 * delivered until the test itself calls OnArchiveMemberRead. Each test that starts a job therefore
 * waits for the posts first, then delivers, then looks at what the host recorded.
 */
#include "sources/archive/ArchiveMemberJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::Filter;
using test::Format;

// Records what the engine asks of the window.
class FakeHost : public IArchiveJobHost {
 public:
  struct Finished {
    std::uint64_t jobId;
    ArchiveJobState state;
    std::u16string text;
  };

  // Ids start at 1 and rise by one. The cancel callbacks are kept but not run.
  std::uint64_t addJob(const ArchiveJobEntry& entry, std::function<void()> cancel) override {
    titles.push_back(entry.title);
    cancels.push_back(std::move(cancel));
    return ++lastJobId;
  }
  void setJobResultTarget(std::uint64_t, const std::u16string& displayPath, const std::u16string&) override {
    targets.push_back(displayPath);
  }
  void finishJob(std::uint64_t jobId, ArchiveJobState state, const std::u16string& text) override {
    finished.push_back({jobId, state, text});
  }
  void refreshJobs() override {}
  void setStatus(const std::u16string& text, bool isError) override {
    status = text;
    statusIsError = isError;
  }
  void recordOpenFailure(const std::u16string& displayPath, const std::u16string&) override {
    failedPaths.push_back(displayPath);
  }
  bool browseArchive(const std::u16string& archivePath) override {
    browsed.push_back(archivePath);
    return true;
  }
  // Answers from the paths that openVirtualDocument recorded, which is how a second open of the
  // same member finds its tab.
  bool showOpenDocument(std::u16string_view displayPath, const MemberOpenRequest&) override {
    for (const auto& open : openDocuments) {
      if (open == displayPath) return true;
    }
    return false;
  }
  // Takes over the source, so a test can still read from it after the job has ended.
  Status openVirtualDocument(std::unique_ptr<ArchiveEntrySource> source, const CompressedMemberRef& member,
                             const MemberOpenRequest&) override {
    openDocuments.push_back(member.displayPath());
    sources.push_back(std::move(source));
    return ok();
  }
  void copyText(const std::u16string& text, const std::u16string& what) override {
    copied = text;
    copiedWhat = what;
  }
  void showReadOnlyText(const std::u16string& title, const std::u16string& text, std::uint64_t,
                        std::uint64_t) override {
    shownTitle = title;
    shownText = text;
  }
  // Delivers nothing itself; it raises the count under the lock and wakes waitForPosts.
  void postArchiveMemberRead() override {
    std::lock_guard lock(mutex);
    ++posts;
    posted.notify_all();
  }

  // The window thread waits for `count` messages in all.
  bool waitForPosts(int count) {
    std::unique_lock lock(mutex);
    // The predicate looks at the count first, so a post that came before the wait isn't lost.
    // After 60 seconds without enough posts the result is false and the test fails instead of
    // hanging. The count is never reset: a second wait in one test must ask for the new total.
    return posted.wait_for(lock, std::chrono::seconds(60), [&] { return posts >= count; });
  }

  std::uint64_t lastJobId = 0;
  std::vector<std::u16string> failedPaths;
  std::vector<std::u16string> titles;
  std::vector<std::function<void()>> cancels;
  std::vector<std::u16string> targets;
  std::vector<Finished> finished;
  std::u16string status;
  bool statusIsError = false;
  std::vector<std::u16string> browsed;
  std::vector<std::u16string> openDocuments;
  std::vector<std::unique_ptr<ArchiveEntrySource>> sources;
  std::u16string copied, copiedWhat, shownTitle, shownText;

  // Guards `posts` alone; the recorded fields above are written and read without it.
  std::mutex mutex;
  std::condition_variable posted;
  int posts = 0;
};

// A request on a three-line compressed log of 19 bytes.
MemberExcerptRequest smallLogRequest(const test::TempFolder& folder) {
  // Byte offsets for the ranges in the tests: "zero" starts at 0, "one two" at 5 and "three" at
  // 13, with newlines at 4, 12 and 18. The caller sets the range.
  std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, Filter::Gzip, "zero\none two\nthree\n");
  MemberExcerptRequest request;
  request.member = test::memberOf(gz);
  return request;
}

// The order of the members matters: `jobs` is built from the three above it and is destroyed
// before them.
struct JobsFixture {
  FakeHost host;
  std::unique_ptr<TaskExecutor> executor = makeTaskExecutor(1, false);
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  ArchiveMemberJobs jobs{host, executor.get(), alive};
  // Runs before any member is destroyed, so work still in progress during the shutdown finds the
  // host, the flag and the jobs alive.
  ~JobsFixture() { executor->shutdown(5000); }
};

TEST(ArchiveMemberJobsTest, PathsThatAreNotOpenedHere) {
  JobsFixture f;
  test::TempFolder folder;
  std::string zip = folder.path("logs.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"api/api.log", "a\n"}});
  EXPECT_FALSE(f.jobs.openArchivePath(utf8ToUtf16(folder.path("plain.log")), {}));
  // A gzip log is a single stream, so a path with an entry after it isn't taken.
  EXPECT_FALSE(f.jobs.openArchivePath(utf8ToUtf16(folder.path("app.log.gz::x")), {}));
  EXPECT_TRUE(f.jobs.openArchivePath(utf8ToUtf16(zip), {}));
  ASSERT_EQ(f.host.browsed.size(), 1u);
  EXPECT_EQ(f.host.browsed[0], utf8ToUtf16(zip));
  EXPECT_EQ(f.host.status, u"Listing logs.zip in the Explorer - open an entry to read it");
  EXPECT_TRUE(f.jobs.openJobs().empty());
}

TEST(ArchiveMemberJobsTest, OpensAMemberOnceAsATab) {
  JobsFixture f;
  test::TempFolder folder;
  std::string zip = folder.path("logs.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"api/api.log", "first line\n"}});
  std::u16string path = utf8ToUtf16(zip) + u"::api/api.log";
  // The job stays listed until OnArchiveMemberRead runs below, however fast the read is. That
  // makes the two repeated opens meet an unfinished job each time.
  EXPECT_TRUE(f.jobs.openArchivePath(path, {}));
  EXPECT_EQ(f.host.titles.at(0), u"Open an archive entry as a tab");
  EXPECT_TRUE(f.jobs.openArchivePath(path, {}));  // while the first is listed
  EXPECT_EQ(f.host.status, u"logs.zip :: api/api.log is being opened (Jobs shows it)");
  // One that waits for an answer is told, never left waiting.
  std::u16string answer;
  MemberOpenRequest waiting;
  waiting.failed = [&answer](const std::u16string& reason) { answer = reason; };
  EXPECT_TRUE(f.jobs.openArchivePath(path, waiting));
  EXPECT_EQ(answer, u"it is being opened already");
  EXPECT_EQ(f.jobs.openJobs().size(), 1u);

  ASSERT_TRUE(f.host.waitForPosts(1));
  f.jobs.OnArchiveMemberRead();
  EXPECT_TRUE(f.jobs.openJobs().empty());
  ASSERT_EQ(f.host.finished.size(), 1u);
  EXPECT_EQ(f.host.finished[0].state, ArchiveJobState::Completed);
  // The text begins with a measured time, so just its fixed part is compared.
  EXPECT_NE(f.host.finished[0].text.find(u"ms - read where it lies"), std::u16string::npos);
  ASSERT_EQ(f.host.sources.size(), 1u);
  EXPECT_TRUE(f.host.sources[0]->isArchiveEntry());
  // Smaller than the 11 bytes of the entry, so the read must fill it and report 5.
  std::vector<std::uint8_t> buffer(5);
  EXPECT_EQ(*f.host.sources[0]->readAt(0, buffer), 5u);
  EXPECT_EQ(
      f.host.status,
      u"Opened logs.zip :: api/api.log - read-only, read where it lies in the archive (its end is indexed in "
      u"the background)");

  EXPECT_TRUE(f.jobs.openArchivePath(path, {}));  // now open: its tab is shown
  EXPECT_TRUE(f.jobs.openJobs().empty());
}

TEST(ArchiveMemberJobsTest, UnreadableMemberFailsTheJob) {
  JobsFixture f;
  test::TempFolder folder;
  std::string zip = folder.path("logs.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"a.log", "a\n"}});
  // The path is well formed, so the call accepts it; that the entry is missing comes out in the
  // job, as a failed state and an error status.
  EXPECT_TRUE(f.jobs.openArchivePath(utf8ToUtf16(zip) + u"::missing.log", {}));
  ASSERT_TRUE(f.host.waitForPosts(1));
  f.jobs.OnArchiveMemberRead();
  ASSERT_EQ(f.host.finished.size(), 1u);
  EXPECT_EQ(f.host.finished[0].state, ArchiveJobState::Failed);
  EXPECT_EQ(f.host.finished[0].text, archiveErrorText(ArchiveFailure::NotThere));
  EXPECT_TRUE(f.host.statusIsError);
  EXPECT_TRUE(f.host.sources.empty());
}

TEST(ArchiveMemberJobsTest, CopyLineGoesToTheClipboard) {
  JobsFixture f;
  test::TempFolder folder;
  MemberExcerptRequest request = smallLogRequest(folder);
  // Bytes 9 to 11 are just "two", but the copy below is the whole line "one two" without its
  // newline.
  request.range = {9, 12};
  f.jobs.readMemberExcerpt(request, u"app.log.gz", true, u"the line");
  EXPECT_EQ(f.host.titles.at(0), u"Copy from a compressed log");
  ASSERT_TRUE(f.host.waitForPosts(1));
  f.jobs.OnArchiveMemberRead();
  EXPECT_EQ(f.host.copied, u"one two");
  EXPECT_EQ(f.host.copiedWhat, u"the line");
  ASSERT_EQ(f.host.finished.size(), 1u);
  EXPECT_EQ(f.host.finished[0].state, ArchiveJobState::Completed);
  // Counts the whole log of 19 bytes, not the 7 that were copied.
  EXPECT_EQ(f.host.finished[0].text, u"19 B decompressed");
}

TEST(ArchiveMemberJobsTest, ANewerExcerptCancelsTheOlderOne) {
  JobsFixture f;
  test::TempFolder folder;
  MemberExcerptRequest request = smallLogRequest(folder);
  request.range = {0, 4};
  request.contextLines = 1;
  f.jobs.readMemberExcerpt(request, u"first", false, {});
  request.range = {14, 19};
  f.jobs.readMemberExcerpt(request, u"second", false, {});
  // The replaced job posts as well, so both posts are awaited; the single delivery below then
  // finishes both jobs.
  ASSERT_TRUE(f.host.waitForPosts(2));
  f.jobs.OnArchiveMemberRead();
  ASSERT_EQ(f.host.finished.size(), 2u);
  // Byte 14 lies in "three", and one line of context moves the start back to byte 5. The end, 18,
  // leaves out the last newline, and the lines are joined with CRLF for display.
  EXPECT_EQ(f.host.shownText, u"one two\r\nthree");
  EXPECT_EQ(f.host.shownTitle, u"second - decompressed bytes 5..18 (read-only)");
  EXPECT_EQ(f.host.status, u"second: read 19 B to the result");
}

}  // namespace
}  // namespace qv
