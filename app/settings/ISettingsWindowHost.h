#pragma once
// The window as the settings window's side of it sees it: where the dialog runs, the items that are the
// window's own, what takes effect when a record is applied and the timers and messages that carry work
// on.

#include <functional>
#include <string>

#include "core/settings/Settings.h"
#include "ipc/dispatch/IIpcRequestHost.h"

class QWidget;

namespace qv {
class Workspace;
}  // namespace qv

namespace qv::app {

class ISettingsHost;
class ISettingsWindowItems;

class ISettingsWindowHost {
 public:
  virtual ~ISettingsWindowHost() = default;

  virtual WindowRole windowRole() const = 0;
  virtual const std::u16string& groupId() const = 0;
  // Runs the settings window at the page `pageId` over this window with `host`; gives the page shown last.
  virtual std::u16string runSettingsDialog(const std::u16string& pageId, ISettingsHost& host) = 0;
  // The items of the settings window that are the window's own.
  virtual ISettingsWindowItems& windowItems() = 0;
  // The record read or applied takes the window's place and what changed takes effect.
  virtual void applySettings(Settings settings) = 0;
  virtual void saveSettings(bool force) = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  // Tells the window, from any thread and only while it lives, that Clean Now has its outcome.
  virtual std::function<void()> cleanNowDonePoster() = 0;
};

}  // namespace qv::app
