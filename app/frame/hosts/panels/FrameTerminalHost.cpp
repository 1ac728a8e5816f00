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

void FrameTerminalHost::repaintToolPanel() {
  if (CToolPanel* panel = frame_.bottomPanel().toolPanel()) panel->update();
}

}  // namespace qv::app
