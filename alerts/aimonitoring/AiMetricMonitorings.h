#pragma once
// The metric monitorings AI clients started in this run: a temporary monitor each, held by a lease of
// the activation service, never saved. Ended ones stay listed for a while so that clients can still ask
// about them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "alerts/activation/MonitorDefinition.h"
#include "metrics/definition/MetricDefinition.h"

namespace qv {

enum class AiMonitoringState : std::uint8_t { active = 0, expired = 1, stopped = 2 };

struct MetricMonitoringInfo {
  MonitorDefinition monitor;  // "AI: " and what it collects; runs only while its lease holds it
  std::vector<MetricDefinition> metrics;
  std::u16string setName;
  std::u16string target;     // what the set collects for: a process, an instance, or the machine
  std::u16string transport;  // "http" or "stdio"
  std::u16string leaseId;
  std::int64_t startedAt = 0;
  std::int64_t expiresAt = 0;
  std::int64_t endedAt = 0;
  AiMonitoringState state = AiMonitoringState::active;
  std::u16string endedBy;  // why it was stopped; empty when it ran to its end
  ResourceClass resourceClass = ResourceClass::light;
  std::uint64_t jobId = 0;
};

// What an AI client asks for.
struct MetricMonitoringRequest {
  std::u16string setId;
  std::u16string target;
  // The process (a process set) or the instance (an instance set) the set is applied to; a pid above 0
  // pins exactly that process, else a process is followed by its name.
  std::u16string choiceName;
  std::uint32_t pid = 0;
  std::uint32_t intervalMs = 5'000;
  std::int64_t durationMs = 600'000;
  std::u16string transport;  // "http" or "stdio"
  std::u16string description;
};

// Why a start or a stop was refused: the category the tools report ("not_found", "unavailable",
// "invalid_arguments", "resource_budget_denied"), the sentence, and details as JSON (may be empty).
struct AiMonitoringRefusal {
  std::u16string category;
  std::u16string message;
  std::u16string details;
};

class AiMetricMonitorings {
 public:
  static constexpr std::size_t kMaxMetrics = 32;
  static constexpr std::size_t kMaxActive = 3;
  static constexpr std::size_t kMaxEnded = 16;
  static constexpr std::int64_t kMaxDurationMs = 3'600'000;

  const std::vector<MetricMonitoringInfo>& entries() const { return entries_; }
  // Any state, exact id.
  const MetricMonitoringInfo* find(std::u16string_view id) const;
  MetricMonitoringInfo* find(std::u16string_view id);
  void add(MetricMonitoringInfo monitoring) { entries_.push_back(std::move(monitoring)); }
  void remove(std::u16string_view id);
  // The active entries whose lease no longer runs at `now` end: "expired" when the lease is gone or ran
  // out, else "stopped" with the lease's reason. The entries that ended now, after which the oldest ended
  // ones beyond kMaxEnded are dropped.
  std::vector<MetricMonitoringInfo> expire(const std::vector<ActivationLease>& leases, std::int64_t now);

 private:
  std::vector<MetricMonitoringInfo> entries_;  // in start order
};

// "MCP HTTP" for the HTTP transport, else "MCP stdio".
std::u16string_view aiClientLabel(std::u16string_view transport);
// "Started by an AI client (MCP HTTP) at {start}: {set} of {target} every {n} s, until {end}."
std::u16string aiMonitoringText(const MetricMonitoringInfo& monitoring,
                                const std::function<std::u16string(std::int64_t)>& timeText);
// The name without its "AI: " prefix.
std::u16string_view aiMonitoringLabel(const MetricMonitoringInfo& monitoring);

}  // namespace qv
