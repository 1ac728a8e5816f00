#pragma once
// The bottom panel's header button of a view's action, as the user sees it in the panel's header.

#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolpanel/ToolPanelButton.h"

namespace qv::test {

// Null when the current view's action with this id has no visible button.
inline QWidget* headerButtonOf(const app::CToolPanel& panel, std::int32_t actionId) {
  for (std::size_t slot = 0; slot < panel.visibleActions().size(); ++slot) {
    if (panel.actions()[static_cast<std::size_t>(panel.visibleActions()[slot])].id == actionId)
      return panel.button(app::CToolPanel::kCmdFirstAction + static_cast<int>(slot));
  }
  return nullptr;
}

}  // namespace qv::test
