#pragma once
// An alert event's own commands, as an incident that an event started offers them too: its file at the
// match, and the actions on what the event links to.

#include "app/alertsview/AlertRow.h"

namespace qv::app {

class IAlertEventActions {
 public:
  virtual ~IAlertEventActions() = default;
  // The event's file at its match, opened when needed; the event is read then.
  virtual void goToAlertRecord(const AlertRow& row) = 0;
  virtual AlertEventLinks alertEventLinks(const AlertRow& row) const = 0;
  virtual void runAlertEventAction(const AlertRow& row, const AlertEventLinks& links,
                                   AlertEventAction action) = 0;
};

}  // namespace qv::app
