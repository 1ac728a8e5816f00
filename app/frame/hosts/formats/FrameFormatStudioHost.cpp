#include "app/frame/hosts/formats/FrameFormatStudioHost.h"

#include "app/alerts/AlertsComponent.h"
#include "app/folderconfig/FolderConfigComponent.h"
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

const RenderContext& FrameFormatStudioHost::renderContext() const {
  return *frame_.state().renderContext_;
}

void FrameFormatStudioHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

std::shared_ptr<const CurrentRecord> FrameFormatStudioHost::currentRecord() {
  return frame_.currentRecord();
}

const TabView& FrameFormatStudioHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

const AlertEngine* FrameFormatStudioHost::alertEngine() const {
  return frame_.alerts().alertEngine();
}

bool FrameFormatStudioHost::folderConfigInUse() const {
  return frame_.state().localConfig_ != nullptr;
}

std::optional<Result<std::u16string>> FrameFormatStudioHost::applyStudioAssociation(
    FormatStudioCallbacks::Association association, const std::u16string& id, QWidget* parent) {
  return frame_.folderConfig().applyStudioAssociation(association, id, parent);
}

}  // namespace qv::app
