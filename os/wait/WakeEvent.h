#pragma once
// An auto-reset event: `set` wakes one wait on its descriptor, and `consume` (called by the woken
// thread) resets it, so that several sets before a wait wake it once.

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv::os {

class WakeEvent {
 public:
  static Result<WakeEvent> create();

  void set() const;
  // Resets the event; true when it was set.
  bool consume() const;
  int handle() const { return fd_.get(); }

 private:
  explicit WakeEvent(UniqueHandle fd) : fd_(std::move(fd)) {}
  UniqueHandle fd_;
};

}  // namespace qv::os
