#pragma once
// The window role of the process: loads the settings, turns the command line into requests for a
// window, decides by the instance election whether this process becomes the main window or hands its
// requests to the running one, then builds the main frame, places and shows it, runs the event loop
// and tears everything down. Only this role creates a QApplication.

#include <cstdint>
#include <string>
#include <vector>

#include "app/entry/PlacementRects.h"
#include "cli/parse/ParsedCommandLine.h"
#include "cli/run/DataPaths.h"
#include "core/base/BuildIdentity.h"
#include "core/settings/Settings.h"

namespace qv::app {

class CMainFrame;

inline constexpr std::uint32_t kDefaultElectionWaitMs = 3000;
inline constexpr int kWindowRoleFailed = 5;

// The process exit code. `productName` is the product name with the instance scope applied.
int runWindowRole(const cli::ParsedCommandLine& parsed, const DataPaths& paths, std::int64_t processStart,
                  const BuildIdentity& build, const std::u16string& productName);

// The settings file of the data folder with the overrides of --safe-mode and --forensic; a text is
// appended to `problems` for every value that was rejected, and for a file that could not be read.
Settings loadStartupSettings(const DataPaths& paths, const cli::ParsedCommandLine& parsed,
                             std::vector<std::u16string>& problems);

// How the created window first appears, the first that applies: a main or independent window started
// with --tray goes behind the notification-area icon (minimised, and told why, where the desktop has
// none); --minimized shows it minimised without activating it; a placement saved maximised shows it
// maximised; else it is shown as it is.
void showStartedWindow(CMainFrame& frame, const cli::GlobalOptions& global, bool linked,
                       const SavedPlacement& placement);

}  // namespace qv::app
