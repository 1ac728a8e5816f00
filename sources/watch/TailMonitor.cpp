/*
 * Runs the owner's side of the monitor. Calls that add or change a watch, or set a monitor-wide
 * flag, write their wish into the shared state under its mutex and then wake the probe thread, so
 * no caller ever looks at a path itself. Results come back through the callback, which carries
 * just an id, and through takeObservation and status, which copy out what the looks stored. The
 * shared state exists from a successful start until stop; without it the calls do nothing or
 * return zero, false or empty values.
 */
#include "sources/watch/TailMonitor.h"

#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "core/system/NamedThread.h"
#include "sources/watch/TailMonitorState.h"

namespace qv {

namespace {

// A floor is needed because the next look is due at now plus this interval: with 0 a local watch
// would be due again at once, without end.
constexpr std::int64_t kMinBasePollMs = 10;
// The unavailable state raises its level before it reads this table, so its first retry uses index
// 1. Index 0 serves availability checks, whose level starts at 0.
constexpr std::array<std::int64_t, 7> kBackoffIntervals = {1000, 1000, 2000, 5000, 10000, 30000, 60000};

}  // namespace

// Levels keep counting up while a failure lasts, so those past the table stay at its last entry:
// level 4 gives 10000 ms, level 7 and above 60000 ms.
std::int64_t backoffInterval(std::uint32_t level) {
  if (level >= kBackoffIntervals.size()) return kBackoffIntervals.back();
  return kBackoffIntervals[level];
}

void TailMonitor::start(ChangeCallback onChange, TailMonitorOptions options, std::int64_t basePollMs) {
  stop();  // a second start replaces the first monitor rather than leaking its thread
  auto impl = std::make_shared<Impl>();
  impl->onChange = std::move(onChange);
  impl->options = std::move(options);
  impl->basePollMs = std::max(basePollMs, kMinBasePollMs);
  impl->wakeFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  impl->inotifyFd.reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  // The wake event is indispensable, as the setters and stop() reach the thread through it.
  if (!impl->wakeFd) throw std::system_error(errno, std::generic_category(), "TailMonitor: eventfd");
  // Without inotify every folder watch fails and the watches poll.
  impl->probeThread = sys::startNamedThread("tail-probe", [impl] { impl->run(); });
  // Published last, so an exception from the lines above leaves the monitor stopped. The thread's
  // own copy of the pointer keeps the state alive while it runs.
  impl_ = std::move(impl);
}

// Must not be called from the change callback: report() holds callbackMutex during the callback,
// and this would wait for itself. A second call finds no state and returns.
void TailMonitor::stop() {
  if (!impl_) return;
  std::shared_ptr<Impl> impl = std::move(impl_);
  {
    // report() tests the flag under this same mutex. Getting the lock therefore means that a
    // running callback has finished, and that no new one can begin afterwards.
    std::lock_guard<std::mutex> lock(impl->callbackMutex);
    impl->stopping.store(true);
  }
  impl->wake();
  if (impl->probeThread.joinable()) impl->probeThread.join();
  impl->stopWorkers();
  std::lock_guard<std::mutex> lock(impl->mutex);
  // These are folders a worker opened but adoptOpenedFolders() never took over, so no directory
  // entry owns their descriptors. A negative one is a failed open with nothing to remove.
  for (auto& entry : impl->openedByWorkers) {
    if (entry.wd >= 0) ::inotify_rm_watch(impl->inotifyFd.get(), entry.wd);
  }
  impl->openedByWorkers.clear();
}

namespace {

// "/var/log/a.log" gives "a.log", a path without a slash is returned whole, and one that ends in a
// slash gives the empty text.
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
    // The id is copied out here because the next line moves the pointer into the map.
    id = w->id = impl->nextId++;
    impl->watches.emplace(id, std::move(w));
  }
  // Woken after the lock is released, so the thread does not run straight into a held mutex.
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
  // For a folder this is a mask that new names are matched against, where a file watch needs the
  // exact name.
  w->name = nameMask;
  w->isFolder = true;
  w->refresh = refresh;
  return addWatch(impl_.get(), std::move(w));
}

// Marks and queues the watch but leaves it in the map, since a look may be using it at this
// moment. The flag also keeps an id from being queued twice.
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
    // Makes the next look count as a change even if it sees the same file at the same size, so the
    // owner does get a callback.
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
    // Changes may have gone unseen during the pause, so its end asks for a look at everything.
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
      // Just these watches take their interval from basePollMs. Their due time still follows the
      // old value: going from 60000 to 100 ms could otherwise take a minute to show.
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
  // Cleared under the lock that recordObservation() runs in, so a change is either in the
  // observation returned here or raises a new callback.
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
  // An unavailable watch is retried by time whatever its mode, so even an Event watch is shown as
  // polled, at error level 3 every 5000 ms.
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
