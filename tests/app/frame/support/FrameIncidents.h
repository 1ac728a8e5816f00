#pragma once
// A window's incidents as its peers reach them: the store and its service from what the components
// offer one another, and the Incidents view among the bottom panel's tabs, where the user finds it.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::test {

inline app::IIncidentStores& incidentStoresOf(const app::CMainFrame& frame) {
  return frame.components().peers().take<app::IIncidentStores>();
}

// Null until the panel is made.
inline app::CIncidentsView* incidentsViewOf(const app::CMainFrame& frame) {
  const app::CToolPanel* panel = frame.bottomPanel().toolPanel();
  if (panel == nullptr) return nullptr;
  for (std::size_t index = 0; index < panel->viewCount(); ++index)
    if (auto* view = dynamic_cast<app::CIncidentsView*>(panel->viewAt(index))) return view;
  return nullptr;
}

}  // namespace qv::test
