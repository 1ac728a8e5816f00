#pragma once
// What the Manage Alerts dialog is given: every change goes through one of these callbacks, so the
// dialog itself changes nothing. A callback left empty makes its command unavailable.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activationservice/TargetRelations.h"
#include "alerts/store/AlertDefinitionStore.h"

class QWidget;

namespace qv::app {

struct ManageAlertsContext {
  std::function<std::vector<AlertDefinitionEntry>()> listAlerts;
  std::function<std::u16string(const AlertDefinition&)> evaluationText;
  std::function<bool(QWidget* owner, AlertDefinition definition)> editAlert;
  std::u16string activeFileName;  // the file name of the document in front; empty without one
  // true: the document in front; false: another log file the user chooses. The new alert's id.
  std::function<std::optional<std::u16string>(QWidget* owner, bool thisLog)> addAlert;
  std::function<std::optional<std::u16string>(QWidget* owner)> addMetricAlert;
  std::function<bool(const std::u16string& id, bool enabled)> setEnabled;
  std::function<bool(QWidget* owner, const std::u16string& id)> deleteAlert;
  std::function<std::u16string(std::u16string_view setId)> metricSetName;
  // The alert's incidents in the bottom panel (the dialog closes first).
  std::function<void(const AlertDefinition&)> showIncidents;
  // Ends what other alerts and the user started for the alert; how many activations it ended.
  std::function<std::size_t(const std::u16string& id)> stopActivation;
  // Why an alert or a monitor runs now: the "Activation now" column and the relationships tree.
  std::function<TargetRelations(ActivationTarget kind, std::u16string_view id)> relations;
  std::function<std::u16string(std::int64_t time)> formatTime;  // 100-ns ticks; the tick count without it
  std::function<void(QWidget* owner, const std::u16string& monitorId)> openMonitor;
  std::function<void(const std::u16string& incidentId)> openIncident;  // the dialog closes first
  std::function<void()> showHelp;  // the alerts help page; the Help button is hidden without it
  bool forensic = false;
  std::u16string selectAlertId;  // selected when the dialog opens; may be empty
  // Opened from an alert event: the line naming it, its incident and the lines of its activation path.
  std::u16string eventHeader;
  std::u16string eventIncidentId;
  std::vector<std::u16string> eventPath;
};

}  // namespace qv::app
