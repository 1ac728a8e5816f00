/*
 * Carries out requests decided elsewhere by calling the matching frame method, with no queue or
 * state of its own. Role and closing state are asked of the frame each time, so a change of role
 * takes effect at the next call. Commands are passed by reference, unchanged.
 */
#include "app/frame/hosts/windows/FrameIpcHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"

namespace qv::app {

WindowRole FrameIpcHost::role() const {
  return frame_.windowRole();
}

bool FrameIpcHost::closing() const {
  return frame_.exiting();
}

InstanceCoordinator* FrameIpcHost::mainCoordinator() {
  // Other roles get null even if a coordinator is stored. The Main role can get null as well,
  // until serveMainSocket or the start request has supplied one.
  return frame_.windowRole() == WindowRole::Main ? frame_.state().start_->coordinator : nullptr;
}

Settings& FrameIpcHost::settings() {
  return frame_.settings();
}

void FrameIpcHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

void FrameIpcHost::bringToFront() {
  frame_.bringToFront();
}

void FrameIpcHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}

void FrameIpcHost::showRequestedFolder(const IpcCommand& command) {
  frame_.showRequestedFolder(command);
}

void FrameIpcHost::showOpenFilesDialog() {
  frame_.showOpenFilesDialog();
}

void FrameIpcHost::showOpenFolderDialog() {
  frame_.showOpenFolderDialog();
}

void FrameIpcHost::hideWindow() {
  frame_.hide();
}

void FrameIpcHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}

bool FrameIpcHost::sendToTray() {
  return frame_.hideToNotificationArea();
}

void FrameIpcHost::exitApplication(bool interactive) {
  frame_.exitApplication(interactive);
}

void FrameIpcHost::openEventLog(const IpcCommand& command) {
  frame_.openEventLog(command);
}

void FrameIpcHost::setStatus(const std::u16string& text) {
  frame_.setStatus(text, false);
}

void FrameIpcHost::scheduleSettingsSave() {
  frame_.scheduleSettingsSave();
}

Status FrameIpcHost::saveSettingsNow() {
  // Returns the outcome to the caller, which scheduleSettingsSave does not.
  return frame_.saveSettingsNow();
}

void FrameIpcHost::openMonitoredSources() {
  frame_.openMonitoredSources();
}

void FrameIpcHost::redrawTabStrips() {
  frame_.redrawTabStrips();
}

}  // namespace qv::app
