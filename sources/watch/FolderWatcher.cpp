#include "sources/watch/FolderWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include "core/system/NamedThread.h"
#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr int kDebounceMs = 250;
constexpr int kStopWaitMs = 1000;
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_ONLYDIR;

// Reads and forgets every queued event; false when the folder's watch ended (it vanished or moved).
bool drainEvents(int fd) {
  alignas(inotify_event) char buffer[16384];
  bool alive = true;
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) != 0) alive = false;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return alive;
}

}  // namespace

struct FolderWatcher::State {
  ChangeCallback onChange;
  UniqueHandle wakeFd{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  std::mutex mutex;
  std::u16string folder;
  bool folderChanged = false;
  bool stop = false;
  bool ended = false;
  std::condition_variable endedSignal;
  std::thread thread;

  void wake() const {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd.get(), &one, sizeof one);
  }

  // True when woken (the wake event is reset), false on time-out.
  bool waitWake(int timeoutMs) const {
    pollfd fd{wakeFd.get(), POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return false;
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t got = ::read(wakeFd.get(), &count, sizeof count);
    return true;
  }

  void run() {
    UniqueHandle changes;
    for (;;) {
      std::u16string next;
      bool newFolder = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop) break;
        newFolder = std::exchange(folderChanged, false);
        if (newFolder) next = folder;
      }
      if (newFolder) {
        changes.reset();
        if (!next.empty()) changes = openChanges(next);
      }
      pollfd fds[2] = {{wakeFd.get(), POLLIN, 0}, {changes.get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) <= 0) continue;
      if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t got = ::read(wakeFd.get(), &count, sizeof count);
        continue;  // look at the stop flag and the folder first
      }
      if ((fds[1].revents & POLLIN) == 0) continue;
      // Taken before the call so that what changes during the pause wakes the next round.
      if (!drainEvents(changes.get())) changes.reset();
      onChange();
      waitWake(kDebounceMs);
    }
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    endedSignal.notify_all();
  }

  static UniqueHandle openChanges(const std::u16string& folder) {
    UniqueHandle fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!fd) return fd;
    if (::inotify_add_watch(fd.get(), utf16ToUtf8(folder).c_str(), kFolderEvents) < 0) fd.reset();
    return fd;
  }
};

FolderWatcher::FolderWatcher(ChangeCallback onChange) : state_(std::make_shared<State>()) {
  state_->onChange = std::move(onChange);
}

FolderWatcher::~FolderWatcher() {
  stop();
}

void FolderWatcher::setFolder(std::u16string_view folder) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->stop) return;
    // Linux names are case-sensitive, so only the exact text is the same folder.
    if (folder == state_->folder && !state_->folderChanged) return;
    state_->folder = folder;
    state_->folderChanged = true;
    if (!state_->thread.joinable() && !folder.empty()) {
      state_->thread = sys::startNamedThread("folder-watch", [state = state_] { state->run(); });
    }
  }
  state_->wake();
}

void FolderWatcher::stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake();
  if (!state_->thread.joinable()) return;
  {
    // The thread only waits on descriptors that the wake event interrupts, so the bounded wait
    // covers a callback that is still running; the join below then never hangs for long.
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->endedSignal.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                 [this] { return state_->ended; });
  }
  state_->thread.join();
}

}  // namespace qv
