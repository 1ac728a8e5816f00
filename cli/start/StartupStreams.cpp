/*
 * Judges by descriptor type and environment variables whether a start-up error needs a message
 * box.
 */
#include "cli/start/StartupStreams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace qv::app {

bool standardStreamUsable(int fd) {
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) return false;
  // Terminals and /dev/null are both character devices, so the file type alone could not tell them
  // apart.
  if (::isatty(fd) != 0) return true;
  return S_ISREG(facts.st_mode) || S_ISFIFO(facts.st_mode);
}

bool displayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool startupErrorNeedsBox() {
  if (standardStreamUsable(STDERR_FILENO) || standardStreamUsable(STDOUT_FILENO)) return false;
  return displayAvailable();
}

}  // namespace qv::app
