/*
 * Works out whether each target is active from its base setting, its schedule and the leases on
 * it, and turns differences between two evaluations into events. statusOf gathers the reasons for
 * one target; evaluate first marks expired leases, then compares each status with lastStates_ and
 * records what changed. After a change to targets or leases, evaluate has to run again, as
 * setTargets does itself. Events and the text of the saved leases are only queued here under
 * stateLock_, for flush to write; targets, leases, schedule cache and session history are used
 * without a lock and belong to one thread.
 */
#include "alerts/activationservice/ActivationService.h"

#include <algorithm>

#include "alerts/activation/ActivationsFile.h"
#include "alerts/activation/ScheduleText.h"
#include "core/base/Format.h"

namespace qv {

namespace {

constexpr std::int64_t kScheduleCacheTicks = 36'000'000'000;  // one hour
constexpr std::u16string_view kHeavyBlocked =
    u"Heavy resource class - not started without the user's approval (its activation settings)";

bool inWindow(const ActivationStatus& status) {
  return std::any_of(status.reasons.begin(), status.reasons.end(),
                     [](const ActivationReason& r) { return r.kind == ActivationReasonKind::window; });
}

}  // namespace

// `rules` may be null: statusOf then returns an empty status, so no target is active, and
// nextChange looks at leases only.
ActivationService::ActivationService(std::u16string folder, bool writesFiles,
                                     std::shared_ptr<const TimeZoneRules> rules)
    : folder_(std::move(folder)), writesFiles_(writesFiles), rules_(std::move(rules)) {}

// The cache must be emptied because a target can keep its id and get another schedule. Pointers
// from findTarget and references from scheduleState are invalid after this call.
void ActivationService::setTargets(std::vector<Target> targets, std::int64_t now) {
  targets_ = std::move(targets);
  scheduleCache_.clear();
  // Targets that are gone lose their last state, so that one coming back counts as new.
  std::map<TargetKey, LastState> kept;
  for (const Target& target : targets_) {
    const auto found = lastStates_.find({target.kind, target.id});
    if (found != lastStates_.end()) kept.insert(*found);
  }
  lastStates_ = std::move(kept);
  evaluate(now);
}

// The pointer leads into targets_ and holds only until the next setTargets. Null means that no
// target has this kind and id.
const ActivationService::Target* ActivationService::findTarget(ActivationTarget kind,
                                                               std::u16string_view id) const {
  for (const Target& target : targets_)
    if (target.kind == kind && target.id == id) return &target;
  return nullptr;
}

// Needs rules_ to be set; the callers check it. The reference leads into scheduleCache_, and a
// later call for the same target can change what it shows.
const ScheduleState& ActivationService::scheduleState(const Target& target, std::int64_t now) {
  CachedSchedule& cached = scheduleCache_[{target.kind, target.id}];
  // A clock set back, or a boundary reached, makes the cached answer stale.
  if (cached.computedAt == 0 || now < cached.computedAt || now >= cached.validUntil) {
    cached.state = evaluateSchedule(target.activation.schedule, now, *rules_);
    cached.computedAt = now;
    const std::int64_t boundary = cached.state.active ? cached.state.until : cached.state.nextStart;
    const std::int64_t limit = now + kScheduleCacheTicks;
    // The answer holds until the next boundary, but for at most an hour. A window that ends in 10
    // minutes gives 10 minutes, a start 3 hours away gives one hour, and so does a boundary of 0
    // or one already past.
    cached.validUntil = boundary > now ? std::min(boundary, limit) : limit;
  }
  return cached.state;
}

bool ActivationService::blocked(const Target& target) const {
  return target.resource == ResourceClass::heavy && !target.activation.heavyApproved;
}

// Collects every reason that holds at `now`, not just the first. The target's enabled flag plays
// no part, so callers that need to know whether it runs must check the flag as isActive does.
ActivationStatus ActivationService::statusOf(const Target& target, std::int64_t now) {
  ActivationStatus status;
  if (!rules_) return status;
  status.resourceClass = target.resource;
  status.conditional = target.activation.base != ActivationBase::always;
  // Keeps the earliest time after `now`. 0 stands for no change, so a lease without end, whose
  // expires is 0, adds nothing.
  const auto noteChange = [&status, now](std::int64_t t) {
    if (t > now && (status.nextChange == 0 || t < status.nextChange)) status.nextChange = t;
  };
  if (target.activation.base == ActivationBase::always) {
    status.reasons.push_back({ActivationReasonKind::always, u"Always active", 0, 0, {}, {}});
  } else if (target.activation.base == ActivationBase::scheduled) {
    const ScheduleState& state = scheduleState(target, now);
    status.zoneUnknown = state.zoneMissing;
    if (state.active) {
      status.reasons.push_back({ActivationReasonKind::window,
                                u"Scheduled window " + scheduleText(target.activation.schedule),
                                state.since,
                                state.until,
                                {},
                                {}});
      noteChange(state.until);
    } else {
      status.nextWindowStart = state.nextStart;
      noteChange(state.nextStart);
    }
  }
  // Each active lease adds a reason of its own, also on a target that is always active or in its
  // window. isActiveAt checks the time as well as the state, so an expired lease no longer counts
  // even before evaluate has marked it.
  for (const ActivationLease& lease : leases_) {
    if (lease.target != target.kind || lease.targetId != target.id || !isActiveAt(lease, now)) continue;
    std::u16string text;
    if (lease.origin == LeaseOrigin::user) {
      text = u"Started by the user";
    } else if (lease.origin == LeaseOrigin::aiClient) {
      text = u"Started by an AI client";
      if (!lease.client.empty()) text += u" (" + lease.client + u")";
    } else {
      text = format(u"Alert \"{}\" (#{}) incident {}", lease.originAlertName, lease.originAlertNumber,
                    lease.originOccurrenceId);
    }
    status.reasons.push_back({ActivationReasonKind::lease, std::move(text), lease.activated, lease.expires,
                              lease.id, lease.originOccurrenceId});
    noteChange(lease.expires);
  }
  status.active = !status.reasons.empty();
  // `active` stays true on a blocked target: there are reasons to run, but it must not. Read
  // `active` together with blockedReason. An always active Heavy target is blocked in the same way
  // until it is approved.
  if (status.active && blocked(target)) status.blockedReason = kHeavyBlocked;
  return status;
}

ActivationStatus ActivationService::status(ActivationTarget kind, std::u16string_view id, std::int64_t now) {
  const Target* target = findTarget(kind, id);
  return target != nullptr ? statusOf(*target, now) : ActivationStatus{};
}

// The answer to whether a target runs: it must exist, be enabled, have a reason and not be
// blocked. status() leaves the last two decisions to its caller.
bool ActivationService::isActive(ActivationTarget kind, std::u16string_view id, std::int64_t now) {
  const Target* target = findTarget(kind, id);
  if (target == nullptr || !target->enabled) return false;
  const ActivationStatus answer = statusOf(*target, now);
  return answer.active && answer.blockedReason.empty();
}

// Leases are expired first, so that in the history the expiry comes before the "inactive" it may
// cause. Evaluating again at the same time without other changes records nothing new.
bool ActivationService::evaluate(std::int64_t now) {
  bool expired = false;
  for (ActivationLease& lease : leases_) {
    if (lease.state != LeaseState::active || lease.expires == 0 || now < lease.expires) continue;
    lease.state = LeaseState::expired;
    // The end is the planned one, not the moment it was noticed: a lease with expires 1000 seen at
    // 1200 gets ended 1000 and an event with time 1200.
    lease.ended = lease.expires;
    recordEvent(leaseEvent(lease, u"leaseExpired", now, lease.expires, {}));
    expired = true;
  }
  if (expired) persistLeases();

  bool changed = false;
  std::map<TargetKey, LastState> states;
  for (const Target& target : targets_) {
    const ActivationStatus answer = statusOf(target, now);
    const bool conditional = target.activation.base != ActivationBase::always;
    // The two flags follow different rules: inWindow ignores blocking and the enabled flag, so a
    // disabled target still records entering and leaving its windows, while active means that it
    // really runs.
    const LastState state{inWindow(answer), answer.active && answer.blockedReason.empty() && target.enabled};
    ActivationEvent event;
    event.time = now;
    event.target = target.kind;
    event.targetId = target.id;
    event.targetName = target.name;
    const auto record = [this, &event](std::u16string name, std::u16string note) {
      event.event = std::move(name);
      event.note = std::move(note);
      recordEvent(event);
    };
    const auto last = lastStates_.find({target.kind, target.id});
    // Without an earlier state there is nothing to compare with. A conditional target records the
    // window it is already in or its block; an always active one records nothing and does not
    // count as a change.
    if (last == lastStates_.end()) {
      if (conditional && state.inWindow)
        record(u"windowEntered", u"in a scheduled window when Varnek started or the target was configured");
      if (conditional && !answer.blockedReason.empty()) record(u"blocked", answer.blockedReason);
      if (conditional && state.active) changed = true;
    } else {
      // Leaving a window need not stop the target. If a lease still holds it, the exit is recorded
      // with the remaining reason in its note, and no "inactive" follows.
      if (conditional && state.inWindow != last->second.inWindow) {
        if (state.inWindow)
          record(u"windowEntered", {});
        else
          record(u"windowExited", state.active ? u"still active: " + activationStateText(answer) : u"");
      }
      // Applies to always active targets as well, for example when one is disabled or its approval
      // is withdrawn. The note of "inactive" is empty unless the target is blocked.
      if (state.active != last->second.active) {
        if (state.active)
          record(u"active", activationStateText(answer));
        else
          record(u"inactive", answer.blockedReason);
        changed = true;
      }
    }
    states[{target.kind, target.id}] = state;
  }
  lastStates_ = std::move(states);
  // An expiry counts even when no target stopped, as when a second lease still holds it: the
  // reasons have changed all the same.
  return changed || expired;
}

// Looks at the leases directly, so a lease whose target is not in targets_ counts too. Not const,
// because scheduleState may refill the cache.
std::int64_t ActivationService::nextChange(std::int64_t now) {
  std::int64_t next = 0;
  const auto consider = [&next, now](std::int64_t t) {
    if (t > now && (next == 0 || t < next)) next = t;
  };
  for (const ActivationLease& lease : leases_)
    if (isActiveAt(lease, now)) consider(lease.expires);
  for (const Target& target : targets_) {
    if (target.activation.base != ActivationBase::scheduled || !rules_) continue;
    const ScheduleState& state = scheduleState(target, now);
    consider(state.active ? state.until : state.nextStart);
  }
  return next;
}

// Lists the alerts that led to this one, ending with the alert itself. If A's firing activated B,
// B's lease carries the chain A and the result is A, B; an alert without an active lease gives
// only itself. applyOnFire stores the result in the leases it creates, which is how chains grow.
std::vector<std::u16string> ActivationService::chainFor(std::u16string_view alertId, std::int64_t now) const {
  const ActivationLease* latest = nullptr;
  for (const ActivationLease& lease : leases_) {
    if (lease.target != ActivationTarget::alert || lease.targetId != alertId || !isActiveAt(lease, now))
      continue;
    // Of several active leases the latest start decides; at equal times `>=` picks the one added
    // later.
    if (latest == nullptr || lease.activated >= latest->activated) latest = &lease;
  }
  std::vector<std::u16string> chain;
  if (latest != nullptr) chain = latest->chain;
  chain.emplace_back(alertId);
  return chain;
}

std::size_t ActivationService::activeLeaseCount(std::int64_t now) const {
  return static_cast<std::size_t>(std::count_if(
      leases_.begin(), leases_.end(), [now](const ActivationLease& l) { return isActiveAt(l, now); }));
}

// Goes by the clock, so an expired lease frees its place at once, before evaluate has marked it.
std::size_t ActivationService::activeClientLeaseCount(std::int64_t now) const {
  return static_cast<std::size_t>(std::count_if(
      leases_.begin(), leases_.end(),
      [now](const ActivationLease& l) { return l.origin == LeaseOrigin::aiClient && isActiveAt(l, now); }));
}

// Returns copies in the order the leases were added, with ended and refused ones included.
std::vector<ActivationLease> ActivationService::leasesOf(ActivationTarget kind,
                                                         std::u16string_view id) const {
  std::vector<ActivationLease> found;
  for (const ActivationLease& lease : leases_)
    if (lease.target == kind && lease.targetId == id) found.push_back(lease);
  return found;
}

// Takes the names from the lease, not from targets_, so the event stays readable when the target
// is gone. `origin` is the name of the alert that fired and is empty for leases started by the
// user or a client.
ActivationEvent ActivationService::leaseEvent(const ActivationLease& lease, std::u16string event,
                                              std::int64_t now, std::int64_t until,
                                              std::u16string note) const {
  ActivationEvent out;
  out.time = now;
  out.event = std::move(event);
  out.target = lease.target;
  out.targetId = lease.targetId;
  out.targetName = lease.targetName;
  out.leaseId = lease.id;
  out.origin = lease.originAlertName;
  out.occurrenceId = lease.originOccurrenceId;
  out.until = until;
  out.note = std::move(note);
  return out;
}

// The lock covers just the queue shared with flush; history_ is not protected by it. The session
// history also fills when no files are written, and drops its oldest events beyond 500.
void ActivationService::recordEvent(const ActivationEvent& event) {
  {
    std::lock_guard lock(stateLock_);
    if (writesFiles_ && !folder_.empty()) pendingLines_.push_back(activationEventLine(event));
  }
  history_.push_back(event);
  while (history_.size() > kSessionHistoryEvents) history_.pop_front();
}

// Must be called without stateLock_ held: writesFiles() takes it, and std::mutex cannot be locked
// twice by one thread. The text is built before the lock is taken again to keep that short.
void ActivationService::persistLeases() {
  if (!writesFiles() || folder_.empty()) return;
  std::vector<ActivationLease> kept;
  for (const ActivationLease& lease : leases_)
    if (lease.state == LeaseState::active && lease.origin != LeaseOrigin::aiClient) kept.push_back(lease);
  std::u16string text = writeActivationsFile(kept);
  std::lock_guard lock(stateLock_);
  // Replaces a text that is still waiting. This loses nothing, since each text holds all the
  // leases to be saved.
  pendingText_ = std::move(text);
  textPending_ = true;
}

bool ActivationService::writesFiles() const {
  std::lock_guard lock(stateLock_);
  return writesFiles_;
}

}  // namespace qv
