// The full command-line program, varnek-commands: every role but the window's, which it hands to the
// window executable (app/main.cpp) whole. The front, `varnek` (cli/frontmain.cpp), starts it with its own
// path before the arguments; started directly, it is the program itself.

#include <sys/prctl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/start/DataFolder.h"
#include "cli/start/ProgramEntry.h"
#include "cli/start/ProgramFacts.h"
#include "cli/start/SavedLogFront.h"
#include "cli/start/WindowProgram.h"
#include "core/text/utf/Utf.h"

int main(int argc, char** argv) {
  qv::app::registerProgramResources();
  std::string programPath;
  int first = 1;
  if (argc >= 3 && std::string_view(argv[1]) == qv::app::kFrontStartRole) {
    programPath = argv[2];
    first = 3;
    // The process keeps the name it was started by (ps, top, pgrep and the process tools read it).
    (void)::prctl(PR_SET_NAME, std::filesystem::path(programPath).filename().c_str());
  } else {
    programPath = qv::utf16ToUtf8(qv::app::ownExecutablePath());
  }
  std::vector<std::u16string> arguments;
  std::vector<std::string> given;
  for (int i = first; i < argc; ++i) {
    arguments.push_back(qv::utf8ToUtf16(argv[i]));
    given.emplace_back(argv[i]);
  }
  const qv::app::WindowSide window = qv::app::windowProgramSide(programPath, std::move(given));
  return qv::app::runProgram(arguments, qv::app::buildIdentity(), window);
}
