#include "core/tasks/IoCancellation.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

namespace {

thread_local IoCancellation* tCurrentCancellation = nullptr;

Error cancelledError(const char* context) {
  return errorFromCode(ECANCELED, context);
}

}  // namespace

IoCancellation::IoCancellation() : eventFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

IoCancellation::~IoCancellation() {
  if (eventFd_ >= 0) ::close(eventFd_);
}

bool IoCancellation::cancel() {
  cancelled_.store(true, std::memory_order_release);
  if (eventFd_ < 0) return false;
  // Read before waking: the woken wait may end and leave at once.
  const bool wasWaiting = waiting_.load() > 0;
  const std::uint64_t one = 1;
  // The counter is never read back, so once written the descriptor stays readable for later waits.
  const bool signalled = ::write(eventFd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
  return signalled && wasWaiting;
}

IoCancellation* currentIoCancellation() {
  return tCurrentCancellation;
}

void setCurrentIoCancellation(IoCancellation* cancellation) {
  tCurrentCancellation = cancellation;
}

Status waitReadable(int fd, const char* context) {
  IoCancellation* cancellation = currentIoCancellation();
  IoCancellation::WaitGuard guard(cancellation);
  // The flag is read after the guard is up, so a cancel either sees the wait or is seen here.
  if (cancellation != nullptr && cancellation->cancelled()) return cancelledError(context);
  pollfd fds[2] = {{fd, POLLIN, 0}, {cancellation != nullptr ? cancellation->eventFd() : -1, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return lastError(context);
    }
    if (fds[1].revents != 0) return cancelledError(context);
    if (fds[0].revents != 0) return ok();
  }
}

Result<std::size_t> readCancellable(int fd, std::span<std::uint8_t> buffer, const char* context) {
  for (;;) {
    if (Status ready = waitReadable(fd, context); !ready) return ready.error();
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR && errno != EAGAIN) return lastError(context);
  }
}

}  // namespace qv
