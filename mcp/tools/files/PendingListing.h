#pragma once
// An archive's entries listed on a worker from its directory or headers, and the pending call that
// answers one page of them.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mcp/pending/PendingTool.h"
#include "sources/archive/ArchiveEntryListing.h"

namespace qv::mcp::detail {

struct ListingJob : std::enable_shared_from_this<ListingJob> {
  // One call on the worker; never runs again.
  bool run();

  std::u16string path;
  std::u16string include;
  std::uint64_t offset = 0;
  std::uint32_t maxEntries = 200;
  std::atomic<bool> cancelRequested{false};
  std::function<void()> wake;

  std::mutex mutex;
  bool done = false;
  std::optional<ArchiveListing> listing;
  ArchiveFailure failure = ArchiveFailure::None;
};

class PendingListing final : public PendingTool {
 public:
  static constexpr std::uint32_t kDeadlineMs = 10'000;

  PendingListing(std::shared_ptr<ListingJob> job, std::u16string rootId)
      : PendingTool(kDeadlineMs), job_(std::move(job)), rootId_(std::move(rootId)) {}

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  void cancel() override { job_->cancelRequested.exchange(true); }

 private:
  std::shared_ptr<ListingJob> job_;
  std::u16string rootId_;
};

}  // namespace qv::mcp::detail
