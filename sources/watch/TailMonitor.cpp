#include "sources/watch/TailMonitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/diagnostics/LiveTrace.h"
#include "core/system/NamedThread.h"
#include "core/system/UniqueHandle.h"
#include "core/text/Utf.h"
#include "core/text/Wildcard.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::int64_t kMinBasePollMs = 10;
constexpr std::int64_t kGrowthLookMs = 10;
constexpr std::int64_t kGrowthWindowMs = 1000;
constexpr std::int64_t kDueSlackMs = 2;
constexpr std::int64_t kMaxWaitMs = 86'400'000;
constexpr std::int64_t kDefaultPollModeMs = 5000;
constexpr std::int64_t kMinNetworkPollMs = 500;
constexpr std::int64_t kMinFolderPollMs = 2000;
constexpr std::uint32_t kNetworkFullLookEvery = 10;
constexpr std::uint32_t kQuickRetryErrors = 3;
constexpr std::size_t kMaxWorkers = 4;
constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;
constexpr std::int64_t kSpreadStepMs = 100;
// A worker blocked in a dead share cannot be interrupted on Linux: after this long stop() leaves it
// behind, holding only the shared state, and it ends whenever the system call returns.
constexpr int kWorkerStopWaits = 40;
constexpr std::int64_t kWorkerStopWaitMs = 50;

constexpr std::array<std::int64_t, 5> kNetworkAutoIntervals = {1000, 2000, 5000, 10000, 30000};
constexpr std::array<std::int64_t, 7> kBackoffIntervals = {1000, 1000, 2000, 5000, 10000, 30000, 60000};

constexpr std::uint8_t kTracePollRound = 0;
constexpr std::uint8_t kTraceDirectoryChange = 1;
constexpr std::uint8_t kTraceChange = 2;

// Names, sizes, renames, creations, and the folder itself going away.
constexpr std::uint32_t kTailFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                            IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                            IN_ONLYDIR;
constexpr std::uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

std::int64_t wallClockTicks() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / kNanosecondsPerTick +
         kTicksTo1970;
}

bool sameObservation(const PathObservation& a, const PathObservation& b) {
  return a.exists == b.exists && a.identity == b.identity && a.size == b.size && a.error == b.error;
}

// One name an inotify event carries: `added` for a creation or the new name of a rename.
struct FolderRecord {
  std::u16string name;
  bool added = false;
};

}  // namespace

std::int64_t backoffInterval(std::uint32_t level) {
  if (level >= kBackoffIntervals.size()) return kBackoffIntervals.back();
  return kBackoffIntervals[level];
}

struct TailMonitor::Impl : std::enable_shared_from_this<TailMonitor::Impl> {
  struct Watch {
    std::uint64_t id = 0;
    std::u16string path;
    std::u16string folder;
    std::u16string name;
    bool isFolder = false;
    std::unique_ptr<FileProbe> probe;
    RefreshMode refresh;
    PathLocation location = PathLocation::Unknown;
    bool registered = false;
    bool resetPending = false;
    bool usesFolderWatch = false;
    bool probeNow = false;
    bool onWorker = false;
    bool hasDue = false;
    std::int64_t due = 0;
    std::uint32_t fastLooks = 0;
    std::uint32_t unchangedLooks = 0;
    std::uint32_t errorLevel = 0;
    std::uint8_t errorState = 0;  // 0 none, 1 unavailable, 2 unavailable with a retry on a worker
    std::int64_t lastLook = 0;
    std::int64_t lastChange = 0;
    PathObservation observation;
    bool hasObservation = false;
    bool renameSeen = false;
    bool folderWatchFailed = false;
    bool retryFolderWatch = false;
    std::uint32_t availabilityLevel = 0;
    bool removed = false;
    bool following = false;
    std::int64_t lastGrowth = 0;
    std::atomic<bool> changePending{false};
  };
  using WatchPtr = std::shared_ptr<Watch>;

  struct DirectoryWatch {
    std::u16string folder;
    int wd = -1;  // the inotify watch; -1 when none
    std::uint32_t users = 0;
    bool network = false;
    bool opening = false;
    bool readPending = false;  // armed: events are being delivered
    bool failed = false;
    bool closing = false;
    std::uint32_t consecutiveErrors = 0;
  };

  struct Job {
    WatchPtr watch;
    bool full = false;
    bool availability = false;
    std::u16string folder;  // a job without a watch: the folder to open
  };

  struct OpenedDirectory {
    std::u16string folder;
    int wd = -1;
  };

  ChangeCallback onChange;
  TailMonitorOptions options;
  UniqueHandle wakeFd;
  UniqueHandle inotifyFd;
  std::atomic<bool> stopping{false};

  mutable std::mutex mutex;
  std::map<std::uint64_t, WatchPtr> watches;
  std::vector<std::uint64_t> removedIds;
  std::uint64_t nextId = 1;
  std::int64_t basePollMs = 250;
  bool paused = false;
  bool probeAllPending = false;
  std::int64_t plannedWake = 0;
  bool hasPlannedWake = false;
  TailMonitorStatistics stats;
  std::map<std::u16string, DirectoryWatch> directories;
  std::vector<OpenedDirectory> openedByWorkers;
  std::vector<std::uint64_t> rearmIds;

  // Held while the callback runs, so that stop() returns only when no call is under way.
  std::mutex callbackMutex;

  std::thread probeThread;

  std::mutex poolMutex;
  std::condition_variable poolWake;
  std::deque<Job> jobs;
  std::vector<std::thread> workers;
  std::size_t idleWorkers = 0;
  std::atomic<std::size_t> runningWorkers{0};
  bool poolStopping = false;

  // --- waking --------------------------------------------------------------------------------

  void wake() const {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd.get(), &one, sizeof one);
  }

  void drainWake() const {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t got = ::read(wakeFd.get(), &count, sizeof count);
  }

  // --- plans -----------------------------------------------------------------------------------

  struct PollPlan {
    bool polled = false;
    std::int64_t intervalMs = 0;
  };

  PollPlan pollPlan(const Watch& w) const {
    const bool network = w.location == PathLocation::Network;
    PollPlan plan;
    switch (w.refresh.kind) {
      case RefreshKind::Auto:
        if (network) {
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
      if (w.refresh.kind == RefreshKind::Auto && !network && w.usesFolderWatch && !w.folderWatchFailed) {
        plan.polled = false;
      } else {
        plan.intervalMs = std::max(plan.intervalMs, kMinFolderPollMs);
      }
    }
    return plan;
  }

  static std::int64_t spreadDelayMs(std::uint64_t id, std::int64_t intervalMs) {
    std::int64_t n = intervalMs >= 5000 ? 10 : intervalMs / 500;
    if (n < 2) return 0;
    std::uint64_t hash = (id * kGoldenRatio) >> 40;
    return static_cast<std::int64_t>(hash % static_cast<std::uint64_t>(n)) * kSpreadStepMs;
  }

  void scheduleNext(Watch& w, bool firstLook, std::int64_t now) {
    PollPlan plan = pollPlan(w);
    if (plan.polled) {
      std::int64_t delay = plan.intervalMs;
      if (firstLook && (w.location == PathLocation::Network || w.refresh.kind == RefreshKind::Poll)) {
        delay += spreadDelayMs(w.id, plan.intervalMs);
      }
      w.hasDue = true;
      w.due = now + delay * kNanosPerMilli;
    } else if (w.refresh.kind == RefreshKind::Event && w.usesFolderWatch && w.folderWatchFailed) {
      w.hasDue = true;
      w.due = now + backoffInterval(w.availabilityLevel) * kNanosPerMilli;
    } else {
      w.hasDue = false;
    }
  }

  bool isGrowingNow(const Watch& w, std::int64_t now) const {
    return w.following && w.location != PathLocation::Network && w.refresh.kind == RefreshKind::Auto &&
           w.lastGrowth != 0 && now - w.lastGrowth < kGrowthWindowMs * kNanosPerMilli;
  }

  void enterUnavailable(Watch& w, std::int64_t now) {
    if (w.errorState == 0) ++stats.unavailableEntries;
    w.errorState = 1;
    ++w.errorLevel;
    w.hasDue = true;
    w.due = now + backoffInterval(w.errorLevel) * kNanosPerMilli;
  }

  // --- reporting -------------------------------------------------------------------------------

  // Called with the mutex held; true when the callback must be called after it is released.
  bool recordObservation(Watch& w, const PathObservation& seen, std::int64_t now) {
    if (w.removed) return false;
    if (w.hasObservation && sameObservation(w.observation, seen) && !w.renameSeen) return false;
    if (seen.exists && (!w.hasObservation || seen.size > w.observation.size)) w.lastGrowth = now;
    w.observation = seen;
    w.hasObservation = true;
    w.renameSeen = false;
    if (w.changePending.exchange(true)) return false;
    ++stats.changesReported;
    liveTrace(kTraceChange, w.id, 0);
    return true;
  }

  void report(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(callbackMutex);
    if (stopping.load() || !onChange) return;
    onChange(id);
  }

  // --- looks -----------------------------------------------------------------------------------

  void probeWatch(const WatchPtr& w, bool full, bool onWorker) {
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
      if (!seen.exists && w->location == PathLocation::Network && isNetworkError(seen.error)) {
        enterUnavailable(*w, now);
      } else {
        if (w->errorState != 0) {
          w->errorState = 0;
          w->errorLevel = 0;
          if (!full) w->probeNow = true;
          rearm = w->usesFolderWatch;
        } else {
          rearm = w->retryFolderWatch && w->usesFolderWatch;
        }
        w->retryFolderWatch = false;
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
        wakeThread = w->probeNow || (w->hasDue && (!hasPlannedWake || w->due < plannedWake));
      }
    }
    if (callback) report(w->id);
    if (wakeThread) wake();
  }

  void checkWatchAvailability(const WatchPtr& w, bool onWorker) {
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
        if (result == 0 && w->usesFolderWatch && w->folderWatchFailed) {
          rearmIds.push_back(w->id);
          wakeThread = true;
        }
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

  // --- folder watches (probe thread only, except where noted) ---------------------------------

  // Opens the inotify watch of a folder; -1 when it cannot be watched. Safe on a worker.
  int openDirectory(const std::u16string& folder) const {
    if (options.folderGate && !options.folderGate(folder)) return -1;
    return ::inotify_add_watch(inotifyFd.get(), utf16ToUtf8(folder).c_str(), kTailFolderEvents);
  }

  // Another directory watch may hold the same inotify watch (two names of one folder).
  bool wdShared(const DirectoryWatch& dir) const {
    for (const auto& [key, other] : directories) {
      if (&other != &dir && other.wd == dir.wd) return true;
    }
    return false;
  }

  void closeDirectory(DirectoryWatch& dir) {
    dir.closing = true;
    if (dir.wd >= 0 && !wdShared(dir)) ::inotify_rm_watch(inotifyFd.get(), dir.wd);
    dir.wd = -1;
    dir.readPending = false;
  }

  // Mutex held. Tells the watches of a folder whether its notifications work.
  void folderWatchStateChanged(const std::u16string& folder, bool works, bool quickRetry, std::int64_t now) {
    for (auto& [id, w] : watches) {
      if (w->removed || !w->usesFolderWatch || w->folder != folder) continue;
      if (works) {
        if (w->folderWatchFailed) {
          w->folderWatchFailed = false;
          w->availabilityLevel = 0;
          w->probeNow = true;
        }
        continue;
      }
      const bool hadFailed = w->folderWatchFailed;
      w->folderWatchFailed = true;
      if (w->refresh.kind != RefreshKind::Event) {
        w->retryFolderWatch = quickRetry;
        w->unchangedLooks = 0;
        w->probeNow = true;
      } else if (!hadFailed && w->registered && !w->probeNow) {
        w->availabilityLevel = 0;
        w->hasDue = true;
        w->due = now;
      }
    }
  }

  // Mutex held.
  void armFolderWatch(DirectoryWatch& dir, std::int64_t now) {
    if (dir.closing || stopping.load() || dir.wd < 0) return;
    dir.readPending = true;
    if (dir.failed) {
      dir.failed = false;
      folderWatchStateChanged(dir.folder, true, false, now);
    }
  }

  // Mutex held.
  void failDirectory(DirectoryWatch& dir, bool quickRetry, std::int64_t now) {
    dir.failed = true;
    dir.readPending = false;
    ++stats.folderWatchFailures;
    folderWatchStateChanged(dir.folder, false, quickRetry, now);
  }

  // Mutex held; returns a folder that a worker must open, or none.
  std::optional<std::u16string> watchFolderOf(Watch& w, std::int64_t now) {
    w.usesFolderWatch = true;
    auto found = directories.find(w.folder);
    if (found != directories.end()) {
      ++found->second.users;
      w.folderWatchFailed = found->second.failed;
      return std::nullopt;
    }
    DirectoryWatch& dir = directories[w.folder];
    dir.folder = w.folder;
    dir.users = 1;
    dir.network = w.location == PathLocation::Network;
    ++stats.directoryWatches;
    if (dir.network) {
      dir.opening = true;
      return w.folder;
    }
    dir.wd = openDirectory(w.folder);
    if (dir.wd < 0) {
      dir.failed = true;
      w.folderWatchFailed = true;
      ++stats.folderWatchFailures;
    } else {
      armFolderWatch(dir, now);
    }
    return std::nullopt;
  }

  // Mutex held.
  void unwatchFolderOf(Watch& w) {
    if (!w.usesFolderWatch) return;
    w.usesFolderWatch = false;
    w.folderWatchFailed = false;
    w.retryFolderWatch = false;
    auto found = directories.find(w.folder);
    if (found == directories.end()) return;
    if (--found->second.users == 0) {
      closeDirectory(found->second);
      directories.erase(found);
    }
  }

  // Mutex held. Records without names (an overflowed queue) make every watch of the folder look.
  void applyDirectoryChanges(const std::u16string& folder, const std::vector<FolderRecord>& records,
                             bool namesLost, std::size_t bytes) {
    ++stats.directoryNotifications;
    liveTrace(kTraceDirectoryChange, bytes, 0);
    for (auto& [id, w] : watches) {
      if (w->removed || w->folder != folder) continue;
      if (namesLost) {
        w->probeNow = true;
        if (w->isFolder) w->renameSeen = true;
        continue;
      }
      for (const FolderRecord& record : records) {
        if (!w->isFolder) {
          // Linux names are case-sensitive: only the exact name is this file.
          if (record.name == w->name) w->probeNow = true;
        } else if (record.added && wildcardMatch(w->name, record.name)) {
          w->probeNow = true;
          w->renameSeen = true;
        }
      }
    }
  }

  DirectoryWatch* directoryOfWd(int wd) {
    for (auto& [key, dir] : directories) {
      if (dir.wd == wd && !dir.closing) return &dir;
    }
    return nullptr;
  }

  // Reads every queued inotify event and applies them folder by folder.
  void onDirectoryChange() {
    alignas(inotify_event) char buffer[65536];
    std::map<int, std::vector<FolderRecord>> byWd;
    std::map<int, std::size_t> bytesByWd;
    std::vector<int> gone;
    bool overflow = false;
    for (;;) {
      ssize_t got = ::read(inotifyFd.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_Q_OVERFLOW) != 0) {
          overflow = true;
          continue;
        }
        bytesByWd[event->wd] += sizeof(inotify_event) + event->len;
        if ((event->mask & kFolderGone) != 0) {
          gone.push_back(event->wd);
          continue;
        }
        if (event->len == 0) continue;
        FolderRecord record;
        record.name = utf8ToUtf16(std::string_view(event->name));
        record.added = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
        byWd[event->wd].push_back(std::move(record));
      }
    }
    std::int64_t now = steadyNowNs();
    std::lock_guard<std::mutex> lock(mutex);
    if (overflow) {
      // The kernel dropped events: no name can be trusted to be complete, so every folder looks.
      for (auto& [key, dir] : directories) {
        if (dir.closing || dir.wd < 0) continue;
        applyDirectoryChanges(dir.folder, {}, true, 0);
        dir.consecutiveErrors = 0;
      }
    }
    for (auto& [wd, records] : byWd) {
      DirectoryWatch* dir = directoryOfWd(wd);
      if (dir == nullptr) continue;
      applyDirectoryChanges(dir->folder, records, false, bytesByWd[wd]);
      dir->consecutiveErrors = 0;
    }
    for (int wd : gone) {
      DirectoryWatch* dir = directoryOfWd(wd);
      if (dir == nullptr) continue;
      // The folder vanished or was moved: its watch is dead and every watch in it must look.
      if (!wdShared(*dir)) ::inotify_rm_watch(inotifyFd.get(), dir->wd);
      dir->wd = -1;
      ++dir->consecutiveErrors;
      failDirectory(*dir, dir->consecutiveErrors <= kQuickRetryErrors, now);
      applyDirectoryChanges(dir->folder, {}, true, bytesByWd[wd]);
    }
  }

  // Mutex held.
  void adoptOpenedFolders(std::int64_t now) {
    std::vector<OpenedDirectory> opened;
    opened.swap(openedByWorkers);
    for (OpenedDirectory& entry : opened) {
      auto found = directories.find(entry.folder);
      if (found == directories.end() || found->second.closing) {
        if (entry.wd >= 0 && directoryOfWd(entry.wd) == nullptr)
          ::inotify_rm_watch(inotifyFd.get(), entry.wd);
        continue;
      }
      DirectoryWatch& dir = found->second;
      dir.opening = false;
      if (entry.wd < 0) {
        dir.wd = -1;
        failDirectory(dir, false, now);
        continue;
      }
      dir.wd = entry.wd;
      armFolderWatch(dir, now);
    }
  }

  // --- the worker pool ---------------------------------------------------------------------------

  void queueJob(Job job) {
    std::unique_lock<std::mutex> lock(poolMutex);
    if (poolStopping) return;
    jobs.push_back(std::move(job));
    if (idleWorkers < jobs.size() && workers.size() < kMaxWorkers) {
      try {
        workers.push_back(
            sys::startNamedThread("tail-worker", [self = shared_from_this()] { self->workerLoop(); }));
        std::lock_guard<std::mutex> statsLock(mutex);
        ++stats.workerThreads;
      } catch (const std::system_error&) {
        // Without any worker the job would wait for ever: give its watch back to the next round.
        if (workers.empty()) {
          Job dropped = std::move(jobs.back());
          jobs.pop_back();
          lock.unlock();
          releaseJob(dropped);
          return;
        }
      }
    }
    poolWake.notify_one();
  }

  void releaseJob(const Job& job) {
    if (job.watch) {
      std::lock_guard<std::mutex> lock(mutex);
      job.watch->onWorker = false;
      if (job.watch->errorState == 2) job.watch->errorState = 1;
    } else {
      std::lock_guard<std::mutex> lock(mutex);
      openedByWorkers.push_back({job.folder, -1});
    }
    wake();
  }

  void workerLoop() {
    runningWorkers.fetch_add(1);
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(poolMutex);
        ++idleWorkers;
        poolWake.wait(lock, [this] { return poolStopping || !jobs.empty(); });
        --idleWorkers;
        if (poolStopping) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      runJob(job);
    }
    runningWorkers.fetch_sub(1);
  }

  void runJob(const Job& job) {
    if (job.watch) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++stats.workerLooks;
      }
      if (job.availability) {
        checkWatchAvailability(job.watch, true);
      } else {
        probeWatch(job.watch, job.full, true);
      }
      return;
    }
    int wd = openDirectory(job.folder);
    {
      std::lock_guard<std::mutex> lock(mutex);
      openedByWorkers.push_back({job.folder, wd});
    }
    wake();
  }

  void stopPool() {
    std::vector<std::thread> leaving;
    {
      std::lock_guard<std::mutex> lock(poolMutex);
      poolStopping = true;
      jobs.clear();
      leaving.swap(workers);
    }
    poolWake.notify_all();
    for (int i = 0; i < kWorkerStopWaits && runningWorkers.load() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerStopWaitMs));
    }
    for (std::thread& worker : leaving) {
      if (runningWorkers.load() == 0) {
        worker.join();
      } else {
        worker.detach();  // blocked in a dead share; it holds the state alive until it returns
      }
    }
  }

  // --- the probe thread -------------------------------------------------------------------------

  struct RoundWork {
    std::vector<std::pair<WatchPtr, bool>> looks;  // watch, full
    std::vector<WatchPtr> checks;
    std::vector<Job> jobs;
    std::vector<std::u16string> foldersToOpen;
  };

  std::optional<std::int64_t> computeWake(std::int64_t now) {
    if (paused) return std::nullopt;
    std::optional<std::int64_t> at;
    auto earliest = [&at](std::int64_t t) { at = at ? std::min(*at, t) : t; };
    if (probeAllPending) earliest(now);
    for (const auto& [id, w] : watches) {
      if (w->removed || w->onWorker) continue;
      if (!w->registered || w->probeNow || w->resetPending) earliest(now);
      if (w->hasDue) earliest(w->due);
      if (isGrowingNow(*w, now)) earliest(now + kGrowthLookMs * kNanosPerMilli);
    }
    return at;
  }

  void waitForWork() {
    std::optional<std::int64_t> at;
    {
      std::lock_guard<std::mutex> lock(mutex);
      std::int64_t now = steadyNowNs();
      at = computeWake(now);
      hasPlannedWake = at.has_value();
      plannedWake = at.value_or(0);
    }
    int timeout = -1;
    if (at) {
      std::int64_t distance = *at - steadyNowNs();
      std::int64_t ms = distance <= 0 ? 0 : (distance + kNanosPerMilli - 1) / kNanosPerMilli;
      timeout = static_cast<int>(std::min(ms, kMaxWaitMs));
    }
    pollfd fds[2] = {{wakeFd.get(), POLLIN, 0}, {inotifyFd.get(), POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    if (ready <= 0) return;
    if ((fds[0].revents & POLLIN) != 0) drainWake();
    if ((fds[1].revents & POLLIN) != 0) onDirectoryChange();
  }

  void registerWatch(Watch& w, std::int64_t now, RoundWork& work) {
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

  // Mutex held.
  void applyReset(Watch& w, std::int64_t now, RoundWork& work) {
    w.resetPending = false;
    w.unchangedLooks = 0;
    w.probeNow = true;
    if (w.refresh.kind == RefreshKind::Poll || !options.watchFolders) {
      unwatchFolderOf(w);
    } else if (!w.usesFolderWatch) {
      if (auto folder = watchFolderOf(w, now)) work.foldersToOpen.push_back(*folder);
    }
  }

  // Mutex held.
  void rearm(std::uint64_t id, std::int64_t now, RoundWork& work) {
    auto found = watches.find(id);
    if (found == watches.end() || found->second->removed || !found->second->usesFolderWatch) return;
    auto dirFound = directories.find(found->second->folder);
    if (dirFound == directories.end()) return;
    DirectoryWatch& dir = dirFound->second;
    if (!dir.failed || dir.opening) return;
    if (dir.wd >= 0 && !wdShared(dir)) ::inotify_rm_watch(inotifyFd.get(), dir.wd);
    dir.wd = -1;
    if (dir.network) {
      dir.opening = true;
      work.foldersToOpen.push_back(dir.folder);
      return;
    }
    dir.wd = openDirectory(dir.folder);
    if (dir.wd >= 0) armFolderWatch(dir, now);
  }

  // Mutex held: which watches to look at this round.
  void decideLooks(bool forceAll, std::int64_t now, RoundWork& work) {
    bool countedRound = false;
    for (auto& [id, w] : watches) {
      if (!w->registered || w->removed || w->onWorker) continue;
      const bool due = w->hasDue && w->due <= now + kDueSlackMs * kNanosPerMilli;
      const bool growing = isGrowingNow(*w, now) && !w->probeNow;
      const bool forced = std::exchange(w->probeNow, false) || forceAll;
      if (!forced && !due && !growing) continue;
      const bool network = w->location == PathLocation::Network;
      const bool check = w->refresh.kind == RefreshKind::Event && !forced;
      bool full = forced || w->errorState != 0;
      if (!check && !full) {
        std::uint32_t every =
            network ? kNetworkFullLookEvery
                    : (basePollMs <= 1
                           ? 1000u
                           : static_cast<std::uint32_t>(std::max<std::int64_t>(1, 1000 / basePollMs)));
        full = w->fastLooks + 1 >= every;
      }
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

  void runRound() {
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
    for (const WatchPtr& w : fresh) registerWatch(*w, now, work);
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (const WatchPtr& w : resets) applyReset(*w, now, work);
      if (!isPaused) decideLooks(forceAll, steadyNowNs(), work);
    }
    for (auto& [w, full] : work.looks) probeWatch(w, full, false);
    for (const WatchPtr& w : work.checks) checkWatchAvailability(w, false);
    for (Job& job : work.jobs) queueJob(std::move(job));
    for (std::u16string& folder : work.foldersToOpen) queueJob({nullptr, false, false, std::move(folder)});
  }

  void run() {
    while (!stopping.load()) {
      waitForWork();
      if (stopping.load()) break;
      runRound();
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [key, dir] : directories) closeDirectory(dir);
  }
};

void TailMonitor::start(ChangeCallback onChange, TailMonitorOptions options, std::int64_t basePollMs) {
  stop();  // a second start replaces the first monitor rather than leaking its thread
  auto impl = std::make_shared<Impl>();
  impl->onChange = std::move(onChange);
  impl->options = std::move(options);
  impl->basePollMs = std::max(basePollMs, kMinBasePollMs);
  impl->wakeFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  impl->inotifyFd.reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!impl->wakeFd) throw std::system_error(errno, std::generic_category(), "TailMonitor: eventfd");
  // Without inotify every folder watch fails and the watches poll.
  impl->probeThread = sys::startNamedThread("tail-probe", [impl] { impl->run(); });
  impl_ = std::move(impl);
}

void TailMonitor::stop() {
  if (!impl_) return;
  std::shared_ptr<Impl> impl = std::move(impl_);
  {
    std::lock_guard<std::mutex> lock(impl->callbackMutex);
    impl->stopping.store(true);
  }
  impl->wake();
  if (impl->probeThread.joinable()) impl->probeThread.join();
  impl->stopPool();
  std::lock_guard<std::mutex> lock(impl->mutex);
  for (auto& entry : impl->openedByWorkers) {
    if (entry.wd >= 0) ::inotify_rm_watch(impl->inotifyFd.get(), entry.wd);
  }
  impl->openedByWorkers.clear();
}

namespace {

std::u16string nameOf(std::u16string_view path) {
  std::size_t last = path.rfind(u'/');
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::uint64_t addWatch(TailMonitor::Impl* impl, std::shared_ptr<TailMonitor::Impl::Watch> w) {
  if (impl == nullptr) return 0;
  w->probeNow = true;  // the first look is a full one, at the first round
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    id = w->id = impl->nextId++;
    impl->watches.emplace(id, std::move(w));
  }
  impl->wake();
  return id;
}

}  // namespace

std::uint64_t TailMonitor::addFile(std::u16string_view path, RefreshMode refresh) {
  auto w = std::make_shared<Impl::Watch>();
  w->path = path;
  w->folder = parentPath(path);
  w->name = nameOf(path);
  w->refresh = refresh;
  return addWatch(impl_.get(), std::move(w));
}

std::uint64_t TailMonitor::addFolder(std::u16string_view folder, std::u16string_view nameMask,
                                     RefreshMode refresh) {
  auto w = std::make_shared<Impl::Watch>();
  w->path = folder;
  w->folder = folder;
  w->name = nameMask;
  w->isFolder = true;
  w->refresh = refresh;
  return addWatch(impl_.get(), std::move(w));
}

void TailMonitor::remove(std::uint64_t id) {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto found = impl_->watches.find(id);
    if (found == impl_->watches.end() || found->second->removed) return;
    found->second->removed = true;
    impl_->removedIds.push_back(id);
  }
  impl_->wake();
}

void TailMonitor::setFollowing(std::uint64_t id, bool on) {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto found = impl_->watches.find(id);
    if (found == impl_->watches.end() || found->second->following == on) return;
    found->second->following = on;
  }
  impl_->wake();
}

void TailMonitor::markChanged(std::uint64_t id) {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto found = impl_->watches.find(id);
    if (found == impl_->watches.end()) return;
    found->second->probeNow = true;
    found->second->renameSeen = true;
  }
  impl_->wake();
}

void TailMonitor::probeAll() {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->probeAllPending = true;
  }
  impl_->wake();
}

void TailMonitor::setPaused(bool on) {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->paused = on;
    if (!on) impl_->probeAllPending = true;
  }
  impl_->wake();
}

bool TailMonitor::isPaused() const {
  if (!impl_) return false;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->paused;
}

void TailMonitor::setRefreshMode(std::uint64_t id, RefreshMode refresh) {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto found = impl_->watches.find(id);
    if (found == impl_->watches.end() || found->second->refresh == refresh) return;
    found->second->refresh = refresh;
    found->second->resetPending = true;
  }
  impl_->wake();
}

void TailMonitor::setPollInterval(std::int64_t ms) {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->basePollMs = std::max(ms, kMinBasePollMs);
    for (auto& [id, w] : impl_->watches) {
      if (w->location != PathLocation::Network && w->refresh.kind == RefreshKind::Auto) w->probeNow = true;
    }
  }
  impl_->wake();
}

std::optional<PathObservation> TailMonitor::takeObservation(std::uint64_t id) {
  if (!impl_) return std::nullopt;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->watches.find(id);
  if (found == impl_->watches.end() || found->second->removed) return std::nullopt;
  found->second->changePending.store(false);
  if (!found->second->hasObservation) return std::nullopt;
  return found->second->observation;
}

std::optional<TailWatchStatus> TailMonitor::status(std::uint64_t id) const {
  if (!impl_) return std::nullopt;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->watches.find(id);
  if (found == impl_->watches.end() || found->second->removed) return std::nullopt;
  const Impl::Watch& w = *found->second;
  TailWatchStatus status;
  status.refresh = w.refresh;
  status.location = w.location;
  status.notificationsExpected =
      impl_->options.watchFolders && w.refresh.kind != RefreshKind::Poll && !w.folderWatchFailed;
  status.folderWatchFailed = w.usesFolderWatch && w.folderWatchFailed;
  Impl::PollPlan plan = impl_->pollPlan(w);
  status.unavailable = w.errorState != 0;
  status.polled = plan.polled || status.unavailable;
  status.pollIntervalMs = status.unavailable ? backoffInterval(w.errorLevel) : plan.intervalMs;
  status.errorLevel = w.errorLevel;
  status.lastLook = w.lastLook;
  status.lastChange = w.lastChange;
  if (w.refresh.kind == RefreshKind::Event && status.folderWatchFailed) {
    status.availabilityIntervalMs = backoffInterval(w.availabilityLevel);
  }
  return status;
}

TailMonitorStatistics TailMonitor::statistics() const {
  if (!impl_) return {};
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->stats;
}

}  // namespace qv
