/*
 * Lets the studio read the window's formats, current record and view state, and ask for the custom
 * formats to be reloaded.
 */
#include "app/frame/hosts/formats/FrameFormatStudioHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"

namespace qv::app {

QWidget& FrameFormatStudioHost::window() {
  return frame_;
}

bool FrameFormatStudioHost::safeMode() const {
  return frame_.startRequest().global.safeMode;
}

CustomFormatStore* FrameFormatStudioHost::customFormatStore() const {
  return frame_.state().customFormats_.get();
}

Workspace* FrameFormatStudioHost::workspace() const {
  return frame_.workspace();
}

// Returned by reference, so the render context must exist before the studio asks for it.
const RenderContext& FrameFormatStudioHost::renderContext() const {
  return *frame_.state().renderContext_;
}

void FrameFormatStudioHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

std::shared_ptr<const CurrentRecord> FrameFormatStudioHost::currentRecord() {
  return frame_.currentRecord();
}

// The state is handed out as const: the studio can read a view's position but not move it.
const TabView& FrameFormatStudioHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

bool FrameFormatStudioHost::folderConfigInUse() const {
  return frame_.state().localConfig_ != nullptr;
}

}  // namespace qv::app
