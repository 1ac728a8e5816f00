#pragma once
// The event tabs as the status strip's filter field opens the filter dialog of a source. The event
// tabs implement it; it lives here because they stand above the status strip.

namespace qv {
struct EventLogSource;
}  // namespace qv

namespace qv::app {

class IEventFilterEdit {
 public:
  virtual ~IEventFilterEdit() = default;

  virtual void editEventFilter(const EventLogSource& source) = 0;
};

}  // namespace qv::app
