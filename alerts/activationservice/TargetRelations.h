#pragma once
// Everything the windows show about why one alert or monitor runs: what activates it, what it
// activates, its status now, its leases of this run and its state in a word.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "alerts/activation/ActivationStatus.h"
#include "alerts/activation/MonitorDefinition.h"
#include "alerts/definitions/AlertDefinition.h"

namespace qv {

class ActivationService;

struct TargetInfo {
  ActivationTarget kind = ActivationTarget::alert;
  std::u16string id;
  bool exists = false;
  std::u16string name;
  bool enabled = false;
  std::uint32_t number = 0;  // alerts only
  MonitorKind monitorKind = MonitorKind::metricSet;
  std::u16string metricSet;
  std::uint32_t intervalMs = 0;
  std::u16string path;
};

struct TargetRelation {
  TargetInfo other;
  std::int64_t durationMs = 0;  // 0: until revoked
  std::size_t index = 0;        // the onFire item's position in the activating alert's list
};

enum class ActivationState : std::uint8_t {
  disabled = 0,
  inactive = 1,
  alwaysActive = 2,
  scheduledActive = 3,
  triggeredActive = 4,
  manuallyActive = 5,
  activeForAiClient = 6,
  activeMultipleReasons = 7,
  blocked = 8,
};

struct TargetRelations {
  TargetInfo target;
  Activation activation;
  std::vector<TargetRelation> triggeredBy;
  std::vector<TargetRelation> activates;
  ActivationStatus status;
  std::vector<ActivationLease> leases;  // newest activation first
  ActivationState state = ActivationState::disabled;
};

TargetInfo targetInfo(ActivationTarget kind, std::u16string_view id,
                      const std::vector<AlertDefinition>& alerts,
                      const std::vector<MonitorDefinition>& monitors);
// `service` may be null.
TargetRelations computeTargetRelations(ActivationTarget kind, std::u16string_view id,
                                       const std::vector<AlertDefinition>& alerts,
                                       const std::vector<MonitorDefinition>& monitors,
                                       ActivationService* service, std::int64_t now);
ActivationState activationStateOf(bool existsAndEnabled, const ActivationStatus& status,
                                  const std::vector<ActivationLease>& leases);
std::u16string_view activationStateName(ActivationState state);
std::u16string activationStateLabel(const TargetRelations& relations);

}  // namespace qv
