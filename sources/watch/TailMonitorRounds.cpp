// The probe thread: it waits for the next due look or a wake, and runs a round of looks.

#include "sources/watch/TailMonitorState.h"

#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>

#include "core/diagnostics/LiveTrace.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"

namespace qv {

namespace {

// While a watch is growing, it is looked at again this many milliseconds after each plan, whatever
// its own due time.
constexpr std::int64_t kGrowthLookMs = 10;
// A watch due up to this much later joins the current round: with now at 100 ms, one due at 102 ms
// is looked at and one due at 103 ms waits.
constexpr std::int64_t kDueSlackMs = 2;
// One day in milliseconds, which fits the int that poll() takes.
constexpr std::int64_t kMaxWaitMs = 86'400'000;
constexpr std::uint32_t kNetworkFullLookEvery = 10;

}  // namespace

// Gives the earliest time that needs a round, or none to sleep until a descriptor wakes the
// thread. A paused monitor plans nothing: its rounds skip decideLooks, so a probeNow left set
// would otherwise make every wait return at once.
std::optional<std::int64_t> TailMonitor::Impl::computeWake(std::int64_t now) {
  if (paused) return std::nullopt;
  std::optional<std::int64_t> at;
  auto earliest = [&at](std::int64_t t) { at = at ? std::min(*at, t) : t; };
  if (probeAllPending) earliest(now);
  for (const auto& [id, w] : watches) {
    // decideLooks passes these over too, so planning for them would spin the thread while a worker
    // is still busy.
    if (w->removed || w->onWorker) continue;
    if (!w->registered || w->probeNow || w->resetPending) earliest(now);
    if (w->hasDue) earliest(w->due);
    if (isGrowingNow(*w, now)) earliest(now + kGrowthLookMs * kNanosPerMilli);
  }
  return at;
}

void TailMonitor::Impl::waitForWork() {
  std::optional<std::int64_t> at;
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::int64_t now = steadyNowNs();
    at = computeWake(now);
    // The plan is stored under the same lock that computed it, so it matches the watch state it
    // came from.
    hasPlannedWake = at.has_value();
    plannedWake = at.value_or(0);
  }
  int timeout = -1;
  if (at) {
    std::int64_t distance = *at - steadyNowNs();
    // Rounds up, since a wait cut to whole milliseconds would end early and spin: 2,500,000 ns
    // left becomes 3 ms, and a time already past becomes 0.
    std::int64_t ms = distance <= 0 ? 0 : (distance + kNanosPerMilli - 1) / kNanosPerMilli;
    timeout = static_cast<int>(std::min(ms, kMaxWaitMs));
  }
  pollfd fds[2] = {{wakeFd.get(), POLLIN, 0}, {inotifyFd.get(), POLLIN, 0}};
  int ready = ::poll(fds, 2, timeout);
  // A timeout or an interrupted wait still leads to a round in run(). An early one does no harm,
  // because decideLooks compares the due times itself.
  if (ready <= 0) return;
  if ((fds[0].revents & POLLIN) != 0) drainWake();
  if ((fds[1].revents & POLLIN) != 0) onDirectoryChange();
}

void TailMonitor::Impl::registerWatch(Watch& w, std::int64_t now, RoundWork& work) {
  // Classifying the path and making the probe happen before the lock, so slow work here does not
  // hold up other threads. The results and `registered` are then set together under it.
  PathLocation location = options.classifier ? options.classifier(w.path) : classifyPathLocation(w.path);
  std::unique_ptr<FileProbe> probe = options.probeFactory ? options.probeFactory(w.path, location)
                                                          : makeFileProbe(w.path, w.isFolder, location);
  std::lock_guard<std::mutex> lock(mutex);
  w.probe = std::move(probe);
  w.location = location;
  w.registered = true;
  if (w.refresh.kind != RefreshKind::Poll && options.watchFolders) {
    if (auto folder = watchFolderOf(w, now)) work.foldersToOpen.push_back(*folder);
  }
}

void TailMonitor::Impl::applyReset(Watch& w, std::int64_t now, RoundWork& work) {
  // The forced look set here is taken by decideLooks later in the same round. If the monitor is
  // paused or a worker holds the watch, probeNow stays set until a later round can serve it.
  w.resetPending = false;
  w.unchangedLooks = 0;
  w.probeNow = true;
  if (w.refresh.kind == RefreshKind::Poll || !options.watchFolders) {
    unwatchFolderOf(w);
  } else if (!w.usesFolderWatch) {
    if (auto folder = watchFolderOf(w, now)) work.foldersToOpen.push_back(*folder);
  }
}

// Tries again to watch a folder whose notifications failed. The id may be stale by now, so a watch
// that is gone, removed or no longer using its folder is passed over.
void TailMonitor::Impl::rearm(std::uint64_t id, std::int64_t now, RoundWork& work) {
  auto found = watches.find(id);
  if (found == watches.end() || found->second->removed || !found->second->usesFolderWatch) return;
  auto dirFound = directories.find(found->second->folder);
  if (dirFound == directories.end()) return;
  DirectoryWatch& dir = dirFound->second;
  if (!dir.failed || dir.opening) return;
  // inotify gives one descriptor for two names of the same folder, so removing a shared one would
  // also silence the other entry.
  if (dir.wd >= 0 && !wdShared(dir)) ::inotify_rm_watch(inotifyFd.get(), dir.wd);
  dir.wd = -1;
  if (dir.network) {
    // Opening a network folder can block, so a worker does it. The flag stops another rearm from
    // queueing the same folder meanwhile.
    dir.opening = true;
    work.foldersToOpen.push_back(dir.folder);
    return;
  }
  dir.wd = openDirectory(dir.folder);
  if (dir.wd >= 0) armFolderWatch(dir, now);
}

void TailMonitor::Impl::decideLooks(bool forceAll, std::int64_t now, RoundWork& work) {
  bool countedRound = false;
  for (auto& [id, w] : watches) {
    // Skipped before probeNow is consumed, so a look requested while a worker holds the watch is
    // not lost.
    if (!w->registered || w->removed || w->onWorker) continue;
    const bool due = w->hasDue && w->due <= now + kDueSlackMs * kNanosPerMilli;
    const bool growing = isGrowingNow(*w, now) && !w->probeNow;
    // The exchange stands first so that it runs even when forceAll is true. The other way round,
    // `||` would skip it and leave probeNow set for a second look.
    const bool forced = std::exchange(w->probeNow, false) || forceAll;
    if (!forced && !due && !growing) continue;
    const bool network = w->location == PathLocation::Network;
    // An event-driven watch gets only an availability check unless the look is forced.
    const bool check = w->refresh.kind == RefreshKind::Event && !forced;
    bool full = forced || w->errorState != 0;
    if (!check && !full) {
      // Sets how often a look is full. With basePollMs at 250, `every` is 4, so a look is full
      // once fastLooks reaches 3; at 2000 the division gives 0 and is raised to 1, making each
      // look full. The separate case for 1 or less also keeps zero out of the division.
      std::uint32_t every =
          network
              ? kNetworkFullLookEvery
              : (basePollMs <= 1 ? 1000u
                                 : static_cast<std::uint32_t>(std::max<std::int64_t>(1, 1000 / basePollMs)));
      full = w->fastLooks + 1 >= every;
    }
    // Looks made only for growth are counted one by one, while the others count as one poll round
    // however many watches take part.
    if (growing && !due && !forced) {
      ++stats.growthLooks;
    } else if (!countedRound) {
      countedRound = true;
      ++stats.pollRounds;
      liveTrace(kTracePollRound, watches.size(), 0);
    }
    // Looks from now on must not plan again from the old due time.
    w->hasDue = false;
    if (network) {
      // Set under the mutex before the job is queued, so no later round picks the watch up again.
      // If the job is dropped for want of a worker, releaseJob undoes this and the errorState
      // step.
      w->onWorker = true;
      if (w->errorState == 1) w->errorState = 2;
      work.jobs.push_back({w, full, check, {}});
    } else if (check) {
      work.checks.push_back(w);
    } else {
      work.looks.emplace_back(w, full);
    }
  }
}

void TailMonitor::Impl::runRound() {
  std::vector<std::uint64_t> removals;
  std::vector<std::uint64_t> rearms;
  RoundWork work;
  std::int64_t now = steadyNowNs();
  std::vector<WatchPtr> fresh;
  std::vector<WatchPtr> resets;
  bool forceAll = false;
  bool isPaused = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++stats.wakes;
    // Swapping empties the shared lists under the lock, so ids added later wait for the next
    // round.
    removals.swap(removedIds);
    rearms.swap(rearmIds);
    for (std::uint64_t id : removals) {
      auto found = watches.find(id);
      if (found == watches.end()) continue;
      unwatchFolderOf(*found->second);
      watches.erase(found);
    }
    adoptOpenedFolders(now);
    for (std::uint64_t id : rearms) rearm(id, now, work);
    for (auto& [id, w] : watches) {
      if (w->removed) continue;
      if (!w->registered) {
        fresh.push_back(w);
      } else if (w->resetPending) {
        resets.push_back(w);
      }
    }
    forceAll = std::exchange(probeAllPending, false);
    isPaused = paused;
  }
  // `fresh` holds shared pointers, so the watches can be used here without the lock.
  for (const WatchPtr& w : fresh) registerWatch(*w, now, work);
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const WatchPtr& w : resets) applyReset(*w, now, work);
    // Takes the time again, because registering may have been slow and more watches may have come
    // due.
    if (!isPaused) decideLooks(forceAll, steadyNowNs(), work);
  }
  // The work runs with the mutex released: queueJob and releaseJob lock it themselves, and it is
  // not recursive.
  for (auto& [w, full] : work.looks) probeWatch(w, full, false);
  for (const WatchPtr& w : work.checks) checkWatchAvailability(w, false);
  for (Job& job : work.jobs) queueJob(std::move(job));
  // A job without a watch opens its folder on a worker, which stores the result and wakes this
  // thread; the next round adopts it.
  for (std::u16string& folder : work.foldersToOpen) queueJob({nullptr, false, false, std::move(folder)});
}

void TailMonitor::Impl::run() {
  while (!stopping.load()) {
    waitForWork();
    // Checked again because the wait may have been ended by a stop, which should not start another
    // round.
    if (stopping.load()) break;
    runRound();
  }
  std::lock_guard<std::mutex> lock(mutex);
  for (auto& [key, dir] : directories) closeDirectory(dir);
}

}  // namespace qv
