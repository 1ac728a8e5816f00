#pragma once
// The window's own saves of its settings: on its save timer, at exit, and for a sender that waits to
// hear whether its change is kept. The settings save component implements it.

#include "core/base/Result.h"

namespace qv::app {

class ISettingsSaves {
 public:
  virtual ~ISettingsSaves() = default;
  // Without the lock the change is kept and the save is tried again later; `force` only shortens the
  // wait, it never writes without the lock. False when nothing was written.
  virtual bool saveSettings(bool force) = 0;
  // The forced save for a sender that waits to hear whether its change is kept: why it is not.
  virtual Status saveSettingsNow() = 0;
};

}  // namespace qv::app
