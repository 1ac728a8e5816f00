#include "app/frame/hosts/panels/FrameTerminalHost.h"

#include "app/explorer/CExplorerPanel.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

const RenderContext* FrameTerminalHost::renderContext() const {
  return frame_.renderContext();
}

std::u16string FrameTerminalHost::explorerFolder() const {
  const CExplorerPanel* explorer = frame_.explorer().explorerPanel();
  return explorer != nullptr ? explorer->currentFolder() : std::u16string();
}

void FrameTerminalHost::showFolderInExplorer(const std::u16string& folder) {
  frame_.explorer().showFolderInExplorer(folder);
}

void FrameTerminalHost::ensureToolPanel() {
  frame_.bottomPanel().ensureToolPanel();
}

void FrameTerminalHost::showToolView(std::u16string_view key, bool focus) {
  frame_.bottomPanel().showToolView(key, focus);
}

void FrameTerminalHost::addToolView(std::unique_ptr<IToolView> view) {
  frame_.bottomPanel().toolPanel()->addView(std::move(view));
}

void FrameTerminalHost::repaintToolPanel() {
  if (CToolPanel* panel = frame_.bottomPanel().toolPanel()) panel->update();
}

}  // namespace qv::app
