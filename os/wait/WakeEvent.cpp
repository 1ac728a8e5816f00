/*
 * Builds an auto-reset event on a descriptor: setting it signals the descriptor, and consuming it
 * is a read of its 64-bit count.
 */
#include "os/wait/WakeEvent.h"

#include <unistd.h>

#include <cstdint>

#include "core/system/EventHandle.h"

namespace qv::os {

Result<WakeEvent> WakeEvent::create() {
  auto fd = sys::makeEventHandle("CreateEvent");
  if (!fd) return fd.error();
  return WakeEvent(std::move(*fd));
}

void WakeEvent::set() const {
  sys::signalEvent(fd_.get());
}

bool WakeEvent::consume() const {
  std::uint64_t count = 0;
  // A failed or short read counts as not set.
  return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

}  // namespace qv::os
