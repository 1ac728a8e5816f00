// The background check of the folder configuration files (".varnek") the open documents were read
// with: a changed, new or deleted file has its documents choose their format again.

#include <mutex>

#include "app/frame/CMainFrame.h"
#include "app/frame/messages/FrameMessages.h"
#include "app/localconfig/LocalConfigCheck.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/tasks/TaskExecutor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::startLocalConfigCheck() {
  // Safe mode reads no configuration files, so there is nothing to watch.
  if (!workspace_ || !localConfig_ || !backgroundExecutor_ || localConfigCheck_ || exiting_) return;
  std::vector<std::u16string> paths = workspace_->folderConfigPaths();
  if (paths.empty()) return;
  localConfigCheck_ = std::make_shared<LocalConfigCheckState>();
  backgroundExecutor_->post(
      makeLocalConfigCheckTask(std::move(paths), localConfigCheck_, alive_,
                               [frame = this] { postFrameMessage(frame, FrameMessage::LocalConfigChecked); }),
      "local config check");
}

void CMainFrame::OnLocalConfigChecked() {
  // Taken first, so that the next tick may start a check whatever happens here.
  const std::shared_ptr<LocalConfigCheckState> check = std::move(localConfigCheck_);
  localConfigCheck_.reset();
  if (!check || exiting_ || !workspace_) return;
  std::vector<FileStamp> stamps;
  {
    std::lock_guard lock(check->mutex);
    stamps = check->stamps;
  }
  const std::vector<std::uint32_t> changed = workspace_->reapplyFolderConfigs(stamps);
  if (changed.empty()) return;
  if (workspaceView_ != nullptr)
    for (std::uint32_t documentId : changed) workspaceView_->refreshViewsOfDocument(documentId);
  problems_->updateLocalConfigProblems();
  status_->updateStatusStrip();
}

}  // namespace qv::app
