#pragma once
// Conditional monitoring as Manage Alerts sees it: whether its activation service runs, ending what was
// started for an alert, why a target runs now, and its monitors in their own dialog. The conditional
// monitoring component implements it, so Manage Alerts takes it directly.

#include <cstddef>
#include <string>
#include <string_view>

#include "alerts/activationservice/TargetRelations.h"

class QWidget;

namespace qv::app {

class IManagedActivations {
 public:
  virtual ~IManagedActivations() = default;

  virtual bool hasActivationService() const = 0;
  // How many activations ended.
  virtual std::size_t stopAlertActivation(const std::u16string& alertId) = 0;
  virtual TargetRelations targetRelations(ActivationTarget kind, std::u16string_view id) = 0;
  virtual bool hasMonitorStore() const = 0;
  virtual void manageConditionalMonitoring(QWidget* parent, std::u16string_view selectId) = 0;
};

}  // namespace qv::app
