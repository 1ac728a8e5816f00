// The window executable, varnek-window, which `varnek` (entry/main.cpp) starts for a window start and
// for the box of a start-up error; not a command for people.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry/StartupMessageBox.h"
#include "app/frame/WindowRole.h"
#include "cli/start/ProgramEntry.h"
#include "cli/start/ProgramFacts.h"
#include "cli/start/WindowProgram.h"
#include "cli/text/ExitCode.h"
#include "core/diagnostics/PerfClock.h"
#include "core/text/utf/Utf.h"

namespace {

// "Window ready" counts from the start of the command that this process was until the hand-over; a
// text that is not such a start leaves this process's own.
void adoptCommandStart(std::string_view text) {
  std::int64_t start = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), start).ptr == text.data() + text.size())
    (void)qv::adoptProcessStartTime(start);
}

// The command line the user gave `varnek`: what follows the role, the program path and the start time.
std::vector<std::u16string> commandArguments(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 4; i < argc; ++i) arguments.push_back(qv::utf8ToUtf16(argv[i]));
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv::app;
  if (argc == 3 && std::string_view(argv[1]) == kStartupMessageRole) {
    showStartupMessageBox(qv::utf8ToUtf16(argv[2]));
    return 0;
  }
  if (argc < 4 || std::string_view(argv[1]) != kWindowStartRole) {
    std::fputs("varnek-window is started by varnek: run varnek\n", stderr);
    return qv::cli::InvalidArguments;
  }
  adoptCommandStart(argv[3]);
  registerProgramResources();
  const std::vector<std::u16string> arguments = commandArguments(argc, argv);
  WindowSide window;
  window.programPath = qv::utf8ToUtf16(argv[2]);
  window.runWindow = runWindowRole;
  window.showMessageBox = showStartupMessageBox;
  return runProgram(arguments, buildIdentity(), window);
}
