/*
 * Brings the settings in memory up to date with the window before a save, and passes on requests
 * to schedule one.
 */
#include "app/frame/hosts/documents/FrameSettingsFileHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/shell/CShellLayout.h"

namespace qv::app {

bool FrameSettingsFileHost::linkedWindow() const {
  return frame_.state().role_ == WindowRole::Linked;
}

void FrameSettingsFileHost::takeWindowPlacement() {
  frame_.takeWindowPlacement();
}

// Panel 0 gives the explorer width and panel 1 the inspector width. Without a layout the widths
// already in the settings stay.
void FrameSettingsFileHost::takePanelWidths() {
  if (frame_.state().shellLayout_ == nullptr) return;
  frame_.state().settings_.explorer.width = frame_.state().shellLayout_->panelState(0).width;
  frame_.state().settings_.window.inspectorWidth = frame_.state().shellLayout_->panelState(1).width;
}

void FrameSettingsFileHost::scheduleSettingsSave(std::int64_t delayMs) {
  frame_.scheduleSettingsSave(delayMs);
}

}  // namespace qv::app
