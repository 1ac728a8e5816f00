#pragma once
// The data folder of a test frame: every file the frame reads or writes lies in the test's folder.

#include "app/framehost/components/WindowStartRequest.h"
#include "support/files/TempFolder.h"

namespace qv::test {

inline void useTestDataFolder(app::WindowStartRequest& start, const TempFolder& folder) {
  start.paths.dataFolder = folder.wide("data");
  start.paths.settingsFile = folder.wide("data/settings.ini");
  start.paths.recentFile = folder.wide("data/recent.txt");
  start.paths.workspaceFile = folder.wide("data/workspace.json");
}

}  // namespace qv::test
