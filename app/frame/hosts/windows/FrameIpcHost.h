#pragma once
// The window as the receiver of requests from other processes and of its own start request: what a
// request kind does is decided by the dispatch (ipc/dispatch); this carries it out on the window and its
// components. Linked windows and moved tabs are the linked windows' and the tab transfer's.

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

class CMainFrame;

class FrameIpcHost final : public IIpcRequestHost {
 public:
  explicit FrameIpcHost(CMainFrame& frame) : frame_(frame) {}

  WindowRole role() const override;
  bool closing() const override;
  InstanceCoordinator* mainCoordinator() override;
  InstanceCoordinator* ownCoordinator() override;
  Settings& settings() override;
  void reloadCustomFormats(bool onlyWhenChanged) override;
  void spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t active) override;
  void bringToFront() override;
  void openFiles(const IpcCommand& command) override;
  void showRequestedFolder(const IpcCommand& command) override;
  void openSettingsWindow() override;
  void showOpenFilesDialog() override;
  void showOpenFolderDialog() override;
  void hideWindow() override;
  void updateTrayIcon() override;
  bool sendToTray() override;
  void exitApplication(bool interactive) override;
  void openEventLog(const IpcCommand& command) override;
  void linkedCommand(const IpcCommand& command) override;
  void answerIpcQuery(const IpcCommand& command) override;
  void receiveViewTransfer(const IpcCommand& command) override;
  void answerTransferQuestion(const IpcCommand& command) override;
  void adoptLinkedWindowList(const IpcCommand& command) override;
  // Kind 23 in a linked window: the settings the main window saved are read and applied here.
  void adoptMainWindowSettings(const IpcCommand& command) override;
  void takeViewDrop(const IpcCommand& command) override;
  void refillExplorerGroups() override;
  void setStatus(const std::u16string& text) override;
  void scheduleSettingsSave() override;
  Status saveSettingsNow() override;
  void openMonitoredSources() override;
  bool forwardToPrimary(const IpcCommand& command) override;
  void redrawTabStrips() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
