#pragma once
// What Manage Alerts needs of the window: the dialogs' owner and whether its workspace reads counters.
// Conditional monitoring (IManagedActivations) and Help (IHelpTopics) it takes directly; the incidents
// an alert made, the Metric Sets and the metric picker as peers.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"

class QWidget;

namespace qv::app {

class IManageAlertsHost {
 public:
  virtual ~IManageAlertsHost() = default;

  // The dialogs' owner when none is given.
  virtual QWidget* dialogOwner() = 0;

  // Whether the window's workspace is made and reads counters.
  virtual bool hasWorkspace() const = 0;
  virtual bool hasMetricProvider() const = 0;
};

}  // namespace qv::app
