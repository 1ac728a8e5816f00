/*
 * Connects the settings window to the frame: it runs the dialog with the frame as parent, and
 * passes changed settings on for applying and saving.
 */
#include "app/frame/hosts/windows/FrameSettingsWindowHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/settings/CSettingsDlg.h"

namespace qv::app {

WindowRole FrameSettingsWindowHost::windowRole() const {
  return frame_.windowRole();
}

const std::u16string& FrameSettingsWindowHost::groupId() const {
  return frame_.groupId();
}

std::u16string FrameSettingsWindowHost::runSettingsDialog(const std::u16string& pageId, ISettingsHost& host) {
  // The qualified name is needed, since the member of the same name hides the free function here.
  return qv::app::runSettingsDialog(&frame_, host, pageId);
}

void FrameSettingsWindowHost::applySettings(Settings settings) {
  frame_.applySettings(std::move(settings));
}

void FrameSettingsWindowHost::saveSettings(bool force) {
  frame_.saveSettings(force);
}

Workspace* FrameSettingsWindowHost::workspace() const {
  return frame_.workspace();
}

std::function<void()> FrameSettingsWindowHost::cleanNowDonePoster() {
  // Holds the flag by value and tests it at call time, so a late finish posts nothing once it
  // reads false.
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::CleanNowDone);
  };
}

}  // namespace qv::app
