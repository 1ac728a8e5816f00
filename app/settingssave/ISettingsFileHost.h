#pragma once
// The window as the settings save sees it: what it writes into the record before a save (the window's
// placement, the side panels' widths) and the retry's timer.

#include <cstdint>

namespace qv::app {

class ISettingsFileHost {
 public:
  virtual ~ISettingsFileHost() = default;
  // The window's settings saved in `delayMs`; a later call moves the save.
  virtual void scheduleSettingsSave(std::int64_t delayMs) = 0;
  // A linked window keeps the placement the file says: only the main window writes its own.
  virtual bool linkedWindow() const = 0;
  virtual void takeWindowPlacement() = 0;
  virtual void takePanelWidths() = 0;
};

}  // namespace qv::app
