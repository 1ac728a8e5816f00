#pragma once
// Advisory whole-file locks (flock), which the kernel releases when their holder dies.

#include "core/base/Result.h"

namespace qv::sys {

// Takes the exclusive lock without waiting: true when taken, false when another holder has it.
Result<bool> tryLockExclusive(int fd, const char* context);
// Gives the lock back; the descriptor stays open.
void unlockFile(int fd);

}  // namespace qv::sys
