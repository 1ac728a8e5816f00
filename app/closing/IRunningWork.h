#pragma once
// A part of the window whose own work the close question counts: what still runs in it, or would be
// lost with it. The window adds up every part that offers it as it decides how to close.

#include "app/closing/CloseChoice.h"

namespace qv::app {

class IRunningWork {
 public:
  virtual ~IRunningWork() = default;

  virtual void addRunningWork(RunningWork& work) const = 0;
};

}  // namespace qv::app
