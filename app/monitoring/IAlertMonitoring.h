#pragma once
// Background monitoring as the alerts reach it: the documents it reads without a tab (where an event's
// match is found, whose live alerts run, which the tray counts), what every stored alert does now, and
// the metric alerts started again after the alerts changed.

#include <cstdint>
#include <vector>

#include "app/monitoring/IAlertRuntime.h"

namespace qv {
class DocumentSession;
struct AlertEvent;
}  // namespace qv

namespace qv::app {

class IAlertMonitoring : public IAlertRuntime {
 public:
  // A tab's document or a background document; null when none.
  virtual DocumentSession* findAnySession(std::uint32_t documentId) const = 0;
  virtual std::vector<const DocumentSession*> backgroundSessions() const = 0;
  // Background documents open and files waiting to be opened.
  virtual std::uint64_t backgroundMonitoredCount() const = 0;
  // The match's background document opened in a tab; null when there is none.
  virtual DocumentSession* openBackgroundEventFile(const AlertEvent& event) = 0;
  virtual void startMetricAlerts() = 0;
};

}  // namespace qv::app
