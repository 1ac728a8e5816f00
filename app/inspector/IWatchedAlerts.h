#pragma once
// The alerts as the Inspector's watch section counts a file's alerts: their engine and history. The
// alerts implement it; it lives here because they stand above the Inspector.

namespace qv {
class AlertEngine;
class AlertHistory;
}  // namespace qv

namespace qv::app {

class IWatchedAlerts {
 public:
  virtual ~IWatchedAlerts() = default;
  // Null while their services are not running.
  virtual AlertEngine* alertEngine() const = 0;
  virtual AlertHistory* alertHistory() const = 0;
};

}  // namespace qv::app
