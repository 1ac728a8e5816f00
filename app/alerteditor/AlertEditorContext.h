#pragma once
// What the alert editor is given besides the definition: the watched file's name for its label, a way to
// pick a performance counter, and the alerts, monitors and Metric Sets its choices offer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alerts/activation/Activation.h"
#include "core/time/TimeZoneRules.h"
#include "metrics/definition/MetricDefinition.h"

class QWidget;

namespace qv::app {

struct AlertEditorTarget {
  ActivationTarget kind = ActivationTarget::alert;
  std::u16string id;
  std::u16string name;
};

struct AlertEditorMetricSet {
  std::u16string id;
  std::u16string name;
};

struct AlertEditorContext {
  std::u16string fileName;  // the watched file's name without its folder; empty for a metric alert
  // Lets the user pick a counter over the owner window; empty when no picker is available.
  std::function<std::optional<MetricDefinition>(QWidget* owner)> chooseCounter;
  std::vector<AlertEditorTarget> targets;  // the other alerts, then the monitors, for what this one activates
  std::vector<AlertEditorMetricSet> metricSets;
  const TimeZoneRules* timeZones = nullptr;  // the schedule texts of the Activation dialog
};

}  // namespace qv::app
