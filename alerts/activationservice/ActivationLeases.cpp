// Starting and ending leases: a firing alert's onFire items, the user's and an AI client's starts, and
// revocations.

#include <algorithm>

#include "alerts/activation/PrefixedId.h"
#include "alerts/activationservice/ActivationService.h"
#include "core/base/Format.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {}  // namespace

// `target` may be null: a refused start still gets a lease with the requested kind and id, only
// without name and resource class. A duration of 0 or less gives expires 0, a lease without end,
// so callers that need an end must check the duration first. The state stays at the type's
// default; key and origin are left to the caller.
ActivationLease ActivationService::newLease(const Target* target, ActivationTarget kind,
                                            std::u16string_view targetId, std::int64_t now,
                                            std::int64_t durationMs) const {
  ActivationLease lease;
  lease.id = newPrefixedId(u'l');
  lease.target = kind;
  lease.targetId = std::u16string(targetId);
  if (target != nullptr) {
    lease.targetName = target->name;
    lease.resource = target->resource;
  }
  lease.activated = now;
  lease.expires = durationMs > 0 ? now + durationMs * kTicksPerMillisecond : 0;
  return lease;
}

// Safe to repeat for the same incident: each item has a key of its own, and an item already
// handled returns its existing lease without a new event. The chain is taken once, before the loop
// adds leases, so every item is judged against the same chain. Items past kMaxOnFireActivations
// are ignored.
std::vector<ActivationLease> ActivationService::applyOnFire(const FiringAlert& alert, std::int64_t now) {
  const std::vector<std::u16string> chain = chainFor(alert.id, now);
  std::vector<ActivationLease> result;
  bool accepted = false;
  const std::size_t count = std::min(alert.onFire.size(), kMaxOnFireActivations);
  for (std::size_t n = 0; n < count; ++n) {
    const OnFireActivation& item = alert.onFire[n];
    // The key joins the incident and the item's position counted from 1, so the second item of
    // occurrence "x" has the key "x/2".
    const std::u16string key = alert.occurrenceId + u"/" + format(u"{}", n + 1);
    const auto existing = std::find_if(leases_.begin(), leases_.end(),
                                       [&key](const ActivationLease& l) { return l.key == key; });
    // The search ignores the state, so a lease that was refused, revoked or has expired also
    // counts as handled and is not started again for this incident.
    if (existing != leases_.end()) {
      result.push_back(*existing);
      continue;
    }
    const Target* target = findTarget(item.target, item.id);
    ActivationLease lease = newLease(target, item.target, item.id, now, item.durationMs);
    lease.key = key;
    lease.origin = LeaseOrigin::occurrence;
    lease.originAlertId = alert.id;
    lease.originAlertName = alert.name;
    lease.originAlertNumber = alert.number;
    lease.originOccurrenceId = alert.occurrenceId;
    lease.chain = chain;
    std::u16string refusal;
    // The first reason that applies wins. The null check must stay first, because the later
    // branches use `target`.
    if (target == nullptr) {
      refusal = u"the target does not exist (deleted, or its file cannot be read)";
    } else if (item.target == ActivationTarget::alert &&
               std::find(chain.begin(), chain.end(), item.id) != chain.end()) {
      refusal = u"a cycle: " + target->name + u" is already in the chain that activated this alert";
    } else if (chain.size() > kMaxChainIds) {
      refusal = format(u"the activation chain would be deeper than {} - stopped", kMaxChainIds);
    } else if (activeLeaseCount(now) >= kMaxActiveLeases) {
      refusal = format(u"{} activations are active - no more", kMaxActiveLeases);
    } else if (blocked(*target)) {
      refusal = u"its resource class is Heavy and the user has not approved it on " + target->name;
    }
    if (!refusal.empty()) {
      lease.state = LeaseState::refused;
      lease.reason = refusal;
      lease.ended = now;
      recordEvent(leaseEvent(lease, u"leaseRefused", now, 0, refusal));
    } else {
      accepted = true;
      recordEvent(
          leaseEvent(lease, u"leaseAdded", now, lease.expires, lease.expires == 0 ? u"until revoked" : u""));
    }
    // Refused leases are kept too: the key search above has to find them, and leasesOf returns
    // them. persistLeases leaves them out of the file.
    leases_.push_back(lease);
    result.push_back(std::move(lease));
  }
  // Refused and already known items change no target, so they need neither a save nor an
  // evaluation.
  if (accepted) {
    persistLeases();
    evaluate(now);
  }
  return result;
}

// Starts monitors only. A duration of 0 means until stopped, and the upper limit of 604,800,000 ms
// is 7 days. The key contains the new lease's own id, so starting the same monitor twice gives two
// independent leases, each of which holds it.
Checked<ActivationLease> ActivationService::startByUser(std::u16string_view monitorId,
                                                        std::int64_t durationMs, std::int64_t now) {
  const Target* target = findTarget(ActivationTarget::monitor, monitorId);
  if (target == nullptr) return Refusal{u"There is no such alert or monitor"};
  if (durationMs < 0 || durationMs > kMaxUserDurationMs)
    return Refusal{u"A duration is at most 7 days (or until stopped)"};
  if (blocked(*target))
    return Refusal{u"Its resource class is Heavy - approve it in its activation settings first"};
  ActivationLease lease = newLease(target, ActivationTarget::monitor, monitorId, now, durationMs);
  lease.key = u"user/" + lease.id;
  lease.origin = LeaseOrigin::user;
  leases_.push_back(lease);
  recordEvent(
      leaseEvent(lease, u"manualAdded", now, lease.expires, lease.expires == 0 ? u"until stopped" : u""));
  persistLeases();
  evaluate(now);
  return lease;
}

Checked<ActivationLease> ActivationService::startMonitorForClient(std::u16string_view monitorId,
                                                                  std::int64_t durationMs,
                                                                  std::u16string_view client,
                                                                  std::int64_t now) {
  const Target* target = findTarget(ActivationTarget::monitor, monitorId);
  if (target == nullptr) return Refusal{u"There is no such monitor"};
  // 0 must be refused here, because newLease would turn it into a lease without end.
  if (durationMs < 1 || durationMs > kMaxClientDurationMs)
    return Refusal{u"An AI client's monitoring lasts at most 60 minutes - never until stopped"};
  // Stricter than blocked(): the user's approval of a Heavy target does not open it to a client.
  if (target->resource == ResourceClass::heavy)
    return Refusal{u"Its resource class is Heavy - only the user starts a Heavy collection"};
  if (activeClientLeaseCount(now) >= kMaxClientLeases)
    return Refusal{
        format(u"{} AI monitorings are active - at most {} at once", kMaxClientLeases, kMaxClientLeases)};
  ActivationLease lease = newLease(target, ActivationTarget::monitor, monitorId, now, durationMs);
  lease.key = u"ai/" + lease.id;
  lease.origin = LeaseOrigin::aiClient;
  lease.client = std::u16string(client);
  leases_.push_back(lease);
  std::u16string note = u"started by an AI client";
  if (!client.empty()) note += u" (" + std::u16string(client) + u")";
  recordEvent(leaseEvent(lease, u"leaseAdded", now, lease.expires, std::move(note)));
  // No persistLeases call is needed, since it leaves out the leases of AI clients; such a lease
  // does not survive a restart.
  evaluate(now);
  return lease;
}

// Returns false for an unknown id and for a lease that is no longer active, so a second revocation
// changes and records nothing. A lease past its expiry but not yet marked also gives false;
// evaluate records it as expired.
bool ActivationService::revokeLease(std::u16string_view leaseId, std::int64_t now,
                                    std::u16string_view reason) {
  const auto found = std::find_if(leases_.begin(), leases_.end(), [leaseId, now](const ActivationLease& l) {
    return l.id == leaseId && isActiveAt(l, now);
  });
  if (found == leases_.end()) return false;
  found->state = LeaseState::revoked;
  found->reason = std::u16string(reason);
  found->ended = now;
  recordEvent(leaseEvent(*found, u"leaseRevoked", now, 0, found->reason));
  persistLeases();
  evaluate(now);
  return true;
}

std::size_t ActivationService::stopByUser(ActivationTarget kind, std::u16string_view id, std::int64_t now) {
  // The ids are copied first, so the walk over leases_ is complete before revokeLease changes
  // states and evaluates. With two leases on one target, the first revocation leaves it active
  // through the second, and only the last one can make it inactive.
  std::vector<std::u16string> ids;
  for (const ActivationLease& lease : leases_)
    if (lease.target == kind && lease.targetId == id && isActiveAt(lease, now)) ids.push_back(lease.id);
  std::size_t ended = 0;
  for (const std::u16string& leaseId : ids)
    if (revokeLease(leaseId, now, u"stopped by the user")) ++ended;
  return ended;
}

}  // namespace qv
