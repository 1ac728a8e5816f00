#pragma once
// Why an alert was running when it fired (its schedule window, the leases that held it) and what its
// firing activated in turn, as the incident keeps them.

#include <cstdint>
#include <string>
#include <vector>

#include "alerts/activation/Activation.h"
#include "alerts/activation/ActivationStatus.h"

namespace qv {

struct StartedActivation {
  std::u16string leaseId;  // empty when refused
  ActivationTarget target = ActivationTarget::alert;
  std::u16string targetId;
  std::u16string name;
  std::int64_t until = 0;  // 0: until revoked
  std::u16string refused;  // empty: activated

  friend bool operator==(const StartedActivation&, const StartedActivation&) = default;
};

struct OccurrenceActivation {
  static constexpr std::size_t kMaxActiveBecause = 258;
  static constexpr std::size_t kMaxStarted = 8;

  std::vector<ActivationReason> activeBecause;
  std::vector<StartedActivation> started;

  friend bool operator==(const OccurrenceActivation&, const OccurrenceActivation&) = default;
};

}  // namespace qv
