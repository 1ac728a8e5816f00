/*
 * Decides whether a batch of paths still fits the monitored list or the favourites. Both checks
 * make a set of what the list holds, let newPaths count what the batch would add, and compare the
 * sum with the limit. Paths are compared as exact text.
 */
#include "ipc/dispatch/PlaceListLimits.h"

#include <unordered_set>

#include "core/base/Format.h"
#include "core/settings/SettingsKeyTable.h"

namespace qv {
namespace {

// How many of `paths` the list does not hold yet, each counted once.
std::size_t newPaths(std::unordered_set<std::u16string> known, const std::vector<std::u16string>& paths) {
  std::size_t added = 0;
  for (const std::u16string& path : paths) {
    // The set is this function's own copy, so it can also collect the new paths: with a known, the
    // batch a, b, b gives 1.
    if (known.insert(path).second) ++added;
  }
  return added;
}

}  // namespace

Checked<void> checkMonitoredFilesLimit(const std::vector<MonitoredSource>& list,
                                       const std::vector<std::u16string>& paths) {
  std::unordered_set<std::u16string> known;
  for (const MonitoredSource& entry : list) known.insert(entry.path);
  const std::size_t total = list.size() + newPaths(std::move(known), paths);
  // Reaching the limit exactly is allowed: 499 entries and 1 new path pass at 500.
  if (total <= kMaxMonitoredSources) return {};
  return qv::Refusal(format(u"Varnek monitors at most {} files: {} are monitored, and these would make {}",
                            kMaxMonitoredSources, list.size(), total));
}

Checked<void> checkFavoriteFoldersLimit(const std::vector<std::u16string>& favorites,
                                        const std::vector<std::u16string>& folders) {
  const std::size_t total =
      favorites.size() +
      newPaths(std::unordered_set<std::u16string>(favorites.begin(), favorites.end()), folders);
  if (total <= kMaxFavoriteFolders) return {};
  return qv::Refusal(format(u"Varnek keeps at most {} favorite folders: {} are kept, and these would make {}",
                            kMaxFavoriteFolders, favorites.size(), total));
}

}  // namespace qv
