// When a watch is looked at next, the look itself, and how its change is reported.

#include "sources/watch/TailMonitorState.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/diagnostics/LiveTrace.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::int64_t kGrowthWindowMs = 1000;
constexpr std::int64_t kDefaultPollModeMs = 5000;
constexpr std::int64_t kMinNetworkPollMs = 500;
constexpr std::int64_t kMinFolderPollMs = 2000;
constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;
constexpr std::int64_t kSpreadStepMs = 100;
constexpr std::array<std::int64_t, 5> kNetworkAutoIntervals = {1000, 2000, 5000, 10000, 30000};

// Wall time is only for display in the status. Due times use the steady clock, so setting the
// system clock does not move them.
std::int64_t wallClockTicks() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / kNanosecondsPerTick +
         kTicksTo1970;
}

// Decides what counts as a change: a file rewritten under the same identity to the same size does
// not.
bool sameObservation(const PathObservation& a, const PathObservation& b) {
  return a.exists == b.exists && a.identity == b.identity && a.size == b.size && a.error == b.error;
}

}  // namespace

TailMonitor::Impl::PollPlan TailMonitor::Impl::pollPlan(const Watch& w) const {
  const bool network = w.location == PathLocation::Network;
  PollPlan plan;
  switch (w.refresh.kind) {
    case RefreshKind::Auto:
      if (network) {
        // Every three unchanged looks move one step up: looks 0 to 2 give 1000 ms, 3 to 5 give
        // 2000 ms, and from 12 on it stays at 30000 ms.
        std::size_t index = std::min<std::size_t>(w.unchangedLooks / 3, kNetworkAutoIntervals.size() - 1);
        plan.intervalMs = std::max(kNetworkAutoIntervals[index], kMinNetworkPollMs);
      } else {
        plan.intervalMs = basePollMs;
      }
      plan.polled = true;
      break;
    case RefreshKind::Poll:
      plan.intervalMs = w.refresh.intervalMs > 0 ? w.refresh.intervalMs : kDefaultPollModeMs;
      if (network) plan.intervalMs = std::max(plan.intervalMs, kMinNetworkPollMs);
      plan.polled = true;
      break;
    case RefreshKind::Event:
      plan.polled = false;
      break;
  }
  if (w.isFolder && plan.polled) {
    // A local folder with a working watch needs no timed looks, as events announce new names. A
    // file in Auto mode is still polled beside its events.
    if (w.refresh.kind == RefreshKind::Auto && !network && w.usesFolderWatch && !w.folderWatchFailed) {
      plan.polled = false;
    } else {
      plan.intervalMs = std::max(plan.intervalMs, kMinFolderPollMs);
    }
  }
  return plan;
}

// Keeps watches added together from all looking at the same moment. The delay depends on the id
// alone for a given interval: 5000 ms and more allow ten steps from 0 to 900 ms, 2000 ms allows
// four up to 300 ms, and below 1000 ms there is none.
std::int64_t TailMonitor::Impl::spreadDelayMs(std::uint64_t id, std::int64_t intervalMs) {
  std::int64_t n = intervalMs >= 5000 ? 10 : intervalMs / 500;
  if (n < 2) return 0;
  std::uint64_t hash = (id * kGoldenRatio) >> 40;
  return static_cast<std::int64_t>(hash % static_cast<std::uint64_t>(n)) * kSpreadStepMs;
}

void TailMonitor::Impl::scheduleNext(Watch& w, bool firstLook, std::int64_t now) {
  PollPlan plan = pollPlan(w);
  if (plan.polled) {
    std::int64_t delay = plan.intervalMs;
    // Added once only; later looks keep the distance it created.
    if (firstLook && (w.location == PathLocation::Network || w.refresh.kind == RefreshKind::Poll)) {
      delay += spreadDelayMs(w.id, plan.intervalMs);
    }
    w.hasDue = true;
    w.due = now + delay * kNanosPerMilli;
  } else if (w.refresh.kind == RefreshKind::Event && w.usesFolderWatch && w.folderWatchFailed) {
    w.hasDue = true;
    // Without events or polling, an Event watch is left with availability checks, spaced by their
    // own level.
    w.due = now + backoffInterval(w.availabilityLevel) * kNanosPerMilli;
  } else {
    w.hasDue = false;
  }
}

// A lastGrowth of 0 means that no growth was seen yet.
bool TailMonitor::Impl::isGrowingNow(const Watch& w, std::int64_t now) const {
  return w.following && w.location != PathLocation::Network && w.refresh.kind == RefreshKind::Auto &&
         w.lastGrowth != 0 && now - w.lastGrowth < kGrowthWindowMs * kNanosPerMilli;
}

void TailMonitor::Impl::enterUnavailable(Watch& w, std::int64_t now) {
  if (w.errorState == 0) ++stats.unavailableEntries;
  w.errorState = 1;
  // Raised before the wait is chosen, so failures in a row wait 1000, 2000, then 5000 ms.
  ++w.errorLevel;
  w.hasDue = true;
  w.due = now + backoffInterval(w.errorLevel) * kNanosPerMilli;
}

bool TailMonitor::Impl::recordObservation(Watch& w, const PathObservation& seen, std::int64_t now) {
  if (w.removed) return false;
  if (w.hasObservation && sameObservation(w.observation, seen) && !w.renameSeen) return false;
  // Must run before the observation is overwritten. The first sight of an existing file also
  // counts as growth.
  if (seen.exists && (!w.hasObservation || seen.size > w.observation.size)) w.lastGrowth = now;
  w.observation = seen;
  w.hasObservation = true;
  w.renameSeen = false;
  // The newest observation is stored either way, but while the owner has not taken the last one no
  // further callback is due: ten changes in between give one call.
  if (w.changePending.exchange(true)) return false;
  ++stats.changesReported;
  liveTrace(kTraceChange, w.id, 0);
  return true;
}

// Call without holding the state's mutex, so that the callback can call takeObservation().
// callbackMutex also keeps callbacks from overlapping.
void TailMonitor::Impl::report(std::uint64_t id) {
  std::lock_guard<std::mutex> lock(callbackMutex);
  if (stopping.load() || !onChange) return;
  onChange(id);
}

void TailMonitor::Impl::probeWatch(const WatchPtr& w, bool full, bool onWorker) {
  // Done before the lock is taken, because a look at a network path can block for seconds.
  PathObservation seen = w->probe->observe(full);
  std::int64_t now = steadyNowNs();
  std::int64_t wall = wallClockTicks();
  bool callback = false;
  bool rearm = false;
  bool wakeThread = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++stats.looks;
    w->onWorker = false;
    w->lastLook = wall;
    w->fastLooks = full ? 0 : w->fastLooks + 1;
    const bool firstLook = !w->hasObservation;
    // Only a network error on a network path means an unreachable share; any other missing file is
    // an ordinary observation.
    if (!seen.exists && w->location == PathLocation::Network && isNetworkError(seen.error)) {
      enterUnavailable(*w, now);
    } else {
      if (w->errorState != 0) {
        w->errorState = 0;
        w->errorLevel = 0;
        // A quick look may have been answered from an old handle, so the return of the share is
        // confirmed by a full one.
        if (!full) w->probeNow = true;
        rearm = w->usesFolderWatch;
      } else {
        rearm = w->retryFolderWatch && w->usesFolderWatch;
      }
      w->retryFolderWatch = false;
      // Compared here because recordObservation() below replaces the stored observation.
      if (w->hasObservation) {
        if (sameObservation(w->observation, seen)) {
          ++w->unchangedLooks;
        } else {
          w->unchangedLooks = 0;
          w->lastChange = wall;
        }
      } else {
        w->lastChange = wall;
      }
      scheduleNext(*w, firstLook, now);
    }
    callback = recordObservation(*w, seen, now);
    if (rearm) {
      rearmIds.push_back(w->id);
      wakeThread = true;
    } else if (onWorker) {
      // The probe thread may be asleep until plannedWake. It is disturbed only if this watch needs
      // a look now or is due earlier, or if no wake is planned.
      wakeThread = w->probeNow || (w->hasDue && (!hasPlannedWake || w->due < plannedWake));
    }
  }
  if (callback) report(w->id);
  if (wakeThread) wake();
}

void TailMonitor::Impl::checkWatchAvailability(const WatchPtr& w, bool onWorker) {
  std::uint32_t result = w->probe->checkAvailability();
  std::int64_t now = steadyNowNs();
  bool callback = false;
  bool wakeThread = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++stats.availabilityChecks;
    w->onWorker = false;
    if (w->location == PathLocation::Network && isNetworkError(result)) {
      const bool entering = w->errorState == 0;
      enterUnavailable(*w, now);
      // The outage is recorded on entry only; further failed checks just lengthen the wait.
      if (entering) {
        PathObservation gone;
        gone.error = result;
        callback = recordObservation(*w, gone, now);
      }
    } else {
      if (w->errorState != 0) {
        w->errorState = 0;
        w->errorLevel = 0;
        w->probeNow = true;
      }
      // The path can be reached but its folder is still not watched, so the id is queued for
      // another attempt to open it.
      if (result == 0 && w->usesFolderWatch && w->folderWatchFailed) {
        rearmIds.push_back(w->id);
        wakeThread = true;
      }
      // Spaces the checks out while the folder watch stays broken: from level 0 the waits after
      // each check are 1000, 2000, 5000 ms and so on. A working folder watch resets the level.
      ++w->availabilityLevel;
      scheduleNext(*w, false, now);
    }
    if (onWorker || w->probeNow) {
      wakeThread = wakeThread || w->probeNow || (w->hasDue && (!hasPlannedWake || w->due < plannedWake));
    }
  }
  if (callback) report(w->id);
  if (wakeThread) wake();
}

}  // namespace qv
