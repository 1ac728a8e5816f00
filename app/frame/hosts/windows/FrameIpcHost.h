#pragma once
// The window as the receiver of requests from other processes and of its own start request: what a
// request kind does is decided by the dispatch (ipc/dispatch); this carries out the window's own part.
// The linked windows, the tab transfer, the tool calls, the settings window and the Explorer take their
// kinds themselves.

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

class CMainFrame;

class FrameIpcHost final : public IIpcRequestHost {
 public:
  explicit FrameIpcHost(CMainFrame& frame) : frame_(frame) {}

  WindowRole role() const override;
  bool closing() const override;
  InstanceCoordinator* mainCoordinator() override;
  Settings& settings() override;
  void reloadCustomFormats(bool onlyWhenChanged) override;
  void bringToFront() override;
  void openFiles(const IpcCommand& command) override;
  void showRequestedFolder(const IpcCommand& command) override;
  void showOpenFilesDialog() override;
  void showOpenFolderDialog() override;
  void hideWindow() override;
  void updateTrayIcon() override;
  bool sendToTray() override;
  void exitApplication(bool interactive) override;
  void openEventLog(const IpcCommand& command) override;
  void setStatus(const std::u16string& text) override;
  void scheduleSettingsSave() override;
  Status saveSettingsNow() override;
  void openMonitoredSources() override;
  void redrawTabStrips() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
