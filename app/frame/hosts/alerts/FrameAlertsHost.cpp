// The window's answers to the alerts.

#include "app/frame/hosts/alerts/FrameAlertsHost.h"

#include "app/alerts/AlertsComponent.h"
#include "app/dialogs/OpenDialog.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameMessages.h"
#include "core/forensic/ForensicSession.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QWidget& FrameAlertsHost::window() {
  return frame_;
}
bool FrameAlertsHost::windowActive() const {
  return frame_.state().windowActive_;
}
bool FrameAlertsHost::exiting() const {
  return frame_.state().exiting_;
}
void FrameAlertsHost::bringToFront() {
  frame_.bringToFront();
}
void FrameAlertsHost::setAttention(bool attention) {
  frame_.state().attention_ = attention;
}
bool FrameAlertsHost::forensicMode() const {
  return forensicSession().active;
}

Workspace* FrameAlertsHost::workspace() const {
  return frame_.state().workspace_.get();
}

bool FrameAlertsHost::activateDocumentTab(std::uint32_t documentId) {
  return frame_.activateDocumentTab(documentId);
}

const TabView& FrameAlertsHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

std::function<void()> FrameAlertsHost::historyChangedPoster() {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::AlertHistoryLoaded);
  };
}

void FrameAlertsHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}
void FrameAlertsHost::redrawTabStrips() {
  frame_.redrawTabStrips();
}
bool FrameAlertsHost::monitoringPaused() const {
  return frame_.state().tailMonitor_ && frame_.state().tailMonitor_->isPaused();
}
std::uint64_t FrameAlertsHost::monitoredFileCount() const {
  return frame_.runningWork().monitoredFiles;
}
bool FrameAlertsHost::commandAvailable(std::uint32_t id) const {
  return frame_.commandAvailable(id);
}
void FrameAlertsHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}
void FrameAlertsHost::confirmClose(bool explicitExit) {
  frame_.confirmClose(explicitExit);
}

void FrameAlertsHost::openMonitoredSources() {
  frame_.openMonitoredSources();
}

std::u16string FrameAlertsHost::mainPipeName() const {
  return frame_.state().mainPipeName_;
}

std::optional<std::u16string> FrameAlertsHost::chooseFileToOpen(QWidget* owner,
                                                                const std::u16string& folder) {
  const std::vector<std::u16string> chosen = showOpenDialog(owner, false, folder);
  if (chosen.empty()) return std::nullopt;
  return chosen.front();
}

}  // namespace qv::app
