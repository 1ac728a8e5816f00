#pragma once
// What carrying out requests from other processes needs of the main frame itself. The frame implements
// it; the dispatch (IpcRequestDispatch.h) decides what each request does with it, and with the parts of
// the window that carry out their own kinds (the linked windows, the tab transfer, the tool calls, the
// settings window and the Explorer).

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/message/IpcCommand.h"

namespace qv {

class InstanceCoordinator;

enum class WindowRole : std::uint8_t { Main = 0, Linked = 1, Standalone = 2 };

class IIpcRequestHost {
 public:
  virtual ~IIpcRequestHost() = default;

  virtual WindowRole role() const = 0;
  // Set once the window has begun to exit.
  virtual bool closing() const = 0;
  // The process's main coordinator when it holds one; null otherwise.
  virtual InstanceCoordinator* mainCoordinator() = 0;
  // The window's settings: favourite folders, monitored files, the default rotation policy.
  virtual Settings& settings() = 0;

  virtual void reloadCustomFormats(bool onlyWhenChanged) = 0;
  virtual void bringToFront() = 0;
  virtual void openFiles(const IpcCommand& command) = 0;
  virtual void showRequestedFolder(const IpcCommand& command) = 0;
  virtual void showOpenFilesDialog() = 0;
  virtual void showOpenFolderDialog() = 0;
  virtual void hideWindow() = 0;
  virtual void updateTrayIcon() = 0;
  // Into the notification area when the window has an icon there (true), else minimised (false).
  virtual bool sendToTray() = 0;
  virtual void exitApplication(bool interactive) = 0;
  // Reads the event source and opens it in a tab with the command's history, filters and flags.
  virtual void openEventLog(const IpcCommand& command) = 0;

  virtual void setStatus(const std::u16string& text) = 0;
  // The delayed save of the settings (timer 4, 1,500 ms).
  virtual void scheduleSettingsSave() = 0;
  // Saves the settings now, also when another process keeps the configuration lock past the wait;
  // why they could not be saved when they were not.
  virtual Status saveSettingsNow() = 0;
  // Opens or closes the monitored sources to match the settings' list.
  virtual void openMonitoredSources() = 0;
  virtual void redrawTabStrips() = 0;
};

}  // namespace qv
