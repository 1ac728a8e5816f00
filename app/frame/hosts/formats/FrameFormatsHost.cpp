/*
 * Carries the format menu's requests to the window, from tracking a menu at a screen point to
 * reloading the custom formats.
 */
#include "app/frame/hosts/formats/FrameFormatsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

QWidget& FrameFormatsHost::window() {
  return frame_;
}

Workspace* FrameFormatsHost::workspace() const {
  return frame_.workspace();
}

// Safe mode is read from the window's start request, not from the settings.
bool FrameFormatsHost::safeMode() const {
  return frame_.startRequest().global.safeMode;
}

void FrameFormatsHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

// Skipped while there is no workspace view.
void FrameFormatsHost::refreshViewsOfDocument(std::uint32_t documentId) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->refreshViewsOfDocument(documentId);
}

void FrameFormatsHost::trackCommandMenu(QMenu& menu, QPoint screen) {
  frame_.trackCommandMenu(menu, screen);
}

}  // namespace qv::app
