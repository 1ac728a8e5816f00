// Clean Now in the window: the places and the open documents are collected here, the removal runs on the
// background executor, and its text comes back through FrameMessage::CleanNowDone.

#include "app/cleanup/CleanNow.h"
#include "app/entry/DataFolder.h"
#include "app/frame/CMainFrame.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "ipc/runtime/RuntimeFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
void CMainFrame::cleanTemporaryFilesNow() {
  if (role_ == WindowRole::Linked || start_->global.safeMode || !backgroundExecutor_) return;
  CleanupPlaces places;
  places.dataFolder = start_->paths.dataFolder;
  places.evidenceFolder = dataFilePath(start_->paths, kEvidenceCopyFolderIndex);
  if (Result<std::u16string> runtime = ipcRuntimeFolder()) places.runtimeFolder = *runtime;
  places.evidenceMinAgeTicks = 0;
  if (workspace_)
    for (const std::uint32_t id : workspace_->fileDocumentIds())
      if (const DocumentSession* session = workspace_->findEntryById(id))
        places.pathsInUse.push_back(session->path());
  // A new outcome: an earlier Clean Now still running reports into its own.
  cleanupOutcome_ = std::make_shared<CleanupOutcome>();
  backgroundExecutor_->post(
      [places = std::move(places), outcome = cleanupOutcome_, frame = this, alive = alive_] {
        runCleanNow(places, *outcome, [&] {
          if (alive->load()) postFrameMessage(frame, FrameMessage::CleanNowDone);
        });
        return false;
      },
      "clean now");
}

void CMainFrame::OnCleanupOutcome() {
  if (!cleanupOutcome_) return;
  std::u16string text;
  {
    std::lock_guard lock(cleanupOutcome_->lock);
    text = cleanupOutcome_->text;
  }
  if (!text.empty()) setStatus(text);
}

}  // namespace qv::app
