/*
 * Answers with a refusal text when adding the given paths would push the monitored list past
 * kMaxMonitoredSources, and with nothing when they fit.
 */
#include "ipc/dispatch/MonitoredFilesLimit.h"

#include <algorithm>
#include <unordered_set>

#include "core/base/Format.h"
#include "core/settings/SettingsKeyTable.h"

namespace qv {

std::optional<std::u16string> monitoredFilesLimitRefusal(const std::vector<MonitoredSource>& list,
                                                         const std::vector<std::u16string>& paths) {
  std::unordered_set<std::u16string> known;
  for (const MonitoredSource& entry : list) known.insert(entry.path);
  std::size_t added = 0;
  for (const std::u16string& path : paths) {
    // insert reports true just for a path not met before, so listed paths and repeats cost
    // nothing: a list of a and b with paths b, c, c adds 1.
    if (known.insert(path).second) ++added;
  }
  if (list.size() + added <= kMaxMonitoredSources) return std::nullopt;
  return format(u"Varnek monitors at most {} files: {} are monitored, and these would make {}",
                kMaxMonitoredSources, list.size(), list.size() + added);
}

}  // namespace qv
