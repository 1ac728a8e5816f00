#pragma once
// A workspace over documents written to a temporary folder, for tests that drive the views' find and
// count jobs from the test thread as the window would. The job notifications are counted and wake
// the waits.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::test {

class WorkspaceJobsHarness {
 protected:
  WorkspaceJobsHarness() : first_(1, false), second_(2, false) {
    Workspace::Callbacks callbacks;
    callbacks.viewJobProgress = [this](std::uint32_t) {
      std::lock_guard lock(mutex_);
      ++notifications_;
      notified_.notify_all();
    };
    workspace_ = std::make_unique<Workspace>(Settings(), first_, second_, std::move(callbacks));
  }
  ~WorkspaceJobsHarness() { stopWorkspaceJobs(); }

  // Tasks still running end before the members they report to go; a derived fixture calls it before
  // its own finder goes.
  void stopWorkspaceJobs() {
    workspace_.reset();
    second_.shutdown(60'000);
  }

  std::uint32_t openView(const std::string& name, std::string_view content) {
    const std::string path = folder_.write(name, content);
    auto opened = workspace_->openDocument(utf8ToUtf16(path), {});
    EXPECT_TRUE(opened);
    return opened ? opened->viewId : 0;
  }

  template <typename Job>
  bool waitFinished(const std::shared_ptr<Job>& job) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(job->mutex);
        if (job->finished) return true;
      }
      std::unique_lock lock(mutex_);
      notified_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return false;
  }

  int notifications() {
    std::lock_guard lock(mutex_);
    return notifications_;
  }

  TempFolder folder_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  std::mutex mutex_;
  std::condition_variable notified_;
  int notifications_ = 0;
};

}  // namespace qv::test
