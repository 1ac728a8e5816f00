#pragma once
// The Collapse command of a side panel (the Explorer or the Inspector).

namespace qv::app {

// A shown panel flips between collapsed and expanded; a hidden one is shown expanded, as its command
// is meant to bring the panel into view.
inline void togglePanelCollapse(bool& visible, bool& collapsed) {
  if (visible) {
    collapsed = !collapsed;
    return;
  }
  visible = true;
  collapsed = false;
}

}  // namespace qv::app
