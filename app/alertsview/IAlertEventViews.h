#pragma once
// The Alert Events view as the alerts reach it: its rows (the newest a notification leads to), an event's
// record in its tab, the view and its badges refreshed after the history changed, and the view shown.

#include <vector>

#include "app/alertsview/AlertRow.h"

namespace qv::app {

class IAlertEventViews {
 public:
  virtual ~IAlertEventViews() = default;

  // Newest first, at most 5,000: the history's records, or this session's events without a history.
  virtual std::vector<AlertRow> alertRows() const = 0;
  // The event's file at its match, opened when needed; the event is read then.
  virtual void goToAlertRecord(const AlertRow& row) = 0;
  virtual void refreshAlertViews() = 0;
  // The view in the bottom panel, with the keyboard focus.
  virtual void showAlertsView() = 0;
};

}  // namespace qv::app
