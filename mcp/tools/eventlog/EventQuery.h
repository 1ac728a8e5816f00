#pragma once
// varnek_query_event_log: one read of an event log's time window on a worker, and the pending call that
// answers it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "eventlog/channel/IEventChannel.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/range/EventWindowRead.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/eventlog/EventLogAccess.h"

namespace qv::mcp::detail {

// The name AI clients call the tool by.
inline constexpr std::string_view kQueryEventLogTool = "varnek_query_event_log";

struct EventQueryJob {
  // One call on the worker; never runs again.
  bool run();

  EventChannelFactory factory;  // a copy of the window's, so the worker makes its own channel
  EventLogAccess access;
  EventFilter filter;
  std::int64_t from = 0;  // UTC ticks, both inclusive
  std::int64_t to = 0;
  std::uint32_t maxEvents = 100;
  std::shared_ptr<std::atomic<bool>> cancelRequested = std::make_shared<std::atomic<bool>>(false);
  std::function<void()> wake;

  std::mutex mutex;  // guards done, result and readMs once the worker has started
  bool done = false;
  EventQueryResult result;
  double readMs = 0;
};

class PendingEventQuery final : public PendingTool {
 public:
  static constexpr std::uint32_t kDeadlineMs = 9'000;

  PendingEventQuery(InvestigationEnvironment environment, std::shared_ptr<EventQueryJob> job,
                    std::uint32_t maxMessageBytes)
      : PendingTool(kDeadlineMs),
        environment_(std::move(environment)),
        job_(std::move(job)),
        maxMessageBytes_(maxMessageBytes) {}

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  void cancel() override { job_->cancelRequested->store(true); }

 private:
  InvestigationEnvironment environment_;
  std::shared_ptr<EventQueryJob> job_;
  std::uint32_t maxMessageBytes_ = 1'024;
};

// "critical", "error", "warning", "information" (0 and 4), "verbose", else "other".
std::u16string_view eventLevelText(std::uint32_t level);
// "evq-" and 12 hex digits of the SHA-256 of the channel, the filter and the window; maxEvents is no part.
std::u16string eventQueryId(std::u16string_view channel, const EventFilter& filter, std::int64_t from,
                            std::int64_t to);

}  // namespace qv::mcp::detail
