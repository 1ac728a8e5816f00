#pragma once
// The settings file keeps at most kMaxMonitoredSources monitored files and kMaxFavoriteFolders
// favourite folders: a change that would go past that is refused whole, by the command line and by the
// window alike, before anything is saved, so that nothing is said to be kept and then dropped when the
// settings are read again.

#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "core/settings/records/MonitoredSource.h"

namespace qv {

// Done when the list can take the paths, else "Varnek monitors at most 500 files: {} are monitored,
// and these would make {}" (those already in it replace their entries).
Checked<void> checkMonitoredFilesLimit(const std::vector<MonitoredSource>& list,
                                       const std::vector<std::u16string>& paths);

// Done when the list can take the folders (those already in it are not added again), else "Varnek
// keeps at most 1000 favorite folders: {} are kept, and these would make {}".
Checked<void> checkFavoriteFoldersLimit(const std::vector<std::u16string>& favorites,
                                        const std::vector<std::u16string>& folders);

}  // namespace qv
