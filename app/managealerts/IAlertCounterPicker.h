#pragma once
// The performance counter an alert watches, picked as Manage Alerts picks it, for the alert editor
// opened from elsewhere. Manage Alerts implements it.

#include <optional>

#include "metrics/definition/MetricDefinition.h"

class QWidget;

namespace qv::app {

class IAlertCounterPicker {
 public:
  virtual ~IAlertCounterPicker() = default;
  // The metric picker over `owner`: the first metric picked, or none.
  virtual std::optional<MetricDefinition> pickCounterForAlert(QWidget* owner) = 0;
};

}  // namespace qv::app
