#pragma once
// The context menu of an event-log tab, from the facts of the tab and its selected event. Each item's
// QAction carries its command id as data.

#include <QMenu>

#include <cstdint>
#include <functional>
#include <string>

#include "eventlog/history/EventHistory.h"

namespace qv::app {

struct EventMenuFacts {
  std::uint64_t selectedRows = 0;  // 0 when no row is held
  bool rowsHeld = false;
  bool eventSelected = false;  // a selected row that is an event, not a marker
  bool detailsReady = false;
  bool detailsReading = false;  // the selected event's details are being read: copies wait for them
  std::u16string provider;
  std::uint16_t eventId = 0;
  std::uint8_t level = 0;
  bool hasFilter = false;
  bool paused = false;
  bool liveChannel = false;  // not a saved log
  bool monitoring = false;
  EventHistory history;
  // Commands of features this window does not have are grayed; empty: every command is.
  std::function<bool(std::uint32_t)> available;
};

void buildEventLogMenu(QMenu& menu, const EventMenuFacts& facts);

}  // namespace qv::app
