#pragma once
// Conditional monitoring as the alert editor's choices list it: the monitors an alert's activation can
// follow, and the time zones its schedules are read in. The conditional monitoring component implements
// it, so the alerts take it directly.

namespace qv::app {

struct AlertEditorContext;

class IAlertEditorTargets {
 public:
  virtual ~IAlertEditorTargets() = default;
  // Adds the monitors to the context's activation targets, and its time zones; no monitors without the
  // monitor store.
  virtual void addMonitoringTargets(AlertEditorContext& context) = 0;
};

}  // namespace qv::app
