#pragma once
// Decides for every alert and conditional monitor (the targets) whether it runs now and why: always,
// in the windows of its schedule, or while a lease holds it. Keeps the leases that the user, AI clients
// and firing alerts start, refuses those that would loop, go too deep, exceed the limits or start an
// unapproved Heavy collection, and records every start, end and refusal. Its files are written by
// flush() on a worker; every other operation runs on the window thread with the caller's clock.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alerts/activation/Activation.h"
#include "alerts/activation/ActivationLease.h"
#include "alerts/activation/ActivationStatus.h"
#include "alerts/activation/ScheduleEvaluation.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/time/TimeZoneRules.h"

namespace qv {

// An alert that fired for an incident, with what its onFire list activates.
struct FiringAlert {
  std::u16string id;
  std::u16string name;
  std::uint32_t number = 0;
  std::u16string occurrenceId;
  std::vector<OnFireActivation> onFire;
};

inline constexpr std::size_t kMaxChainIds = 3;
inline constexpr std::size_t kMaxActiveLeases = 256;
inline constexpr std::size_t kMaxClientLeases = 3;
inline constexpr std::size_t kSessionHistoryEvents = 500;
inline constexpr std::int64_t kMaxUserDurationMs = 604'800'000;
inline constexpr std::int64_t kMaxClientDurationMs = 3'600'000;
inline constexpr std::uint64_t kHistoryCompactAfterLines = 10'000;
inline constexpr std::size_t kHistoryKeptLines = 5'000;

class ActivationService {
 public:
  struct Target {
    ActivationTarget kind = ActivationTarget::alert;
    std::u16string id;
    std::u16string name;
    Activation activation;
    ResourceClass resource = ResourceClass::light;
    bool enabled = true;
  };

  ActivationService(std::u16string folder, bool writesFiles, std::shared_ptr<const TimeZoneRules> rules);
  ActivationService(const ActivationService&) = delete;
  ActivationService& operator=(const ActivationService&) = delete;

  void setTargets(std::vector<Target> targets, std::int64_t now);
  const std::vector<Target>& targets() const { return targets_; }
  // True when a target started or stopped running or a lease expired.
  bool evaluate(std::int64_t now);
  ActivationStatus status(ActivationTarget kind, std::u16string_view id, std::int64_t now);
  bool isActive(ActivationTarget kind, std::u16string_view id, std::int64_t now);
  // The next lease expiry or window boundary after `now`; 0 when none.
  std::int64_t nextChange(std::int64_t now);

  // One lease per processed onFire item (at most 8), refused ones included.
  std::vector<ActivationLease> applyOnFire(const FiringAlert& alert, std::int64_t now);
  std::vector<std::u16string> chainFor(std::u16string_view alertId, std::int64_t now) const;
  Checked<ActivationLease> startByUser(std::u16string_view monitorId, std::int64_t durationMs,
                                       std::int64_t now);
  Checked<ActivationLease> startMonitorForClient(std::u16string_view monitorId, std::int64_t durationMs,
                                                 std::u16string_view client, std::int64_t now);
  bool revokeLease(std::u16string_view leaseId, std::int64_t now, std::u16string_view reason);
  // Ends every lease of the target; its schedule is not affected.
  std::size_t stopByUser(ActivationTarget kind, std::u16string_view id, std::int64_t now);
  std::size_t activeClientLeaseCount(std::int64_t now) const;
  std::vector<ActivationLease> leasesOf(ActivationTarget kind, std::u16string_view id) const;
  std::vector<ActivationLease> leases() const { return leases_; }
  std::vector<ActivationEvent> sessionHistory() const { return {history_.begin(), history_.end()}; }
  void recordEvent(const ActivationEvent& event);
  // Queues the text of activations.json with the leases that survive a restart.
  void persistLeases();

  // Reads activations.json once at start: leases that ended meanwhile expire, the others resume.
  Checked<void> load(std::int64_t now);
  // Writes what is pending; runs on a worker (and once more when the window goes).
  Status flush();
  bool hasPendingWrites() const;
  bool writesFiles() const;

  static bool isActiveAt(const ActivationLease& lease, std::int64_t t) {
    return lease.state == LeaseState::active && (lease.expires == 0 || t < lease.expires);
  }

 private:
  struct LastState {
    bool inWindow = false;
    bool active = false;
  };
  struct CachedSchedule {
    std::int64_t computedAt = 0;
    std::int64_t validUntil = 0;
    ScheduleState state;
  };
  using TargetKey = std::pair<ActivationTarget, std::u16string>;

  const Target* findTarget(ActivationTarget kind, std::u16string_view id) const;
  const ScheduleState& scheduleState(const Target& target, std::int64_t now);
  ActivationStatus statusOf(const Target& target, std::int64_t now);
  bool blocked(const Target& target) const;
  std::size_t activeLeaseCount(std::int64_t now) const;
  ActivationEvent leaseEvent(const ActivationLease& lease, std::u16string event, std::int64_t now,
                             std::int64_t until, std::u16string note) const;
  ActivationLease newLease(const Target* target, ActivationTarget kind, std::u16string_view targetId,
                           std::int64_t now, std::int64_t durationMs) const;
  Status appendHistory(const std::vector<std::string>& lines);

  std::u16string folder_;
  bool writesFiles_ = false;  // guarded by stateLock_: flush() reads it on a worker
  std::shared_ptr<const TimeZoneRules> rules_;
  std::vector<Target> targets_;
  std::vector<ActivationLease> leases_;
  std::map<TargetKey, LastState> lastStates_;
  std::map<TargetKey, CachedSchedule> scheduleCache_;
  std::deque<ActivationEvent> history_;

  mutable std::mutex stateLock_;
  std::u16string pendingText_;
  bool textPending_ = false;
  std::vector<std::string> pendingLines_;

  std::mutex writeLock_;
  std::uint64_t linesSinceCompaction_ = 0;  // guarded by writeLock_
};

}  // namespace qv
