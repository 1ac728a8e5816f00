#pragma once
// A data folder of the benchmark's own under the temporary folder, so that a window a benchmark opens
// never touches the user's settings, recent list or session.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/framehost/components/WindowStartRequest.h"
#include "core/text/utf/Utf.h"

namespace qv::bench {

// Creates `<temp>/<name>-<pid>/data`, points `start` at it with no session to restore, and returns the
// folder to remove when the benchmark ends.
inline std::filesystem::path useBenchDataFolder(app::WindowStartRequest& start, const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  const std::filesystem::path data = folder / "data";
  std::filesystem::create_directories(data);
  start.paths.dataFolder = utf8ToUtf16(data.string());
  start.paths.settingsFile = utf8ToUtf16((data / "settings.ini").string());
  start.paths.recentFile = utf8ToUtf16((data / "recent.txt").string());
  start.paths.workspaceFile = utf8ToUtf16((data / "workspace.json").string());
  start.restoreSession = false;
  return folder;
}

}  // namespace qv::bench
