// The file fingerprints component with a fake window: its commands wait for the hash service, and
// Calculate SHA-256 of This File needs a file.

#include "app/filehash/FileHashComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "evidence/filehash/FileHashService.h"
#include "jobs/joblist/JobList.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

// The tests look commands up by these numbers and dereference the state unchecked, so they must
// equal the ids that registerCommands() enters in the table.
constexpr std::uint16_t kHashCommand = 40872;
constexpr std::uint16_t kHashResultsCommand = 40873;

// A window with no tab, no dialog owner and no executors; it keeps a real job list, the last
// status and a count of progress refreshes.
class FakeHashWindow : public IFileHashHost,
                       public IStatusSink,
                       public IActiveViewSource,
                       public ITaskExecutors {
 public:
  JobList& jobList() override { return jobs_; }
  QWidget* dialogOwner() override { return nullptr; }
  void refreshJobProgress() override { ++jobRefreshes; }
  void exportFileHashes(QWidget*, HashExportRequest) override {}
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  // The null document is what keeps the hash command disabled after the service has started.
  DocumentSession* activeDocument() const override { return nullptr; }
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  std::u16string status;
  bool statusIsProblem = false;
  int jobRefreshes = 0;

 private:
  JobList jobs_;
};

TEST(FileHashComponentTest, ItsCommandsWaitGrayedForTheServiceAndHashingNeedsAFile) {
  FakeHashWindow window;
  int posts = 0;
  test::FrameServicesStandIn standIn;
  FileHashComponent hashes(standIn.servicesOf(window), window, {}, [&] { ++posts; });
  CommandTable table;
  hashes.registerCommands(table);
  // Both commands are registered before startFileHashes(), so they exist but are disabled.
  EXPECT_FALSE(table.state(kHashCommand)->enabled);
  EXPECT_FALSE(table.state(kHashResultsCommand)->enabled);

  hashes.startFileHashes();
  ASSERT_NE(hashes.fileHashService(), nullptr);
  // From here the two commands differ: showing results needs only the service, hashing this file
  // also needs an open document.
  EXPECT_TRUE(table.state(kHashResultsCommand)->enabled);
  EXPECT_FALSE(table.state(kHashCommand)->enabled);  // no tab is open

  // A command that arrives anyway says what to do instead.
  EXPECT_TRUE(table.run(kHashCommand));
  // run() returned true although the command is disabled, so the handler checks for a file itself
  // and explains through the status.
  EXPECT_EQ(window.status,
            u"Open a file first - or select files in the File Explorer and choose Calculate SHA-256.");
  EXPECT_TRUE(window.statusIsProblem);
  EXPECT_FALSE(hashes.syncJobFeed());  // nothing was asked
  hashes.shutdownFileHashes();
}

TEST(FileHashComponentTest, FilesAskedBeforeTheServiceWaitAndBecomeBatchesWhenItStarts) {
  FakeHashWindow window;
  test::FrameServicesStandIn standIn;
  FileHashComponent hashes(standIn.servicesOf(window), window, {}, [] {});
  // Two separate calls must stay two batches, one of two files and one of a single file, not one
  // batch of three.
  hashes.requestFileHashes({u"/var/log/a.log", u"/var/log/b.log"});
  hashes.requestFileHashes({u"/var/log/c.log"});
  EXPECT_EQ(window.status, u"SHA-256 will be calculated once the window has started.");
  // The request is kept for later, not refused, so the message is no problem and no job progress
  // is refreshed yet.
  EXPECT_FALSE(window.statusIsProblem);
  EXPECT_EQ(window.jobRefreshes, 0);

  hashes.startFileHashes();
  // The second request, c.log, is therefore at index 0 and the first, with a.log and b.log, at
  // index 1.
  const std::vector<FileHashService::Batch> batches = hashes.fileHashService()->batches();  // newest first
  ASSERT_EQ(batches.size(), 2U);
  ASSERT_EQ(batches[1].results.size(), 2U);
  EXPECT_EQ(batches[1].results[1].path, u"/var/log/b.log");
  ASSERT_EQ(batches[0].results.size(), 1U);
  EXPECT_EQ(batches[0].results[0].path, u"/var/log/c.log");
  // One refresh covers both batches.
  EXPECT_EQ(window.jobRefreshes, 1);
  EXPECT_TRUE(hashes.syncJobFeed());

  // The first start used up the waiting requests; if they were kept, this one would raise the
  // count from two to four.
  hashes.startFileHashes();  // a second start asks nothing again
  EXPECT_EQ(hashes.fileHashService()->batches().size(), 2U);
  hashes.shutdownFileHashes();
}

}  // namespace
}  // namespace qv::app
