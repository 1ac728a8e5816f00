#pragma once
// The window's settings save as the linked windows change its footing: the file's text taken as the
// base after settings adopted from the main window, and a saver made anew for the main role. The
// settings save component implements it; it is here, not in app/settingssave/, because the settings
// save tells the linked windows of each save.

#include <string>

namespace qv::app {

class ILinkedSettingsSaves {
 public:
  virtual ~ILinkedSettingsSaves() = default;
  // The text the settings file is taken to hold from now on; the next save merges against it.
  virtual void setSettingsBaseline(std::string text) = 0;
  // The window's role changed: the next save makes the saver again for the new one.
  virtual void resetSettingsSaver() = 0;
};

}  // namespace qv::app
