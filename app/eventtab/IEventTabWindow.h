#pragma once
// The event tabs as the window drives them: the context menu of an event-log tab's view, an event log
// another process asked this window to open, and the commands an event tab carries out while it is the
// active tab. The event tabs implement it.

#include <QPoint>

#include <cstdint>

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IEventTabWindow {
 public:
  virtual ~IEventTabWindow() = default;

  // The menu of the event-log tab's view at `screen`; nothing when the view shows no event log.
  virtual void eventLogMenu(std::uint32_t viewId, QPoint screen) = 0;
  // An event log another process asked this window to open, with its history, filter and follow state.
  virtual void openEventLog(const IpcCommand& command) = 0;
  // The commands of the active event tab; false when the active tab is no event tab or the id is not one.
  virtual bool eventLogCommand(std::uint16_t id) = 0;
};

}  // namespace qv::app
