#include "eventlog/evtx/EvtxReaderLimits.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/AddressSanitizer.h"

namespace qv {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;

// The address space mapped now: the executable and its libraries, before the reader allocates. Read
// without the C library's streams, whose first use costs a small log's read more than the rest of its
// limits.
std::uint64_t mappedBytes() {
  const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return 0;
  char text[64];
  ssize_t got;
  do {
    got = ::read(statm, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  ::close(statm);
  // The first field, the pages mapped.
  std::uint64_t pages = 0;
  ssize_t i = 0;
  for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
    pages = pages * 10 + static_cast<std::uint64_t>(text[i] - '0');
  return i > 0 && i < got && text[i] == ' ' ? pages * 4096 : 0;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
  rlimit limit{soft, hard};
  (void)::setrlimit(resource, &limit);  // a limit the system refuses leaves the watchdog and the others
}

}  // namespace

void applyEvtxReaderLimits() {
  // Past the soft limit SIGXCPU ends the reader. The hard limit stays open so that each log gets its
  // own allowance (an unprivileged process can never raise it again); the parent's watchdog backs it.
  setLimit(RLIMIT_CPU, kEvtxReaderCpuSeconds, RLIM_INFINITY);
  setLimit(RLIMIT_CORE, 0, 0);
  if (!kAddressSanitizer) {
    const rlim_t bytes = mappedBytes() + kEvtxReaderMemoryMiB * kMiB;
    setLimit(RLIMIT_AS, bytes, bytes);
  }
}

void renewEvtxReaderCpuLimit() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return;
  const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
  setLimit(RLIMIT_CPU, used + kEvtxReaderCpuSeconds, RLIM_INFINITY);
}

EvtxKeptLimits applyEvtxReadLimitsHere(unsigned cpuSeconds) {
  EvtxKeptLimits kept;
  rusage usage{};
  if (::getrlimit(RLIMIT_CPU, &kept.cpu) == 0 && ::getrusage(RUSAGE_SELF, &usage) == 0) {
    const rlim_t soft = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + cpuSeconds;
    if (kept.cpu.rlim_cur == RLIM_INFINITY || soft < kept.cpu.rlim_cur) {
      setLimit(RLIMIT_CPU, soft, kept.cpu.rlim_max);
      kept.cpuSet = true;
    }
  }
  if (!kAddressSanitizer && ::getrlimit(RLIMIT_AS, &kept.memory) == 0) {
    const rlim_t soft = mappedBytes() + kEvtxReaderMemoryMiB * kMiB;
    if (kept.memory.rlim_cur == RLIM_INFINITY || soft < kept.memory.rlim_cur) {
      setLimit(RLIMIT_AS, soft, kept.memory.rlim_max);
      kept.memorySet = true;
    }
  }
  return kept;
}

void restoreEvtxReadLimits(const EvtxKeptLimits& kept) noexcept {
  if (kept.cpuSet) (void)::setrlimit(RLIMIT_CPU, &kept.cpu);
  if (kept.memorySet) (void)::setrlimit(RLIMIT_AS, &kept.memory);
}

std::vector<std::string> evtxReaderEnvironment(char** environment) {
  std::vector<std::string> entries;
  std::string sanitizer = "ASAN_OPTIONS=";
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (kAddressSanitizer && text.starts_with(sanitizer)) {
      sanitizer = std::string(text) + ":";
      continue;
    }
    entries.emplace_back(text);
  }
  if (kAddressSanitizer) {
    // The shadow memory takes far more address space than the limit: the allocator counts instead.
    // The resident size also holds the sanitizer's shadow and quarantine, and a sound log already
    // takes 512 MiB of it: the allocator's count is the limit, the resident one only a backstop.
    sanitizer += "malloc_limit_mb=" + std::to_string(kEvtxReaderMemoryMiB) +
                 ":hard_rss_limit_mb=" + std::to_string(8 * kEvtxReaderMemoryMiB) + ":quarantine_size_mb=32" +
                 // the library leaks on some error paths; a reader is killed, never checked at its end
                 ":detect_leaks=0";
    entries.push_back(std::move(sanitizer));
  }
  return entries;
}

}  // namespace qv
