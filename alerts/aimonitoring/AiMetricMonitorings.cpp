/*
 * Holds the monitorings in one list in start order, where active and ended entries sit side by
 * side until the ended ones are trimmed. Lookup and removal go by the monitor's id. expire()
 * compares the active entries with the leases it is given, closes those whose lease no longer runs
 * and returns copies of them. The functions below it turn an entry into text for people.
 */
#include "alerts/aimonitoring/AiMetricMonitorings.h"

#include <algorithm>

#include "core/base/Format.h"

namespace qv {
namespace {

constexpr std::u16string_view kPrefix = u"AI: ";

// An `expires` of 0 means no end. The end itself is already outside: with expires 1000, the lease
// runs at 999 and not at 1000.
bool leaseRuns(const ActivationLease& lease, std::int64_t now) {
  return lease.state == LeaseState::active && (lease.expires == 0 || now < lease.expires);
}

}  // namespace

const MetricMonitoringInfo* AiMetricMonitorings::find(std::u16string_view id) const {
  for (const MetricMonitoringInfo& entry : entries_)
    if (entry.monitor.id == id) return &entry;
  return nullptr;
}

// The pointer leads into the vector, so add(), remove() or expire() may leave it dangling.
MetricMonitoringInfo* AiMetricMonitorings::find(std::u16string_view id) {
  for (MetricMonitoringInfo& entry : entries_)
    if (entry.monitor.id == id) return &entry;
  return nullptr;
}

void AiMetricMonitorings::remove(std::u16string_view id) {
  std::erase_if(entries_, [id](const MetricMonitoringInfo& entry) { return entry.monitor.id == id; });
}

std::vector<MetricMonitoringInfo> AiMetricMonitorings::expire(const std::vector<ActivationLease>& leases,
                                                              std::int64_t now) {
  std::vector<MetricMonitoringInfo> ended;
  for (MetricMonitoringInfo& entry : entries_) {
    if (entry.state != AiMonitoringState::active) continue;
    const auto lease = std::find_if(leases.begin(), leases.end(), [&entry](const ActivationLease& held) {
      return held.id == entry.leaseId;
    });
    if (lease != leases.end() && leaseRuns(*lease, now)) continue;
    // A lease still marked active gets here only once its end has passed; the owner may not have
    // updated its state yet.
    const bool ranOut = lease == leases.end() || lease->state == LeaseState::expired ||
                        (lease->state == LeaseState::active && lease->expires != 0 && now >= lease->expires);
    entry.state = ranOut ? AiMonitoringState::expired : AiMonitoringState::stopped;
    entry.endedAt = lease != leases.end() && lease->ended != 0 ? lease->ended : now;
    // The lease is read only when it was found, since a missing one counts as run out.
    entry.endedBy = ranOut ? std::u16string() : lease->reason;
    ended.push_back(entry);
  }
  if (ended.empty()) return ended;
  std::size_t endedCount = static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(),
      [](const MetricMonitoringInfo& entry) { return entry.state != AiMonitoringState::active; }));
  // Erases from the front, so the earliest started ended entries go first and active ones are
  // stepped over. With 18 ended entries, two go. An entry that ended just now can be among them,
  // yet the caller still has its copy in `ended`.
  for (auto it = entries_.begin(); endedCount > kMaxEnded && it != entries_.end();) {
    if (it->state == AiMonitoringState::active) {
      ++it;
      continue;
    }
    it = entries_.erase(it);
    --endedCount;
  }
  return ended;
}

std::u16string_view aiClientLabel(std::u16string_view transport) {
  return transport == u"http" ? u"MCP HTTP" : u"MCP stdio";
}

std::u16string_view aiMonitoringLabel(const MetricMonitoringInfo& monitoring) {
  std::u16string_view name = monitoring.monitor.name;
  // The result is a view into the monitoring's own name and must not outlive it.
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  return name;
}

std::u16string aiMonitoringText(const MetricMonitoringInfo& monitoring,
                                const std::function<std::u16string(std::int64_t)>& timeText) {
  return format(u"Started by an AI client ({}) at {}: {} of {} every {} s, until {}.",
                aiClientLabel(monitoring.transport), timeText(monitoring.startedAt), monitoring.setName,
                monitoring.target, monitoring.monitor.intervalMs / 1'000, timeText(monitoring.expiresAt));
}

}  // namespace qv
