#pragma once
// Conditional monitoring as the alerts see it: the alerts as they run now (one that runs only while
// activated is off between activations), whether an alert runs now, and its activation in words. The
// conditional monitoring component implements it, so the alerts and the background monitoring take it
// directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
struct ActivationStatus;
struct AlertDefinition;
}  // namespace qv

namespace qv::app {

class IAlertActivations {
 public:
  virtual ~IAlertActivations() = default;

  // The monitor store and the activation service, made once when the alert services start.
  virtual void loadMonitoring() = 0;
  virtual std::vector<AlertDefinition> runningAlertDefinitions() = 0;
  virtual bool alertActiveNow(const AlertDefinition& definition) = 0;
  // The alert's activation; none without the activation service.
  virtual std::optional<ActivationStatus> alertActivation(std::u16string_view alertId, std::int64_t now) = 0;
  virtual std::u16string alertActivationText(std::u16string_view alertId) = 0;
};

}  // namespace qv::app
