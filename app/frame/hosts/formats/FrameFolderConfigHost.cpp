/*
 * Gives folder configuration the window's stores and workspace, and a way to report a finished
 * check back as a message to the window.
 */
#include "app/frame/hosts/formats/FrameFolderConfigHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

QWidget& FrameFolderConfigHost::window() {
  return frame_;
}

// Null means folder configuration is not in use; FrameFormatStudioHost::folderConfigInUse tests
// the same pointer.
LocalConfigStore* FrameFolderConfigHost::localConfigStore() const {
  return frame_.state().localConfig_.get();
}

CustomFormatStore* FrameFolderConfigHost::customFormatStore() const {
  return frame_.state().customFormats_.get();
}

Workspace* FrameFolderConfigHost::workspace() const {
  return frame_.workspace();
}

bool FrameFolderConfigHost::exiting() const {
  return frame_.state().exiting_;
}

void FrameFolderConfigHost::refreshViewsOfDocument(std::uint32_t documentId) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->refreshViewsOfDocument(documentId);
}

void FrameFolderConfigHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}

// Shares ownership of the flag, so a holder can still read it after the window is gone.
std::shared_ptr<std::atomic<bool>> FrameFolderConfigHost::windowAlive() const {
  return frame_.state().alive_;
}

// The callback holds just the frame pointer, so it must run only while the window exists;
// windowAlive tells the caller that.
std::function<void()> FrameFolderConfigHost::localConfigCheckedPoster() {
  return [frame = &frame_] { postFrameMessage(frame, FrameMessage::LocalConfigChecked); };
}

}  // namespace qv::app
