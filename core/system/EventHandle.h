#pragma once
// A descriptor that a thread can make readable to wake another thread's poll, and the wait for "data
// or that wake-up".

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv::sys {

// A non-blocking event descriptor.
Result<UniqueHandle> makeEventHandle(const char* context);
// Makes the event descriptor readable for good (nothing reads its counter back); false when it
// could not be signalled.
bool signalEvent(int eventFd);

enum class WakeReason { Readable, Event };

// Waits without a time-out until `fd` is readable (data, end of file or an error to read) or
// `eventFd` (-1 for none) is signalled; the event wins when both are.
Result<WakeReason> waitReadableOrEvent(int fd, int eventFd, const char* context);

}  // namespace qv::sys
