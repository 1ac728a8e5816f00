#include "core/tasks/IoCancellation.h"

#include <cerrno>

#include "core/system/EventHandle.h"
#include "core/system/FileCalls.h"

namespace qv {

namespace {

thread_local IoCancellation* tCurrentCancellation = nullptr;

Error cancelledError(const char* context) {
  return errorFromCode(ECANCELED, context);
}

}  // namespace

IoCancellation::IoCancellation() {
  if (auto made = sys::makeEventHandle("IoCancellation")) eventFd_ = std::move(*made);
}

bool IoCancellation::cancel() {
  cancelled_.store(true, std::memory_order_release);
  if (!eventFd_) return false;
  // Read before waking: the woken wait may end and leave at once.
  const bool wasWaiting = waiting_.load() > 0;
  return sys::signalEvent(eventFd_.get()) && wasWaiting;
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
  auto woken = sys::waitReadableOrEvent(fd, cancellation != nullptr ? cancellation->eventFd() : -1, context);
  if (!woken) return woken.error();
  return *woken == sys::WakeReason::Event ? Status(cancelledError(context)) : ok();
}

Result<std::size_t> readCancellable(int fd, std::span<std::uint8_t> buffer, const char* context) {
  for (;;) {
    if (Status ready = waitReadable(fd, context); !ready) return ready.error();
    auto got = sys::readSome(fd, buffer.data(), buffer.size(), context);
    if (got || got.error().code != EAGAIN) return got;
  }
}

}  // namespace qv
