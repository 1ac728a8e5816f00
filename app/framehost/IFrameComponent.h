#pragma once
// What the window asks of each of its components, in the steps of the window's life. The window calls
// the steps on FrameComponents' list, in the order the components were made; a component overrides
// the steps it takes part in.

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

class CommandTable;
struct FrameEvents;

class IFrameComponent {
 public:
  virtual ~IFrameComponent() = default;

  // Once every component is made: the command ids it answers.
  virtual void registerCommands(CommandTable& /*table*/) {}
  // Once every component is made: the window's events it follows.
  virtual void subscribe(FrameEvents& /*events*/) {}
  // The window's role is known (main, linked or standalone); until then a component keeps to standalone.
  virtual void setWindowRole(WindowRole /*role*/) {}
  // The window's panes and chrome exist.
  virtual void windowCreated() {}
  // The window painted its first frame: the services the first frame does not need start now.
  virtual void firstFrame() {}
  // The window closes: nothing of the component waits on a timer any more.
  virtual void shutdown() {}
};

}  // namespace qv::app
