#pragma once
// Conditional monitoring as the incidents see it: why an alert ran, kept with its incident, and what
// its firing starts.

#include <string>
#include <vector>

#include "alerts/activation/ActivationLease.h"

namespace qv {
class ActivationService;
struct AlertDefinition;
}  // namespace qv

namespace qv::app {

class IIncidentActivations {
 public:
  virtual ~IIncidentActivations() = default;
  // Null without conditional monitoring.
  virtual ActivationService* activationService() = 0;
  // What the fired alert names to start, tied to its incident (none for an alert without incidents).
  virtual std::vector<ActivationLease> applyAlertOnFire(const AlertDefinition& definition,
                                                        const std::u16string& incidentId) = 0;
};

}  // namespace qv::app
