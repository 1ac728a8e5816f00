/*
 * Spawns the program and leaves a detached thread waiting for its exit, so the caller gets the
 * process id at once.
 */
#include "core/system/DetachedProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "core/system/NamedThread.h"

extern char** environ;

namespace qv::sys {

Result<std::uint32_t> startDetachedProcess(std::vector<std::string> arguments, const char* context) {
  if (arguments.empty()) return makeError(ErrorKind::InvalidArgument, context);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // posix_spawn needs a null pointer at the end of argv.
  argv.push_back(nullptr);
  pid_t child = 0;
  // The error code is the return value, not errno. PATH isn't searched, so arguments[0] must be a
  // path.
  if (const int failed = ::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ); failed != 0)
    return errorFromCode(failed, context);
  startNamedThread("child-reaper", [child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return static_cast<std::uint32_t>(child);
}

}  // namespace qv::sys
