/*
 * Takes and drops a flock lock, which belongs to the open file description: descriptors duplicated
 * from one another share it.
 */
#include "core/system/FileLock.h"

#include <sys/file.h>

#include <cerrno>

namespace qv::sys {

Result<bool> tryLockExclusive(int fd, const char* context) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    return lastError(context);
  }
}

void unlockFile(int fd) {
  ::flock(fd, LOCK_UN);
}

}  // namespace qv::sys
