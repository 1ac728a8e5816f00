// The window's shell layout: the Explorer panel, the centre pane with the workspace view and the
// Inspector panel, side by side, with the splitters' settings.

#include "app/commands/CommandIds.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/inspectorfacts/InspectorComponent.h"
#include "app/shell/CShellLayout.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {
namespace {

constexpr CommandId kCmdCollapseExplorer = 40300;
constexpr CommandId kCmdCollapseInspector = 40301;

}  // namespace

QWidget* CMainFrame::createShellLayout(QWidget* parent) {
  shellLayout_ = new CShellLayout(parent);
  centerPane_ = new CCenterPane(shellLayout_);
  workspaceView_ = new CWorkspaceView(*this, *this, centerPane_);
  workspaceView_->setCommandSink([this](std::uint16_t id) { dispatchCommand(id); });
  centerPane_->setWorkspaceView(workspaceView_);
  centerPane_->onSplitterDragEnd = [this](std::int32_t height) {
    settings_.bottomPanel.height = height;
    timers_.start(4, kSettingsSaveDelayMs);
  };
  CInspectorPanel* inspectorPanel = inspector_->createInspectorPanel(shellLayout_);
  shellLayout_->onCommand = [this](int command) {
    if (command > 0 && command <= 0xFFFF) dispatchCommand(static_cast<std::uint16_t>(command));
  };
  // A double click on a side panel's splitter collapses that panel.
  shellLayout_->onSplitterDoubleClick = [this](bool left) {
    dispatchCommand(left ? kCmdCollapseExplorer : kCmdCollapseInspector);
  };
  shellLayout_->onDragEnd = [this] {
    settings_.explorer.width = shellLayout_->panelState(0).width;
    settings_.window.inspectorWidth = shellLayout_->panelState(1).width;
    timers_.start(4, kSettingsSaveDelayMs);
  };
  shellLayout_->setChildren(explorer_->createExplorerPanel(shellLayout_), centerPane_, inspectorPanel);
  inspector_->applyPanelLayout();
  return shellLayout_;
}

}  // namespace qv::app
