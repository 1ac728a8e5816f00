#pragma once
// What a command run is given besides its parsed command line: the build, the executable, the data
// folder and the product name.

#include <string>

#include "cli/run/DataPaths.h"
#include "cli/text/HelpText.h"

namespace qv {

class IInstanceLink;

}  // namespace qv

namespace qv::cli {

struct CommandEnvironment {
  BuildIdentity build;
  std::u16string executablePath;
  DataPaths dataFolder;
  std::u16string productName = u"Varnek";
  // The way to the running main window; null when there is none to reach.
  IInstanceLink* instance = nullptr;
  // The configuration lock's folder; empty: the user's own.
  std::u16string lockFolder;
};

}  // namespace qv::cli
