#include "sources/lines/MappedWindow.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace qv {

namespace {

// Windows mapped at once in the whole process; past this a reader reads.
constexpr int kGuards = 64;
// Pages of a window whose residency is asked before it is used, where the kernel cannot tell the file's
// cached pages of a range at once.
constexpr std::uint64_t kResidencySamples = 16;

// The kernel's count of a file range's pages in the page cache (Linux 6.5 on; the headers of older
// systems lack it): one call, without a map, that walks the cache's entries, one a large folio.
#if defined(__NR_cachestat)
constexpr long kCachestatCall = __NR_cachestat;
#else
constexpr long kCachestatCall = 451;  // the same on every architecture with the common table
#endif
struct CachestatRange {
  std::uint64_t offset;
  std::uint64_t length;
};
struct Cachestat {
  std::uint64_t cached;
  std::uint64_t dirty;
  std::uint64_t writeback;
  std::uint64_t evicted;
  std::uint64_t recentlyEvicted;
};
std::atomic<bool> gCachestatMissing{false};

// The pages of one mapped window, looked up by the signal handler: lock-free, as a handler may interrupt
// the thread that arms or clears it.
struct Guard {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> hit{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

Guard gGuards[kGuards];
struct sigaction gPrevious {};
std::once_flag gInstalled;

std::uint64_t pageBytes() {
  static const std::uint64_t bytes = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return bytes;
}

// What would have happened without this handler: the previous handler runs, or the default action ends
// the process (a fault restarts its instruction, which faults again under the default).
void passOn(int signal, siginfo_t* info, void* context) {
  if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction != nullptr) {
    gPrevious.sa_sigaction(signal, info, context);
    return;
  }
  if ((gPrevious.sa_flags & SA_SIGINFO) == 0 && gPrevious.sa_handler != SIG_DFL &&
      gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) ::raise(signal);  // sent, not a fault: nothing runs again to raise it
}

// A fault inside a window maps zeros over the window from the faulting page on, so the read goes on;
// the window's owner sees the hit and reads again.
void onBusError(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guard& guard : gGuards) {
    const std::uintptr_t begin = guard.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = guard.end.load(std::memory_order_acquire);
    if (address < begin || address >= end) continue;
    const std::uintptr_t page = address / pageBytes() * pageBytes();
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (zeros != MAP_FAILED) {
      guard.hit.store(true, std::memory_order_release);
      errno = savedErrno;
      return;
    }
    break;
  }
  errno = savedErrno;
  passOn(signal, info, context);
}

// Whether a bus error now reaches onBusError: installed once, and still in place (a handler installed
// later by someone else would let a fault in a window end the process).
bool busErrorsCaught() {
  std::call_once(gInstalled, [] {
    pageBytes();  // not first computed inside the handler
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPrevious);
  });
  struct sigaction current {};
  return ::sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
         current.sa_sigaction == onBusError;
}

int takeGuard() {
  for (int i = 0; i < kGuards; ++i) {
    if (!gGuards[i].taken.exchange(true, std::memory_order_acq_rel)) return i;
  }
  return -1;
}

// Whether every page of [start, start + bytes) is in the page cache, asked of the file; none where the
// kernel cannot tell.
std::optional<bool> cachedWhole(int fd, std::uint64_t start, std::uint64_t bytes) {
  if (gCachestatMissing.load(std::memory_order_relaxed)) return std::nullopt;
  const CachestatRange range{start, bytes};
  Cachestat stat{};
  if (::syscall(kCachestatCall, fd, &range, &stat, 0) != 0) {
    // A file system may refuse it for its own files (EOPNOTSUPP): then only this file is asked apart.
    if (errno == ENOSYS) gCachestatMissing.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
  return stat.cached >= bytes / pageBytes();
}

// Whether the window's pages look resident, by a few spread over it: asking for every page costs a
// tenth of counting them. A page missed between the samples is read in by its fault.
bool looksResident(std::uint8_t* base, std::uint64_t bytes) {
  const std::uint64_t pages = bytes / pageBytes();
  const std::uint64_t samples = std::min(pages, kResidencySamples);
  for (std::uint64_t i = 0; i < samples; ++i) {
    const std::uint64_t page = samples == 1 ? 0 : i * (pages - 1) / (samples - 1);
    unsigned char resident = 0;
    if (::mincore(base + page * pageBytes(), pageBytes(), &resident) != 0 || (resident & 1) == 0)
      return false;
  }
  return true;
}

}  // namespace

std::optional<MappedWindow> MappedWindow::mapResident(int fd, std::uint64_t offset, std::uint64_t length) {
  if (fd < 0 || length == 0 || !busErrorsCaught()) return std::nullopt;
  const std::uint64_t page = pageBytes();
  const std::uint64_t start = offset / page * page;
  const std::uint64_t bytes = (offset + length - start + page - 1) / page * page;
  // Asked before the map where the kernel can tell: a window whose pages are not all cached costs no map.
  const std::optional<bool> cached = cachedWhole(fd, start, bytes);
  if (cached && !*cached) return std::nullopt;
  const int guard = takeGuard();
  if (guard < 0) return std::nullopt;
  void* base = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
  if (base == MAP_FAILED) {
    gGuards[guard].taken.store(false, std::memory_order_release);
    return std::nullopt;
  }
  MappedWindow window(guard, fd, static_cast<std::uint8_t*>(base), bytes, offset, offset - start, length);
  if (!cached && !looksResident(window.base_, bytes)) return std::nullopt;
  return window;
}

MappedWindow::MappedWindow(int guard, int fd, std::uint8_t* base, std::uint64_t mappedBytes,
                           std::uint64_t offset, std::uint64_t skip, std::uint64_t size)
    : guard_(guard),
      fd_(fd),
      base_(base),
      mappedBytes_(mappedBytes),
      offset_(offset),
      data_(base + skip),
      size_(size) {
  Guard& armed = gGuards[guard_];
  armed.hit.store(false, std::memory_order_relaxed);
  // An empty range until both ends are set: end is stored last.
  armed.begin.store(reinterpret_cast<std::uintptr_t>(base_), std::memory_order_release);
  armed.end.store(reinterpret_cast<std::uintptr_t>(base_) + mappedBytes_, std::memory_order_release);
}

MappedWindow::MappedWindow(MappedWindow&& other) noexcept
    : guard_(other.guard_),
      fd_(other.fd_),
      base_(other.base_),
      mappedBytes_(other.mappedBytes_),
      offset_(other.offset_),
      data_(other.data_),
      size_(other.size_) {
  other.guard_ = -1;
  other.base_ = nullptr;
}

MappedWindow::~MappedWindow() {
  if (guard_ < 0) return;
  Guard& armed = gGuards[guard_];
  armed.end.store(0, std::memory_order_release);
  armed.begin.store(0, std::memory_order_release);
  ::munmap(base_, mappedBytes_);
  armed.taken.store(false, std::memory_order_release);
}

bool MappedWindow::damaged() const {
  // The reads of the window come before this look, though they are plain loads the compiler could move.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (guard_ < 0 || gGuards[guard_].hit.load(std::memory_order_acquire)) return true;
  // A cut inside the window's last page raises no fault: the rest of that page reads as zeros.
  struct stat facts {};
  return ::fstat(fd_, &facts) != 0 || static_cast<std::uint64_t>(facts.st_size) < offset_ + size_;
}

}  // namespace qv
