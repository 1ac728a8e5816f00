#pragma once
// The window's settings as a feature sees them: the record in force, and a save once changed.

#include "core/settings/Settings.h"

namespace qv::app {

class ISettingsSource {
 public:
  virtual ~ISettingsSource() = default;
  virtual const Settings& settings() const = 0;
  virtual Settings& settings() = 0;
  // A changed record is saved a moment later, once for a burst of changes.
  virtual void scheduleSettingsSave() = 0;
};

}  // namespace qv::app
