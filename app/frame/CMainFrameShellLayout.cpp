// The window's shell layout: the Explorer panel, the centre pane with the workspace view and the
// Inspector panel, side by side, with the splitters' settings.

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/peers/IShellSidePanel.h"
#include "app/shell/CShellLayout.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/diagnostics/DiagnosticsFile.h"

namespace qv::app {
namespace {}  // namespace

QWidget* CMainFrame::createShellLayout(QWidget* parent) {
  state_->shellLayout_ = new CShellLayout(parent);
  state_->centerPane_ = new CCenterPane(state_->shellLayout_);
  state_->workspaceView_ = new CWorkspaceView(*this, *this, state_->centerPane_);
  state_->workspaceView_->setCommandSink([this](std::uint16_t id) { dispatchCommand(id); });
  state_->centerPane_->setWorkspaceView(state_->workspaceView_);
  state_->centerPane_->onSplitterDragEnd = [this](std::int32_t height) {
    state_->settings_.bottomPanel.height = height;
    scheduleSettingsSave();
  };
  // Each side's panel from the component that shows it, the right one with the centre.
  const auto sidePanel = [this](PanelSide side) -> QWidget* {
    for (IShellSidePanel* panel : components_->peers().all<IShellSidePanel>())
      if (panel->panelSide() == side) return panel->createSidePanel(state_->shellLayout_);
    return nullptr;
  };
  QWidget* inspectorPanel = sidePanel(PanelSide::Right);
  perfMark(u"  center + inspector");
  state_->shellLayout_->onCommand = [this](int command) {
    if (command > 0 && command <= 0xFFFF) dispatchCommand(static_cast<std::uint16_t>(command));
  };
  // A double click on a side panel's splitter collapses that panel.
  state_->shellLayout_->onSplitterDoubleClick = [this](bool left) {
    dispatchCommand(left ? cmd::kCollapseExplorer : cmd::kCollapseInspector);
  };
  state_->shellLayout_->onDragEnd = [this] {
    state_->settings_.explorer.width = state_->shellLayout_->panelState(0).width;
    state_->settings_.window.inspectorWidth = state_->shellLayout_->panelState(1).width;
    scheduleSettingsSave();
  };
  state_->shellLayout_->setChildren(sidePanel(PanelSide::Left), state_->centerPane_, inspectorPanel);
  perfMark(u"  theme");
  return state_->shellLayout_;
}

}  // namespace qv::app
