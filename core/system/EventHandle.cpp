/*
 * Wakes a thread blocked in poll by writing to an eventfd that it polls beside its data
 * descriptor.
 */
#include "core/system/EventHandle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qv::sys {

Result<UniqueHandle> makeEventHandle(const char* context) {
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return lastError(context);
  return UniqueHandle(fd);
}

bool signalEvent(int eventFd) {
  const std::uint64_t one = 1;
  return ::write(eventFd, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
}

Result<WakeReason> waitReadableOrEvent(int fd, int eventFd, const char* context) {
  // poll ignores a negative descriptor and leaves its revents at 0, so an eventFd of -1 never
  // reports.
  pollfd fds[2] = {{fd, POLLIN, 0}, {eventFd, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return lastError(context);
    }
    // Tested first so that steady data can't hold back the wake-up.
    if (fds[1].revents != 0) return WakeReason::Event;
    if (fds[0].revents != 0) return WakeReason::Readable;
  }
}

}  // namespace qv::sys
