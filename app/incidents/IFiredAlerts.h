#pragma once
// The running alerts as an incident sees them: whether they run, the definition an event fired by, and
// the records it reads.

#include <cstdint>

namespace qv {
struct AlertDefinition;
}  // namespace qv

namespace qv::app {

class IFiredAlerts {
 public:
  virtual ~IFiredAlerts() = default;
  // Whether the alert engine runs; the definition of a running alert by its number (null when gone).
  virtual bool alertsRunning() const = 0;
  virtual const AlertDefinition* findAlertDefinition(std::uint32_t rule) const = 0;
  virtual void markAlertsRead() = 0;
  // The alert history's record read; nothing without a history.
  virtual void markAlertRecordRead(std::uint64_t record) = 0;
};

}  // namespace qv::app
