#pragma once
// The background check that notices edited folder configuration files: it stamps every watched
// ".varnek" path and hands the stamps to the window, which compares them with those it saw before.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/tasks/TaskExecutor.h"
#include "formats/folderconfig/LocalConfig.h"

namespace qv::app {

inline constexpr int kLocalConfigCheckedEvent = 13;  // WM_APP + 13: the stamps are ready

// Shared by the window and the check's worker; the stamps only under the mutex.
struct LocalConfigCheckState {
  std::mutex mutex;
  std::vector<LocalConfigStamp> stamps;
};

// The work item the frame hands to its task executor. `post` tells the window (from the worker
// thread) that new stamps wait; it is called only while `windowAlive` holds. The task never asks
// to run again.
Task makeLocalConfigCheckTask(std::vector<std::u16string> watchedPaths,
                              std::shared_ptr<LocalConfigCheckState> state,
                              std::shared_ptr<std::atomic<bool>> windowAlive, std::function<void()> post);

}  // namespace qv::app
