#pragma once
// A timer that a poll can wait on: its descriptor becomes readable when the due time passes and stays
// readable until the timer is armed again (manual reset).

#include <cstdint>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv::os {

class WaitableTimer {
 public:
  static Result<WaitableTimer> create();

  // Due `delayNs` from now on the monotonic clock; 0 or less is due at once. Clears a passed due time.
  Status arm(std::int64_t delayNs);
  int handle() const { return fd_.get(); }

 private:
  explicit WaitableTimer(UniqueHandle fd) : fd_(std::move(fd)) {}
  UniqueHandle fd_;
};

}  // namespace qv::os
