#include "core/system/ProcessIds.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace qv::sys {

std::uint64_t currentProcessId() {
  return static_cast<std::uint64_t>(::getpid());
}

std::uint32_t currentUserId() {
  return static_cast<std::uint32_t>(::getuid());
}

bool processExists(std::uint64_t pid) {
  if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 checks only; EPERM means the process exists but belongs to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace qv::sys
