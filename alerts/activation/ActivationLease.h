#pragma once
// A lease that makes an alert or a monitor run for a while: started by a firing alert, the user or an AI
// client, and the events that the activation history keeps.

#include <cstdint>
#include <string>
#include <vector>

#include "alerts/activation/Activation.h"
#include "alerts/activation/MonitorDefinition.h"

namespace qv {

enum class LeaseState : std::uint8_t { active = 0, expired = 1, revoked = 2, refused = 3 };
enum class LeaseOrigin : std::uint8_t { occurrence = 0, user = 1, aiClient = 2 };

struct ActivationLease {
  std::u16string id;   // "l" and 16 hex digits
  std::u16string key;  // one per cause
  ActivationTarget target = ActivationTarget::alert;
  std::u16string targetId;
  std::u16string targetName;
  LeaseOrigin origin = LeaseOrigin::occurrence;
  std::u16string originAlertId;
  std::u16string originAlertName;
  std::uint32_t originAlertNumber = 0;
  std::u16string originOccurrenceId;
  std::u16string client;  // the AI client; kept in memory only
  std::int64_t activated = 0;
  std::int64_t expires = 0;  // 0: until revoked
  std::vector<std::u16string> chain;
  ResourceClass resource = ResourceClass::light;
  LeaseState state = LeaseState::active;
  std::u16string reason;
  std::int64_t ended = 0;

  friend bool operator==(const ActivationLease&, const ActivationLease&) = default;
};

struct ActivationEvent {
  std::int64_t time = 0;
  std::u16string event;  // "leaseAdded", "windowEntered", ...
  ActivationTarget target = ActivationTarget::alert;
  std::u16string targetId;
  std::u16string targetName;
  std::u16string leaseId;
  std::u16string origin;
  std::u16string occurrenceId;
  std::int64_t until = 0;
  std::u16string note;
};

}  // namespace qv
