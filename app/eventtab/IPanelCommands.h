#pragma once
// The tool panel as an event tab hands it the commands its menus carry and has its Record pane follow
// the selected event. The tool panel component implements it; it lives here so that the tabs include
// nothing of the panel's folder.

#include <cstdint>

namespace qv::app {

class IPanelCommands {
 public:
  virtual ~IPanelCommands() = default;

  // The panel and tool-view commands, with the terminal's and the Inspector's that its menus carry;
  // false for any other id.
  virtual bool dispatchPanelCommand(std::uint16_t id) = 0;
  // The Record pane reads the record at the active view's caret again.
  virtual void refreshRecordPane() = 0;
};

}  // namespace qv::app
