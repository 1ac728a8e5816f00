#pragma once
// What the program's entry needs of the window, which only the window executable links: the command-line
// executable hands a window start to it whole, the window executable runs the window role itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cli/parse/ParsedCommandLine.h"
#include "cli/run/DataPaths.h"
#include "cli/text/HelpText.h"

namespace qv::app {

struct WindowSide {
  // The public program's path, which the data folder, the reader and the commands shown to the user go
  // by; empty: this process's own executable.
  std::u16string programPath;
  // The command-line executable's: the window role goes to another process with this one's command line
  // as it was given, before this one has printed or written anything. Returns only on failure.
  std::function<int(const cli::GlobalOptions& global)> handOver;
  // The window executable's: the window role of this process (see app/frame/WindowRole.h).
  std::function<int(const cli::ParsedCommandLine& parsed, const DataPaths& paths, std::int64_t processStart,
                    const BuildIdentity& build, const std::u16string& productName)>
      runWindow;
  // A start-up error for a user who has no console (see entry/start/StartupStreams.h).
  std::function<void(std::u16string_view text)> showMessageBox;
};

}  // namespace qv::app
