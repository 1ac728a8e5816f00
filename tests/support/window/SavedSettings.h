#pragma once
// The settings a test window wrote to its data folder's settings.ini, for tests of the deferred save.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/settings/Settings.h"
#include "core/settings/SettingsFile.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"

namespace qv::test {

// True once settings.ini in the data folder of `folder` holds settings that `saved` accepts: the
// window's save comes on its own timer, so the test waits for the file, never a fixed time.
inline bool waitForSavedSettings(const TempFolder& folder,
                                 const std::function<bool(const Settings&)>& saved) {
  return waitForQtCondition([&] {
    std::ifstream in(folder.path("data/settings.ini"), std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return saved(readSettings(text.str(), nullptr));
  });
}

}  // namespace qv::test
