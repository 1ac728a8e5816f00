/*
 * Builds a task that stamps files on a worker, publishes the stamps in shared state and then
 * notifies the window.
 */
#include "app/folderconfig/LocalConfigCheck.h"

#include "formats/folderconfig/LocalConfigStore.h"

namespace qv::app {

Task makeLocalConfigCheckTask(std::vector<std::u16string> watchedPaths,
                              std::shared_ptr<LocalConfigCheckState> state,
                              std::shared_ptr<std::atomic<bool>> windowAlive, std::function<void()> post) {
  return [paths = std::move(watchedPaths), state = std::move(state), alive = std::move(windowAlive),
          post = std::move(post)] {
    std::vector<LocalConfigStamp> stamps;
    stamps.reserve(paths.size());
    // Disk access happens before the lock is taken, so the window never waits on it.
    for (const std::u16string& path : paths) stamps.push_back(probeConfigFile(path));
    {
      std::lock_guard lock(state->mutex);
      state->stamps = std::move(stamps);
    }
    // Posting comes last, so the receiver finds the stamps in place.
    if (alive->load() && post) post();
    return false;
  };
}

}  // namespace qv::app
