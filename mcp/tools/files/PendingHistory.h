#pragma once
// A log's history read from its folder's names on a worker, and the pending call that answers it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "mcp/pending/PendingTool.h"
#include "series/history/LogHistory.h"
#include "series/patterns/NamePattern.h"

namespace qv::mcp::detail {

struct HistoryJob {
  // One call on the worker; never runs again.
  bool run();

  std::u16string path;
  std::optional<NamePattern> pattern;
  std::u16string_view patternFrom = u"names";
  std::atomic<bool> cancelRequested{false};
  std::function<void()> wake;
  std::function<bool(std::u16string_view path)> accessFilter;  // may the name be read for AI clients

  std::mutex mutex;
  bool done = false;
  bool listed = false;
  LogHistory history;
};

class PendingHistory final : public PendingTool {
 public:
  static constexpr std::uint32_t kDeadlineMs = 10'000;

  PendingHistory(std::shared_ptr<HistoryJob> job, std::u16string rootId)
      : PendingTool(kDeadlineMs), job_(std::move(job)), rootId_(std::move(rootId)) {}

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  void cancel() override { job_->cancelRequested.exchange(true); }

 private:
  std::shared_ptr<HistoryJob> job_;
  std::u16string rootId_;
};

}  // namespace qv::mcp::detail
