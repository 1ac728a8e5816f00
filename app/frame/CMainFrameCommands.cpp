// Commands of the main menu, the accelerators and the view menus. Only the commands of the features
// this window has are carried out here; every other command is grayed in the menus.

#include <algorithm>
#include <iterator>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kBuiltCommands[] = {
    cmd::kOpen, cmd::kOpenFolder, cmd::kClose,       cmd::kCloseAll,
    cmd::kExit, cmd::kBiggerFont, cmd::kSmallerFont,
};

}  // namespace

bool CMainFrame::commandAvailable(std::uint32_t id) const {
  return std::find(std::begin(kBuiltCommands), std::end(kBuiltCommands), id) != std::end(kBuiltCommands);
}

void CMainFrame::OnCommand(std::uint32_t id) {
  switch (id) {
    case cmd::kOpen:
      showOpenFilesDialog();
      break;
    case cmd::kOpenFolder:
      showOpenFolderDialog();
      break;
    case cmd::kClose:
      if (const ViewState* active = workspace_ ? workspace_->activeView() : nullptr)
        closeView(active->viewId);
      break;
    case cmd::kCloseAll:
      if (workspace_) {
        workspace_->closeAll();
        tailStates_.clear();
        refreshWorkspaceView();
      }
      break;
    case cmd::kExit:
      confirmClose(true);
      break;
    case cmd::kBiggerFont:
      zoomFont(1);
      break;
    case cmd::kSmallerFont:
      zoomFont(-1);
      break;
    default:
      break;
  }
}

}  // namespace qv::app
