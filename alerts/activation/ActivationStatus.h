#pragma once
// Why an alert or a monitor runs at one instant, and that answer in one line of words.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/MonitorDefinition.h"

namespace qv {

enum class ActivationReasonKind : std::uint8_t { always = 0, window = 1, lease = 2 };

struct ActivationReason {
  ActivationReasonKind kind = ActivationReasonKind::always;
  std::u16string text;
  std::int64_t since = 0;
  std::int64_t until = 0;  // 0: no end
  std::u16string leaseId;
  std::u16string occurrenceId;

  friend bool operator==(const ActivationReason&, const ActivationReason&) = default;
};

struct ActivationStatus {
  bool active = false;  // at least one reason
  std::vector<ActivationReason> reasons;
  std::int64_t nextWindowStart = 0;
  std::int64_t nextChange = 0;
  bool zoneUnknown = false;
  std::u16string blockedReason;  // empty: not blocked
  ResourceClass resourceClass = ResourceClass::light;
  bool conditional = false;  // the base is not always
};

// "always", "schedule", anything else "lease".
std::u16string_view activationReasonKindName(ActivationReasonKind kind);

// The reasons joined by "; " with their ends, or why the target is dormant. Times go through
// `timeText` when given, else they are ISO 8601 UTC text.
std::u16string activationStateText(const ActivationStatus& status,
                                   const std::function<std::u16string(std::int64_t)>& timeText = {});

}  // namespace qv
