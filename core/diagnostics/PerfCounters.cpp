/*
 * Maps a block of POSIX shared memory named by an environment variable and counts paints and live
 * ticks in it. openPerfCounters makes the mapping once through mapPerfCounterBlock, which checks
 * the name, the permission and the owner before it changes the object. The counting functions take
 * the block by reference, so a caller tests the pointer for null first; they update the block with
 * relaxed atomics and no lock.
 */
#include "core/diagnostics/PerfCounters.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/diagnostics/PerfClock.h"
#include "core/files/OutputRootFiles.h"
#include "core/system/FileFacts.h"
#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::u16string_view kNamePrefix = u"Local\\VarnekPerf-";
// 17 units of prefix and at most 64 of suffix.
constexpr std::size_t kMaxNameLength = 81;
constexpr std::string_view kShmPrefix = "/VarnekPerf-";
// Where Linux keeps POSIX shared memory: the place Forensic Mode is asked about.
constexpr std::u16string_view kShmFolder = u"/dev/shm";

// Admits no slash, so the shared-memory name keeps its leading slash as the only one.
bool isNameUnit(char16_t c) {
  return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

void writeHeader(PerfCounterBlock& block) {
  // Wipes the counts and the magic that an earlier process may have left in a reopened block.
  std::memset(&block, 0, sizeof block);
  block.frequency = perfCounterFrequency();
  block.size = kPerfCounterBlockSize;
  block.processId = static_cast<std::uint32_t>(::getpid());
  block.version = kPerfCounterVersion;
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(block.magic, "QVPC", 4);
}

}  // namespace

std::size_t perfHistogramBucket(std::uint64_t micros) {
  // Must come first: below 4 the shift by k - 2 would be negative.
  if (micros < 4) return static_cast<std::size_t>(micros);
  const int k = 63 - std::countl_zero(micros);
  // For 100, the highest bit is k = 6 and the two bits below it are 10, so the bucket is 4 * 5 + 2
  // = 22, which holds 96 to 111. For 4 the result is 4, directly after the buckets of 0 to 3.
  const std::uint64_t bucket = 4 * static_cast<std::uint64_t>(k - 1) + ((micros >> (k - 2)) & 3);
  return static_cast<std::size_t>(std::min<std::uint64_t>(bucket, kPerfHistogramBuckets - 1));
}

bool isValidPerfCounterName(std::u16string_view name) {
  if (name.size() <= kNamePrefix.size() || name.size() > kMaxNameLength) return false;
  if (name.substr(0, kNamePrefix.size()) != kNamePrefix) return false;
  for (char16_t c : name.substr(kNamePrefix.size())) {
    if (!isNameUnit(c)) return false;
  }
  return true;
}

// The name must have passed isValidPerfCounterName: substr throws for one shorter than the prefix.
std::string perfCounterShmName(std::u16string_view name) {
  return std::string(kShmPrefix) + utf16ToUtf8(name.substr(kNamePrefix.size()));
}

PerfCounterBlock* mapPerfCounterBlock(std::u16string_view name) {
  if (!isValidPerfCounterName(name)) return nullptr;
  const std::string shmName = perfCounterShmName(name);
  // The block is a file in the shared-memory folder: a Forensic Mode session decides like any write.
  if (!mayWriteFile(std::u16string(kShmFolder) + utf8ToUtf16(shmName))) {
    return nullptr;
  }
  UniqueHandle handle(::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!handle) return nullptr;
  const auto facts = sys::factsOfHandle(handle.get(), "mapPerfCounterBlock");
  // Another user's object of that name is not ours to write into (nor to be read by them).
  if (!facts || facts->owner != ::geteuid()) return nullptr;
  // A new object has size 0, and touching mapped pages past its end would raise SIGBUS. A larger
  // object keeps its size.
  if (facts->size < kPerfCounterBlockSize && ::ftruncate(handle.get(), kPerfCounterBlockSize) != 0) {
    return nullptr;
  }
  void* view = ::mmap(nullptr, kPerfCounterBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, handle.get(), 0);
  if (view == MAP_FAILED) return nullptr;
  auto* block = static_cast<PerfCounterBlock*>(view);
  writeHeader(*block);
  return block;
}

PerfCounterBlock* openPerfCounters() {
  // A failed attempt is kept as well: null stays the answer and is not tried again.
  static PerfCounterBlock* const block = []() -> PerfCounterBlock* {
    const char* value = std::getenv("VARNEK_PERF_COUNTERS");
    if (value == nullptr) return nullptr;
    return mapPerfCounterBlock(utf8ToUtf16(value));
  }();
  return block;
}

void perfCountPaint(PerfCounterBlock& block, std::uint64_t micros, std::uint64_t contentMarker) {
  // The time of the last paint with new content lives here, not in the block: its fields are the
  // layout's, and the rest of them stays zero.
  static std::atomic<std::uint64_t> lastContentPaint{0};
  perfCount(block.paints);
  perfHistogramAdd(block.paintMicros, micros);
  // The exchange stores the new marker and returns the previous one in one step. A fresh block
  // holds 0, so a first paint with marker 0 does not count as new content.
  const std::uint64_t shown = std::atomic_ref<std::uint64_t>(block.lastContentMarker)
                                  .exchange(contentMarker, std::memory_order_relaxed);
  if (shown == contentMarker) return;
  perfCount(block.paintsWithContent);
  const auto nowMicros = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                        std::chrono::steady_clock::now().time_since_epoch())
                                                        .count());
  const std::uint64_t before = lastContentPaint.exchange(nowMicros, std::memory_order_relaxed);
  // The first content paint only sets the time. Later ones at 1,000,000 and 1,016,000 add an
  // interval of 16,000, whatever paints of unchanged content came between. The comparison keeps
  // the subtraction from wrapping when two threads exchange their times out of order.
  if (before != 0 && nowMicros >= before) perfHistogramAdd(block.contentIntervalMicros, nowMicros - before);
}

void perfCountLiveTick(PerfCounterBlock& block, bool foundWork) {
  perfCount(block.liveTicks);
  if (foundWork) perfCount(block.liveTicksWithWork);
}

}  // namespace qv
