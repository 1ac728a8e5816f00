/*
 * Gathers everything a view of one alert or monitor needs: its details, its activation settings,
 * which alerts activate it, what it activates, its leases and one summary state.
 * computeTargetRelations reads the definitions for the links in both directions and asks the
 * service for the live status; activationStateOf then reduces the status to a single state, and
 * the last two functions put that into words. Nothing is kept between calls, so a result describes
 * only the moment `now`.
 */
#include "alerts/activationservice/TargetRelations.h"

#include <algorithm>

#include "alerts/activationservice/ActivationService.h"
#include "core/base/Format.h"

namespace qv {

namespace {

// Indexed by the value of ActivationState, so the order must follow the enum, and a new state
// needs its name at the same position.
constexpr std::u16string_view kActivationStateNames[] = {
    u"Disabled",         u"Inactive",        u"Always Active",           u"Scheduled Active",
    u"Triggered Active", u"Manually Active", u"Active for an AI Client", u"Active - Multiple Reasons",
    u"Blocked"};

}  // namespace

// An unknown id is not an error: the result keeps kind and id with `exists` false, so a link to a
// deleted target can still be listed. The metric, interval and path fields are filled for monitors
// only, the number for alerts only.
TargetInfo targetInfo(ActivationTarget kind, std::u16string_view id,
                      const std::vector<AlertDefinition>& alerts,
                      const std::vector<MonitorDefinition>& monitors) {
  TargetInfo info;
  info.kind = kind;
  info.id = std::u16string(id);
  if (kind == ActivationTarget::monitor) {
    for (const MonitorDefinition& monitor : monitors) {
      if (monitor.id != id) continue;
      info.exists = true;
      info.name = monitor.name;
      info.enabled = monitor.enabled;
      info.monitorKind = monitor.kind;
      info.metricSet = monitor.metricSet;
      info.intervalMs = monitor.intervalMs;
      info.path = monitor.path;
      break;
    }
  } else {
    for (const AlertDefinition& alert : alerts) {
      if (alert.id != id) continue;
      info.exists = true;
      info.name = alert.name;
      info.enabled = alert.enabled;
      info.number = alert.number;
      break;
    }
  }
  return info;
}

// `service` may be null; status and leases then stay empty, and an enabled target comes out as
// inactive.
TargetRelations computeTargetRelations(ActivationTarget kind, std::u16string_view id,
                                       const std::vector<AlertDefinition>& alerts,
                                       const std::vector<MonitorDefinition>& monitors,
                                       ActivationService* service, std::int64_t now) {
  TargetRelations out;
  out.target = targetInfo(kind, id, alerts, monitors);
  // Stays null for a monitor or an unknown alert, and `activates` is then empty.
  const AlertDefinition* ownAlert = nullptr;
  if (kind == ActivationTarget::monitor) {
    for (const MonitorDefinition& monitor : monitors)
      if (monitor.id == id) {
        out.activation = monitor.activation;
        break;
      }
  } else {
    for (const AlertDefinition& alert : alerts)
      if (alert.id == id) {
        ownAlert = &alert;
        out.activation = alert.activation;
        break;
      }
  }
  // The links are stored only on the alert that fires, so finding what triggers this target means
  // searching every onFire list. An alert that names the target twice gives two entries, told
  // apart by the item's index and each with its own duration.
  for (const AlertDefinition& alert : alerts)
    for (std::size_t i = 0; i < alert.onFire.size(); ++i)
      if (alert.onFire[i].target == kind && alert.onFire[i].id == id)
        out.triggeredBy.push_back(
            {targetInfo(ActivationTarget::alert, alert.id, alerts, monitors), alert.onFire[i].durationMs, i});
  if (ownAlert != nullptr)
    for (std::size_t i = 0; i < ownAlert->onFire.size(); ++i) {
      const OnFireActivation& item = ownAlert->onFire[i];
      out.activates.push_back({targetInfo(item.target, item.id, alerts, monitors), item.durationMs, i});
    }
  if (service != nullptr) {
    out.status = service->status(kind, id, now);
    out.leases = service->leasesOf(kind, id);
    // Newest first. The stable sort keeps the order of addition for equal times, which occur
    // because applyOnFire gives all its leases the same `now`.
    std::stable_sort(
        out.leases.begin(), out.leases.end(),
        [](const ActivationLease& a, const ActivationLease& b) { return a.activated > b.activated; });
  }
  out.state = activationStateOf(out.target.exists && out.target.enabled, out.status, out.leases);
  return out;
}

// The order of the tests decides. A blocked target still has `active` true and its reasons, so a
// later test for blocking would show it as running. A window together with one user lease makes
// two reasons and gives activeMultipleReasons, whatever their kinds.
ActivationState activationStateOf(bool existsAndEnabled, const ActivationStatus& status,
                                  const std::vector<ActivationLease>& leases) {
  if (!existsAndEnabled) return ActivationState::disabled;
  if (!status.blockedReason.empty()) return ActivationState::blocked;
  if (!status.active || status.reasons.empty()) return ActivationState::inactive;
  if (status.reasons.size() > 1) return ActivationState::activeMultipleReasons;
  const ActivationReason& reason = status.reasons.front();
  if (reason.kind == ActivationReasonKind::always) return ActivationState::alwaysActive;
  if (reason.kind == ActivationReasonKind::window) return ActivationState::scheduledActive;
  // The reason holds only the lease's id, so the origin is looked up in `leases`. A lease started
  // by an alert, or one not in the list, ends as triggeredActive.
  const auto lease = std::find_if(leases.begin(), leases.end(),
                                  [&reason](const ActivationLease& l) { return l.id == reason.leaseId; });
  if (lease != leases.end() && lease->origin == LeaseOrigin::user) return ActivationState::manuallyActive;
  if (lease != leases.end() && lease->origin == LeaseOrigin::aiClient)
    return ActivationState::activeForAiClient;
  return ActivationState::triggeredActive;
}

std::u16string_view activationStateName(ActivationState state) {
  const auto index = static_cast<std::size_t>(state);
  // A value beyond the table gives an empty name instead of a read past its end.
  return index < std::size(kActivationStateNames) ? kActivationStateNames[index] : std::u16string_view();
}

// Differs from activationStateName in one case: three reasons give "Active - 3 reasons".
std::u16string activationStateLabel(const TargetRelations& relations) {
  if (relations.state == ActivationState::activeMultipleReasons)
    return format(u"Active - {} reasons", relations.status.reasons.size());
  return std::u16string(activationStateName(relations.state));
}

}  // namespace qv
