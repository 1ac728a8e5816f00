#pragma once
// A window's components as their peers reach them: an interface from those the components offer one
// another, a feature's view among the bottom panel's tabs and a panel among the window's widgets, where
// the user finds them.

#include <QWidget>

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

// The window's one panel of its kind (the Explorer, the Inspector); null before the shell layout made it.
// Found by its C++ type: a panel without a meta-object of its own would match any widget in findChild.
template <class Panel>
Panel* panelOf(const app::CMainFrame& frame) {
  for (QWidget* widget : frame.findChildren<QWidget*>())
    if (auto* panel = dynamic_cast<Panel*>(widget)) return panel;
  return nullptr;
}

}  // namespace qv::test
