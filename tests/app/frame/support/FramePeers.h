#pragma once
// A window's components as their peers reach them: an interface from those the components offer one
// another, and a feature's view among the bottom panel's tabs, where the user finds it.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"

namespace qv::test {

template <class Interface>
Interface& peerOf(const app::CMainFrame& frame) {
  return frame.components().peers().take<Interface>();
}

// Null until the panel is made.
template <class View>
View* toolViewOf(const app::CMainFrame& frame) {
  const app::CToolPanel* panel = frame.components().bottomPanel_->toolPanel();
  if (panel == nullptr) return nullptr;
  for (std::size_t index = 0; index < panel->viewCount(); ++index)
    if (auto* view = dynamic_cast<View*>(panel->viewAt(index))) return view;
  return nullptr;
}

}  // namespace qv::test
