// The inotify watches of the folders that hold the watched files, read on the probe thread.

#include "sources/watch/TailMonitorState.h"

#include <sys/inotify.h>

#include <algorithm>
#include <array>

#include "core/diagnostics/LiveTrace.h"
#include "core/text/find/Wildcard.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"

namespace qv {

namespace {

// Losses one to three in a row ask for a new folder watch right after the next look; from the
// fourth on they do not. An event read from the folder sets the count back to 0.
constexpr std::uint32_t kQuickRetryErrors = 3;
// Names, sizes, renames, creations, and the folder itself going away.
constexpr std::uint32_t kTailFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                            IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                            IN_ONLYDIR;
constexpr std::uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

// A refusal by the gate and a failed open both give a negative result, so callers handle them
// alike.
int TailMonitor::Impl::openDirectory(const std::u16string& folder) const {
  if (options.folderGate && !options.folderGate(folder)) return -1;
  return ::inotify_add_watch(inotifyFd.get(), utf16ToUtf8(folder).c_str(), kTailFolderEvents);
}

// inotify returns the same descriptor when one directory is added twice, for example through a
// symbolic link, so two entries with different folder texts can hold one wd. Entries are told
// apart by address.
bool TailMonitor::Impl::wdShared(const DirectoryWatch& dir) const {
  for (const auto& [key, other] : directories) {
    if (&other != &dir && other.wd == dir.wd) return true;
  }
  return false;
}

void TailMonitor::Impl::closeDirectory(DirectoryWatch& dir) {
  dir.closing = true;
  // Removing a shared descriptor would silence the other folder too. The test has to come before
  // wd is cleared, as it compares that value.
  if (dir.wd >= 0 && !wdShared(dir)) ::inotify_rm_watch(inotifyFd.get(), dir.wd);
  dir.wd = -1;
  dir.readPending = false;
}

// Passes a folder's new state on to each live watch that relies on it. The caller holds the mutex.
void TailMonitor::Impl::folderWatchStateChanged(const std::u16string& folder, bool works, bool quickRetry,
                                                std::int64_t now) {
  for (auto& [id, w] : watches) {
    if (w->removed || !w->usesFolderWatch || w->folder != folder) continue;
    if (works) {
      // Only a watch that had lost its notifications needs a look: it may have missed changes in
      // the gap.
      if (w->folderWatchFailed) {
        w->folderWatchFailed = false;
        w->availabilityLevel = 0;
        w->probeNow = true;
      }
      continue;
    }
    // Read before the flag is overwritten, because a repeated failure must not restart an Event
    // watch's availability checks and undo their growing waits.
    const bool hadFailed = w->folderWatchFailed;
    w->folderWatchFailed = true;
    if (w->refresh.kind != RefreshKind::Event) {
      w->retryFolderWatch = quickRetry;
      // Puts a network watch in Auto mode back to its shortest interval, now that looks have to
      // stand in for events.
      w->unchangedLooks = 0;
      w->probeNow = true;
    } else if (!hadFailed && w->registered && !w->probeNow) {
      w->availabilityLevel = 0;
      w->hasDue = true;
      w->due = now;
    }
  }
}

// Tells the watches only about a recovery; a folder that had not failed is armed silently.
void TailMonitor::Impl::armFolderWatch(DirectoryWatch& dir, std::int64_t now) {
  if (dir.closing || stopping.load() || dir.wd < 0) return;
  dir.readPending = true;
  if (dir.failed) {
    dir.failed = false;
    folderWatchStateChanged(dir.folder, true, false, now);
  }
}

void TailMonitor::Impl::failDirectory(DirectoryWatch& dir, bool quickRetry, std::int64_t now) {
  dir.failed = true;
  dir.readPending = false;
  ++stats.folderWatchFailures;
  folderWatchStateChanged(dir.folder, false, quickRetry, now);
}

// Returns a folder only when the caller must have it opened elsewhere: opening one on a network
// share can block, and this runs on shared state. A local folder is opened right here.
std::optional<std::u16string> TailMonitor::Impl::watchFolderOf(Watch& w, std::int64_t now) {
  w.usesFolderWatch = true;
  auto found = directories.find(w.folder);
  if (found != directories.end()) {
    ++found->second.users;
    // A later user missed the announcement of an earlier failure, so it copies the current state.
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
    // Set directly instead of through failDirectory(), which would also ask for a look.
    dir.failed = true;
    w.folderWatchFailed = true;
    ++stats.folderWatchFailures;
  } else {
    armFolderWatch(dir, now);
  }
  return std::nullopt;
}

void TailMonitor::Impl::unwatchFolderOf(Watch& w) {
  if (!w.usesFolderWatch) return;
  w.usesFolderWatch = false;
  w.folderWatchFailed = false;
  w.retryFolderWatch = false;
  auto found = directories.find(w.folder);
  if (found == directories.end()) return;
  // The last user closes the folder. If a worker is still opening it, adoptOpenedFolders() finds
  // no entry and drops the late descriptor.
  if (--found->second.users == 0) {
    closeDirectory(found->second);
    directories.erase(found);
  }
}

// With names, a file watch looks only if its own name occurs, and a folder watch only if a
// matching name was added. With the mask "app*.log", a new "app2.log" causes a look but growth of
// "app1.log" does not. When names are lost, each watch in the folder looks.
void TailMonitor::Impl::applyDirectoryChanges(const std::u16string& folder,
                                              const std::vector<FolderRecord>& records, bool namesLost,
                                              std::size_t bytes) {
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

// Null is normal: events already queued for a folder can arrive after it was closed.
TailMonitor::Impl::DirectoryWatch* TailMonitor::Impl::directoryOfWd(int wd) {
  for (auto& [key, dir] : directories) {
    if (dir.wd == wd && !dir.closing) return &dir;
  }
  return nullptr;
}

// Drains the queue without the lock, grouping events by descriptor because one read can mix
// several folders, then applies them all under a single lock.
void TailMonitor::Impl::onDirectoryChange() {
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
      // Advanced before the tests below, since their continue statements would otherwise read the
      // same event forever.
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
      // An event without a name concerns the folder itself, and there is no text to read.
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
  // Handled after the names, whose success resets the error count. A deleted folder can send both
  // IN_DELETE_SELF and IN_IGNORED; wd is -1 after the first, so one entry is not failed twice for
  // the same descriptor.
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

// Takes over what the workers opened, with the mutex held by the caller. Swapping empties the
// shared list in one step.
void TailMonitor::Impl::adoptOpenedFolders(std::int64_t now) {
  std::vector<OpenedDirectory> opened;
  opened.swap(openedByWorkers);
  for (OpenedDirectory& entry : opened) {
    auto found = directories.find(entry.folder);
    if (found == directories.end() || found->second.closing) {
      // The last user left while the worker was opening the folder. The descriptor is removed
      // unless a live entry holds the same one.
      if (entry.wd >= 0 && directoryOfWd(entry.wd) == nullptr) ::inotify_rm_watch(inotifyFd.get(), entry.wd);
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

}  // namespace qv
