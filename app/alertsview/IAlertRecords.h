#pragma once
// The alerts as the Alert Events view shows them: their history, engine and definitions, the unread
// count, an event's record in its tab, and an alert edited, switched on or off, or evaluated again.

#include <cstdint>
#include <optional>
#include <string>

#include "alerts/definitions/AlertDefinition.h"
#include "core/base/Checked.h"

class QWidget;

namespace qv {
class AlertDefinitionStore;
class AlertEngine;
class AlertHistory;
struct AlertEvent;
}  // namespace qv

namespace qv::app {

class IAlertRecords {
 public:
  virtual ~IAlertRecords() = default;

  // Null while their services are not running (safe mode, a linked window, before start).
  virtual AlertHistory* alertHistory() const = 0;
  virtual AlertEngine* alertEngine() const = 0;
  virtual AlertDefinitionStore* alertStore() const = 0;
  virtual std::uint64_t unreadAlertCount() const = 0;
  virtual void markAlertsRead() = 0;
  // This session's event: its tab in front with the match selected.
  virtual void showAlertEventRecord(const AlertEvent& event) = 0;
  // The alert editor over `owner`, then the store's update: none when cancelled, else the update's
  // outcome.
  virtual std::optional<Checked<void>> runAlertEdit(QWidget* owner, AlertDefinition& definition) = 0;
  virtual bool setAlertEnabled(const std::u16string& id, bool enabled) = 0;
  virtual void reevaluateAlerts() = 0;
  // The history's failure last reported; empty while it writes.
  virtual std::u16string& alertHistoryHealthShown() = 0;
};

}  // namespace qv::app
