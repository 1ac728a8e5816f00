#include "os/wait/WaitableTimer.h"

#include <sys/timerfd.h>

#include <ctime>

namespace qv::os {

Result<WaitableTimer> WaitableTimer::create() {
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (fd < 0) return lastError("CreateWaitableTimer");
  return WaitableTimer(UniqueHandle(fd));
}

Status WaitableTimer::arm(std::int64_t delayNs) {
  // A zero due time would disarm the timer: "at once" is one nanosecond. Setting the time also drops
  // an expiry not yet read, which is the reset.
  const std::int64_t due = delayNs > 0 ? delayNs : 1;
  itimerspec setting{};
  setting.it_value.tv_sec = static_cast<time_t>(due / 1'000'000'000);
  setting.it_value.tv_nsec = static_cast<long>(due % 1'000'000'000);
  if (::timerfd_settime(fd_.get(), 0, &setting, nullptr) != 0) return lastError("SetWaitableTimer");
  return ok();
}

}  // namespace qv::os
