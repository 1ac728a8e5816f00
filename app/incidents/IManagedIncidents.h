#pragma once
// The incidents as Manage Alerts reaches them: the store an event's activation path is read from, and
// an alert's incidents or one incident shown in the Incidents view.

#include <memory>
#include <string>

namespace qv {
class IncidentStore;
}  // namespace qv

namespace qv::app {

class IManagedIncidents {
 public:
  virtual ~IManagedIncidents() = default;

  // Null until the store is opened.
  virtual const std::shared_ptr<IncidentStore>& incidentStore() const = 0;
  virtual bool hasIncidentsView() const = 0;
  // The Incidents view shown with the keyboard focus, filtered to the alert's name; nothing without the
  // view.
  virtual void showIncidentsOfAlert(const std::u16string& alertName) = 0;
  // The incident selected in the Incidents view, with the window in front.
  virtual void openIncidentInView(const std::u16string& incidentId) = 0;
};

}  // namespace qv::app
