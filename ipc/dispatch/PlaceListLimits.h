#pragma once
// The settings file keeps at most kMaxMonitoredSources monitored files and kMaxFavoriteFolders
// favourite folders: a change that would go past that is refused whole, by the command line and by the
// window alike, before anything is saved, so that nothing is said to be kept and then dropped when the
// settings are read again.

#include <optional>
#include <string>
#include <vector>

#include "core/settings/records/MonitoredSource.h"

namespace qv {

// "Varnek monitors at most 500 files: {} are monitored, and these would make {}", or nothing when the
// list can take the paths (those already in it replace their entries).
std::optional<std::u16string> monitoredFilesLimitRefusal(const std::vector<MonitoredSource>& list,
                                                         const std::vector<std::u16string>& paths);

// "Varnek keeps at most 1000 favorite folders: {} are kept, and these would make {}", or nothing
// (folders already in the list are not added again).
std::optional<std::u16string> favoriteFoldersLimitRefusal(const std::vector<std::u16string>& favorites,
                                                          const std::vector<std::u16string>& folders);

}  // namespace qv
