#pragma once
// The selected event of the active event tab as the window's other parts read it: its time, for the
// metrics around it, and its details, for the Record pane. The event tabs implement it.

#include <optional>

#include "app/views/recordpane/LineViewHost.h"
#include "core/time/TimeValue.h"

namespace qv::app {

class ISelectedEvent {
 public:
  virtual ~ISelectedEvent() = default;

  // None when the active tab is no event tab; no time while no event is selected. The row's time stands
  // in while the event's details are still being read.
  virtual std::optional<RecordTime> selectedEventTime() = 0;
  // What the Record pane shows of the selected event: its record once read, else its texts.
  virtual EventRecordDetails selectedEventDetails() = 0;
};

}  // namespace qv::app
