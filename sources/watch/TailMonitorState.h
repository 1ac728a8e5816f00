#pragma once
// The state a tail monitor shares with its probe thread and workers, so that a worker left behind in a
// dead share by stop() still holds it. The members listed after `mutex` are used under it.

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/system/UniqueHandle.h"
#include "sources/watch/TailMonitor.h"

namespace qv {

struct TailMonitor::Impl : std::enable_shared_from_this<TailMonitor::Impl> {
  // The kinds of the monitor's live-trace events.
  static constexpr std::uint8_t kTracePollRound = 0;
  static constexpr std::uint8_t kTraceDirectoryChange = 1;
  static constexpr std::uint8_t kTraceChange = 2;

  // One name an inotify event carries: `added` for a creation or the new name of a rename.
  struct FolderRecord {
    std::u16string name;
    bool added = false;
  };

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

  PollPlan pollPlan(const Watch& w) const;

  static std::int64_t spreadDelayMs(std::uint64_t id, std::int64_t intervalMs);

  void scheduleNext(Watch& w, bool firstLook, std::int64_t now);

  bool isGrowingNow(const Watch& w, std::int64_t now) const;

  void enterUnavailable(Watch& w, std::int64_t now);

  // --- reporting -------------------------------------------------------------------------------

  // Called with the mutex held; true when the callback must be called after it is released.
  bool recordObservation(Watch& w, const PathObservation& seen, std::int64_t now);

  void report(std::uint64_t id);

  // --- looks -----------------------------------------------------------------------------------

  void probeWatch(const WatchPtr& w, bool full, bool onWorker);

  void checkWatchAvailability(const WatchPtr& w, bool onWorker);

  // --- folder watches (probe thread only, except where noted) ---------------------------------

  // Opens the inotify watch of a folder; -1 when it cannot be watched. Safe on a worker.
  int openDirectory(const std::u16string& folder) const;

  // Another directory watch may hold the same inotify watch (two names of one folder).
  bool wdShared(const DirectoryWatch& dir) const;

  void closeDirectory(DirectoryWatch& dir);

  // Mutex held. Tells the watches of a folder whether its notifications work.
  void folderWatchStateChanged(const std::u16string& folder, bool works, bool quickRetry, std::int64_t now);

  // Mutex held.
  void armFolderWatch(DirectoryWatch& dir, std::int64_t now);

  // Mutex held.
  void failDirectory(DirectoryWatch& dir, bool quickRetry, std::int64_t now);

  // Mutex held; returns a folder that a worker must open, or none.
  std::optional<std::u16string> watchFolderOf(Watch& w, std::int64_t now);

  // Mutex held.
  void unwatchFolderOf(Watch& w);

  // Mutex held. Records without names (an overflowed queue) make every watch of the folder look.
  void applyDirectoryChanges(const std::u16string& folder, const std::vector<FolderRecord>& records,
                             bool namesLost, std::size_t bytes);

  DirectoryWatch* directoryOfWd(int wd);

  // Reads every queued inotify event and applies them folder by folder.
  void onDirectoryChange();

  // Mutex held.
  void adoptOpenedFolders(std::int64_t now);

  // --- the worker pool ---------------------------------------------------------------------------

  void queueJob(Job job);

  void releaseJob(const Job& job);

  void workerLoop();

  void runJob(const Job& job);

  void stopWorkers();

  // --- the probe thread -------------------------------------------------------------------------

  struct RoundWork {
    std::vector<std::pair<WatchPtr, bool>> looks;  // watch, full
    std::vector<WatchPtr> checks;
    std::vector<Job> jobs;
    std::vector<std::u16string> foldersToOpen;
  };

  std::optional<std::int64_t> computeWake(std::int64_t now);

  void waitForWork();

  void registerWatch(Watch& w, std::int64_t now, RoundWork& work);

  // Mutex held.
  void applyReset(Watch& w, std::int64_t now, RoundWork& work);

  // Mutex held.
  void rearm(std::uint64_t id, std::int64_t now, RoundWork& work);

  // Mutex held: which watches to look at this round.
  void decideLooks(bool forceAll, std::int64_t now, RoundWork& work);

  void runRound();

  void run();
};

}  // namespace qv
