#pragma once
// The alerts as the status strip counts them: the alerts that run and the events not read yet. Here,
// below both the alerts and the status strip, as the strip stands below the alerts.

#include <cstdint>

namespace qv::app {

class IAlertCounts {
 public:
  virtual ~IAlertCounts() = default;
  // The alerts of the engine's list that are switched on.
  virtual std::uint64_t enabledAlertCount() const = 0;
  // Unread events of the history, or of the engine's recent events without a history.
  virtual std::uint64_t unreadAlertCount() const = 0;
};

}  // namespace qv::app
