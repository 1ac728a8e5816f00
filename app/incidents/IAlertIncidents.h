#pragma once
// The incidents as the alerts feed them: the store opened with the alerts' services, each fired event
// recorded, a notified event's incident shown, every incident acknowledged from the tray, and (as
// IIncidentCounts) the counts the tray's icon shows.

#include <cstdint>
#include <vector>

#include "app/framehost/reports/IIncidentCounts.h"

namespace qv {
struct AlertEvent;
}  // namespace qv

namespace qv::app {

class IAlertIncidents : public IIncidentCounts {
 public:
  virtual ~IAlertIncidents() = default;

  virtual void startIncidentStore() = 0;
  // Each fired event starts or joins the incident of its alert; `historyRecords` by position.
  virtual void recordIncidents(const std::vector<AlertEvent>& events,
                               const std::vector<std::uint64_t>& historyRecords) = 0;
  // The notified event's incident in the Incidents view; false when it has none.
  virtual bool showNotifiedIncident(std::uint64_t sequence) = 0;
  // Every unacknowledged incident of the store acknowledged now; nothing without a store.
  virtual void acknowledgeAllIncidents() = 0;
};

}  // namespace qv::app
