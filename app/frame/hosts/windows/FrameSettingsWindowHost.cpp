#include "app/frame/hosts/windows/FrameSettingsWindowHost.h"

#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/FrameMessages.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/recent/RecentComponent.h"
#include "app/settings/CSettingsDlg.h"
#include "app/topchrome/CTopChrome.h"
#include "app/topchrome/TopChromeComponent.h"

namespace qv::app {

WindowRole FrameSettingsWindowHost::windowRole() const {
  return frame_.windowRole();
}

const std::u16string& FrameSettingsWindowHost::groupId() const {
  return frame_.groupId();
}

std::u16string FrameSettingsWindowHost::runSettingsDialog(const std::u16string& pageId, ISettingsHost& host) {
  return qv::app::runSettingsDialog(&frame_, host, pageId);
}

void FrameSettingsWindowHost::applySettings(Settings settings) {
  frame_.applySettings(std::move(settings));
}

void FrameSettingsWindowHost::saveSettings(bool force) {
  frame_.saveSettings(force);
}

void FrameSettingsWindowHost::searchHistoryChanged() {
  frame_.findBar().setHistory(frame_.state().settings_.search.history);
  if (frame_.chrome().topChrome() != nullptr)
    frame_.chrome().topChrome()->setSearchHistory(frame_.state().settings_.search.globalHistory);
}

Workspace* FrameSettingsWindowHost::workspace() const {
  return frame_.workspace();
}

std::function<void()> FrameSettingsWindowHost::cleanNowDonePoster() {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::CleanNowDone);
  };
}

}  // namespace qv::app
