#pragma once
// The incidents as a job's reference leads to them: whether the incident is still kept, and the
// incident selected in its view. The incidents implement it; it lives here, below them.

#include <string>

namespace qv::app {

class IJobIncidents {
 public:
  virtual ~IJobIncidents() = default;
  // False while the store is not open.
  virtual bool incidentExists(const std::u16string& id) const = 0;
  // The incident selected in the Incidents view; nothing without the view.
  virtual void selectIncident(const std::u16string& id) = 0;
};

}  // namespace qv::app
