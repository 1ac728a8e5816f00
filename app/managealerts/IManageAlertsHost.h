#pragma once
// What Manage Alerts needs of the window: the alert editor's context, the Metric Sets and
// counters an alert can name and the incidents an alert made. Conditional monitoring
// (IManagedActivations) and Help (IHelpTopics) it takes directly.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"

class QWidget;

namespace qv {
class IncidentStore;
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

  // Incidents: the store (null while closed), the alert's incidents listed in the Incidents view (none
  // without the view), and one incident opened there.
  virtual std::shared_ptr<IncidentStore> incidentStore() const = 0;
  virtual bool hasIncidentsView() const = 0;
  virtual void showIncidentsOf(const std::u16string& alertName) = 0;
  virtual void openIncidentInView(const std::u16string& incidentId) = 0;
};

}  // namespace qv::app
