/*
 * Passes the recent lists' requests to open files or show a folder on to the window, and tells
 * them whether its role is Linked.
 */
#include "app/frame/hosts/documents/FrameRecentHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"

namespace qv::app {

void FrameRecentHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}

void FrameRecentHost::showRequestedFolder(const IpcCommand& command) {
  frame_.showRequestedFolder(command);
}

bool FrameRecentHost::linkedWindow() const {
  return frame_.state().role_ == WindowRole::Linked;
}

}  // namespace qv::app
