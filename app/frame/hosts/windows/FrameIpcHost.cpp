#include "app/frame/hosts/windows/FrameIpcHost.h"

#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/settings/SettingsWindowComponent.h"
#include "app/transfer/TabTransferComponent.h"

namespace qv::app {

WindowRole FrameIpcHost::role() const {
  return frame_.windowRole();
}

bool FrameIpcHost::closing() const {
  return frame_.exiting();
}

InstanceCoordinator* FrameIpcHost::mainCoordinator() {
  return frame_.windowRole() == WindowRole::Main ? frame_.state().start_->coordinator : nullptr;
}

InstanceCoordinator* FrameIpcHost::ownCoordinator() {
  return frame_.linkedWindows().ownCoordinator();
}

Settings& FrameIpcHost::settings() {
  return frame_.settings();
}

void FrameIpcHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

void FrameIpcHost::spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t active) {
  frame_.linkedWindows().spawnLinked(sources, active, false, std::nullopt);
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

void FrameIpcHost::openSettingsWindow() {
  frame_.settingsWindow().showSettings({});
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

void FrameIpcHost::linkedCommand(const IpcCommand& command) {
  frame_.linkedWindows().linkedCommand(command);
}

// The tool calls of AI clients, whichever transport carried them, are the MCP calls' to answer.
void FrameIpcHost::answerIpcQuery(const IpcCommand& command) {
  frame_.mcpCalls().answerIpcQuery(command);
}

void FrameIpcHost::receiveViewTransfer(const IpcCommand& command) {
  frame_.tabTransfer().receiveViewTransfer(command);
}

void FrameIpcHost::answerTransferQuestion(const IpcCommand& command) {
  frame_.tabTransfer().answerTransferQuestion(command);
}

void FrameIpcHost::adoptLinkedWindowList(const IpcCommand& command) {
  frame_.linkedWindows().adoptLinkedWindowList(command);
}

void FrameIpcHost::adoptMainWindowSettings(const IpcCommand& command) {
  frame_.linkedWindows().adoptMainWindowSettings(command);
}

void FrameIpcHost::takeViewDrop(const IpcCommand& command) {
  frame_.tabTransfer().takeViewDrop(command);
}

void FrameIpcHost::refillExplorerGroups() {
  frame_.explorer().refillExplorerGroups();
}

void FrameIpcHost::setStatus(const std::u16string& text) {
  frame_.setStatus(text, false);
}

void FrameIpcHost::scheduleSettingsSave() {
  frame_.scheduleSettingsSave();
}

Status FrameIpcHost::saveSettingsNow() {
  return frame_.saveSettingsNow();
}

void FrameIpcHost::openMonitoredSources() {
  frame_.openMonitoredSources();
}

bool FrameIpcHost::forwardToPrimary(const IpcCommand& command) {
  return frame_.linkedWindows().forwardToPrimary(command);
}

void FrameIpcHost::redrawTabStrips() {
  frame_.redrawTabStrips();
}

}  // namespace qv::app
