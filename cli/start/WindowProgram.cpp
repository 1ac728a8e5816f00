/*
 * Starts the separate window executable in two ways: execv replaces this process for a window
 * start, while posix_spawn and waitpid run a child for an error box. windowProgramSide packs both
 * as closures into a WindowSide and leaves runWindow empty. Both paths look the executable up at
 * call time and tell it its task by its first argument. A failed hand-over returns what
 * reportStartupError gives; a box that cannot be started is dropped silently.
 */
#include "cli/start/WindowProgram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/start/ProgramEntry.h"
#include "cli/start/StartupStreams.h"
#include "core/diagnostics/PerfClock.h"
#include "core/system/PrivateProgram.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

// The result points into the buffers of `arguments`, so the strings must outlive it and stay
// unchanged while it is used. The closing null marks the end of the list for execv and
// posix_spawn.
std::vector<char*> argumentVector(std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  return vector;
}

cli::CliError missingWindowProgram(const std::string& programPath) {
  return cli::CliError{u"the Varnek window cannot start: " + asciiToUtf16(kWindowProgram) +
                           u" is neither beside " + utf8ToUtf16(programPath) + u" nor in ../libexec/varnek",
                       {},
                       cli::OperationFailed};
}

// Replaces this process: the window keeps its process id, its standard streams and its environment.
int handOverToWindow(const cli::GlobalOptions& global, const std::string& programPath,
                     const std::vector<std::string>& arguments) {
  const std::optional<std::string> window = sys::privateProgramBeside(programPath, kWindowProgram);
  if (!window) return reportStartupError(global, missingWindowProgram(programPath));
  // For `varnek open a.log` the list is: window path, start role, programPath, start time, open,
  // a.log.
  std::vector<std::string> command = {*window, std::string(kWindowStartRole), programPath,
                                      std::to_string(processStartTime())};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ::execv(window->c_str(), argumentVector(command).data());
  // execv returns only on failure, so reaching this line means this process is still the
  // command-line program and must report the error itself.
  const std::string reason = std::strerror(errno);
  return reportStartupError(global, cli::CliError{u"the Varnek window cannot start (" + utf8ToUtf16(reason) +
                                                      u"): " + utf8ToUtf16(*window),
                                                  {},
                                                  cli::OperationFailed});
}

// The box is the window executable's; this process waits for the user to close it.
void showBoxInWindowProgram(const std::string& programPath, std::u16string_view text) {
  if (!startupErrorNeedsBox()) return;
  const std::optional<std::string> window = sys::privateProgramBeside(programPath, kWindowProgram);
  if (!window) return;  // the error was printed; nothing else can show it
  std::vector<std::string> command = {*window, std::string(kStartupMessageRole), utf16ToUtf8(text)};
  pid_t pid = -1;
  // posix_spawn returns its error number directly, so the result is compared with 0 and errno is
  // not consulted.
  if (::posix_spawn(&pid, window->c_str(), nullptr, nullptr, argumentVector(command).data(), environ) != 0)
    return;
  int status = 0;
  // A signal can interrupt the wait with EINTR; without the retry this process could go on while
  // the box is still open.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

WindowSide windowProgramSide(std::string programPath, std::vector<std::string> arguments) {
  WindowSide side;
  side.programPath = utf8ToUtf16(programPath);
  // The closures capture copies, so they stay usable after this function's parameters are gone.
  side.handOver = [programPath, arguments](const cli::GlobalOptions& global) {
    return handOverToWindow(global, programPath, arguments);
  };
  side.showMessageBox = [programPath](std::u16string_view text) {
    showBoxInWindowProgram(programPath, text);
  };
  return side;
}

}  // namespace qv::app
