#pragma once
// When an alert or a monitor runs (always, on its schedule, or while something activated it), and what
// an alert activates when it fires.

#include <cstdint>
#include <string>

#include "alerts/activation/Schedule.h"

namespace qv {

enum class ActivationBase : std::uint8_t { always = 0, scheduled = 1, whenActivated = 2 };
enum class ActivationTarget : std::uint8_t { alert = 0, monitor = 1 };

struct Activation {
  ActivationBase base = ActivationBase::always;
  Schedule schedule;  // consulted only for the scheduled base, kept otherwise
  bool heavyApproved = false;

  friend bool operator==(const Activation&, const Activation&) = default;
};

inline constexpr std::int64_t kMinOnFireDurationMs = 60'000;
inline constexpr std::int64_t kMaxOnFireDurationMs = 604'800'000;
inline constexpr std::size_t kMaxOnFireActivations = 8;

struct OnFireActivation {
  ActivationTarget target = ActivationTarget::alert;
  std::u16string id;            // 1 to 64 characters
  std::int64_t durationMs = 0;  // 60,000 to 604,800,000, or 0 for until revoked

  friend bool operator==(const OnFireActivation&, const OnFireActivation&) = default;
};

}  // namespace qv
