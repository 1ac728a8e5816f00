#pragma once
// What Manage Alerts needs of the window: the alert editor's context and the Metric Sets and counters
// an alert can name. Conditional monitoring (IManagedActivations) and Help (IHelpTopics) it takes
// directly, the incidents an alert made as a peer.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"

class QWidget;

namespace qv {
class MetricSetStore;
}  // namespace qv

namespace qv::app {

struct MetricPickerContext;

class IManageAlertsHost {
 public:
  virtual ~IManageAlertsHost() = default;

  // The dialogs' owner when none is given.
  virtual QWidget* dialogOwner() = 0;

  // Counters and Metric Sets: whether the window's workspace is made and reads counters, the picker's
  // choices.
  virtual bool hasWorkspace() const = 0;
  virtual bool hasMetricProvider() const = 0;
  virtual MetricPickerContext metricPickerContext() = 0;
  virtual MetricSetStore& metricSets() = 0;
};

}  // namespace qv::app
