// The command-line executable, `varnek`: every role but the window's, which it hands to the window
// executable (app/main.cpp) whole.

#include <string>
#include <vector>

#include "cli/start/DataFolder.h"
#include "cli/start/ProgramEntry.h"
#include "cli/start/ProgramFacts.h"
#include "cli/start/WindowProgram.h"
#include "core/text/Utf.h"

int main(int argc, char** argv) {
  qv::app::registerProgramResources();
  std::vector<std::u16string> arguments;
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(qv::utf8ToUtf16(argv[i]));
    given.emplace_back(argv[i]);
  }
  const qv::app::WindowSide window =
      qv::app::windowProgramSide(qv::utf16ToUtf8(qv::app::ownExecutablePath()), std::move(given));
  return qv::app::runProgram(arguments, qv::app::programBuildIdentity(), window);
}
