// The file fingerprints component with a fake window: its commands wait for the hash service, and
// Calculate SHA-256 of This File needs a file.

#include "app/filehash/FileHashComponent.h"

#include <gtest/gtest.h>

#include <string>

#include "app/framehost/CommandTable.h"
#include "app/framehost/IActiveViewSource.h"
#include "app/framehost/IStatusSink.h"
#include "app/framehost/ITaskExecutors.h"
#include "evidence/filehash/FileHashService.h"
#include "jobs/joblist/JobList.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kHashCommand = 40872;
constexpr std::uint16_t kHashResultsCommand = 40873;

class FakeHashWindow : public IFileHashHost,
                       public IStatusSink,
                       public IActiveViewSource,
                       public ITaskExecutors {
 public:
  JobList& jobList() override { return jobs_; }
  QWidget* dialogOwner() override { return nullptr; }
  void refreshJobProgress() override {}
  void exportFileHashes(QWidget*, HashExportRequest) override {}
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  std::u16string status;
  bool statusIsProblem = false;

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
  EXPECT_FALSE(table.state(kHashCommand)->enabled);
  EXPECT_FALSE(table.state(kHashResultsCommand)->enabled);

  hashes.startFileHashes();
  ASSERT_NE(hashes.fileHashService(), nullptr);
  EXPECT_TRUE(table.state(kHashResultsCommand)->enabled);
  EXPECT_FALSE(table.state(kHashCommand)->enabled);  // no tab is open

  // A command that arrives anyway says what to do instead.
  EXPECT_TRUE(table.run(kHashCommand));
  EXPECT_EQ(window.status,
            u"Open a file first - or select files in the File Explorer and choose Calculate SHA-256.");
  EXPECT_TRUE(window.statusIsProblem);
  EXPECT_FALSE(hashes.syncFileHashJobFeed());  // nothing was asked
  hashes.shutdownFileHashes();
}

}  // namespace
}  // namespace qv::app
