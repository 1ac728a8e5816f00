#pragma once
// Keeps open logs live: for each watched file (or folder with a name mask) it notices that the file
// grew, shrank, was replaced under its name, vanished, or that its share went offline, and tells its
// owner which watch changed. News comes from inotify (one watch per folder, shared by every watch in
// it) and from timed looks through each watch's file probe, at intervals that follow the location,
// the refresh mode and recent activity. One probe thread of its own; looks on network paths, which
// can block for seconds, run on up to four worker threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/records/RefreshMode.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/PathHelpers.h"
#include "sources/watch/FileProbe.h"

namespace qv {

struct TailMonitorOptions {
  // Makes the probe of a path; without it, a folder probe for folder watches, else a file probe.
  std::function<std::unique_ptr<FileProbe>(std::u16string_view path, PathLocation location)> probeFactory;
  // Without it, classifyPathLocation.
  std::function<PathLocation(std::u16string_view path)> classifier;
  bool watchFolders = true;
  // May forbid watching a folder for changes (false refuses; counts as a failed open).
  std::function<bool(std::u16string_view folder)> folderGate;
};

// Retry interval of the unavailable state and of availability checks, by level.
std::int64_t backoffInterval(std::uint32_t level);

struct TailWatchStatus {
  RefreshMode refresh;
  PathLocation location = PathLocation::Unknown;
  bool notificationsExpected = false;
  bool folderWatchFailed = false;
  bool polled = false;
  std::int64_t pollIntervalMs = 0;
  bool unavailable = false;
  std::uint32_t errorLevel = 0;
  std::int64_t lastLook = 0;    // 100-ns ticks since 1601 UTC
  std::int64_t lastChange = 0;  // 100-ns ticks since 1601 UTC
  std::optional<std::int64_t> availabilityIntervalMs;
};

struct TailMonitorStatistics {
  std::uint64_t wakes = 0;
  std::uint64_t pollRounds = 0;
  std::uint64_t looks = 0;
  std::uint64_t workerLooks = 0;
  std::uint64_t growthLooks = 0;
  std::uint64_t directoryNotifications = 0;
  std::uint64_t directoryWatches = 0;
  std::uint64_t changesReported = 0;
  std::uint64_t unavailableEntries = 0;
  std::uint64_t availabilityChecks = 0;
  std::uint64_t workerThreads = 0;
  std::uint64_t folderWatchFailures = 0;
};

class TailMonitor {
 public:
  using ChangeCallback = std::function<void(std::uint64_t id)>;

  TailMonitor() = default;
  ~TailMonitor() { stop(); }
  TailMonitor(const TailMonitor&) = delete;
  TailMonitor& operator=(const TailMonitor&) = delete;

  // Starts the probe thread; a thread that cannot be started throws std::system_error.
  void start(ChangeCallback onChange, TailMonitorOptions options, std::int64_t basePollMs);
  // Ends the probe thread and the workers; the callback is not called once this returns.
  void stop();

  // The rest is safe from any thread. The callback runs on the probe thread or a worker, outside the
  // monitor's lock, at most once per watch until the owner takes the observation.
  std::uint64_t addFile(std::u16string_view path, RefreshMode refresh);
  std::uint64_t addFolder(std::u16string_view folder, std::u16string_view nameMask, RefreshMode refresh);
  void remove(std::uint64_t id);
  void setFollowing(std::uint64_t id, bool on);
  // The owner learned of a change by other means: look at once.
  void markChanged(std::uint64_t id);
  void probeAll();
  void setPaused(bool on);
  bool isPaused() const;
  void setRefreshMode(std::uint64_t id, RefreshMode refresh);
  // At least 10 ms.
  void setPollInterval(std::int64_t ms);
  // None for an unknown or removed watch or one not looked at yet; lets the next change be reported.
  std::optional<PathObservation> takeObservation(std::uint64_t id);
  std::optional<TailWatchStatus> status(std::uint64_t id) const;
  TailMonitorStatistics statistics() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace qv
