#pragma once
// The shared counters block: counters and latency histograms in POSIX shared memory that an outside
// monitor maps while the program runs. VARNEK_PERF_COUNTERS names the block; without it nothing is
// counted. The layout is fixed (1,968 bytes, little-endian) because the monitor reads it by offset.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kPerfHistogramBuckets = 112;
inline constexpr std::uint32_t kPerfCounterVersion = 1;
inline constexpr std::uint32_t kPerfCounterBlockSize = 1968;

struct PerfCounterBlock {
  char magic[4];  // "QVPC", written last so that a reader sees a finished header
  std::uint32_t version;
  std::uint32_t size;
  std::uint32_t processId;
  std::int64_t frequency;  // perfCounterFrequency of the process
  std::uint64_t followGrowths;
  std::uint64_t followBytes;
  std::uint64_t followEnd;
  std::uint64_t indexGauges[5];  // filled by the document session from its index state
  std::uint64_t indexMergeItems;
  std::uint64_t indexSteps;
  std::uint64_t indexMicros;
  std::uint64_t indexBytes;
  std::uint64_t liveTicks;
  std::uint64_t liveTicksWithWork;
  std::uint64_t paints;
  std::uint64_t paintsWithContent;
  std::uint64_t lastContentMarker;
  std::uint64_t reserved[2];
  std::uint64_t paintMicros[kPerfHistogramBuckets];
  std::uint64_t contentIntervalMicros[kPerfHistogramBuckets];
};

static_assert(std::endian::native == std::endian::little, "the block is read as little-endian");
static_assert(sizeof(PerfCounterBlock) == kPerfCounterBlockSize);
static_assert(offsetof(PerfCounterBlock, frequency) == 16);
static_assert(offsetof(PerfCounterBlock, followGrowths) == 24);
static_assert(offsetof(PerfCounterBlock, indexGauges) == 48);
static_assert(offsetof(PerfCounterBlock, indexMergeItems) == 88);
static_assert(offsetof(PerfCounterBlock, liveTicks) == 120);
static_assert(offsetof(PerfCounterBlock, lastContentMarker) == 152);
static_assert(offsetof(PerfCounterBlock, paintMicros) == 176);
static_assert(offsetof(PerfCounterBlock, contentIntervalMicros) == 1072);

// 0 to 3 fall in their own bucket; above, each power of two is split into four buckets by the two bits
// below the highest; everything past bucket 111 is counted there.
std::size_t perfHistogramBucket(std::uint64_t micros);

// Whether `name` is a valid block name: "Local\VarnekPerf-" and 1 to 64 further characters, each "-",
// an ASCII digit or an ASCII letter.
bool isValidPerfCounterName(std::u16string_view name);
// The POSIX shared-memory name of a valid block name: "/VarnekPerf-" and the suffix.
std::string perfCounterShmName(std::u16string_view name);

// The process's block, made on first use from VARNEK_PERF_COUNTERS and kept for the process; null
// means no counting.
PerfCounterBlock* openPerfCounters();
// Creates or opens the block `name` (mode 0600, and only one this user owns), maps it, zeroes it and
// writes the header. Null when the name is invalid, Forensic Mode refuses the object, or the system
// fails. The mapping stays for the life of the process.
PerfCounterBlock* mapPerfCounterBlock(std::u16string_view name);

// Counters take atomic additions, gauges plain stores; the monitor reads without a lock.
inline void perfCount(std::uint64_t& counter, std::uint64_t amount = 1) {
  std::atomic_ref<std::uint64_t>(counter).fetch_add(amount, std::memory_order_relaxed);
}
inline void perfGauge(std::uint64_t& gauge, std::uint64_t value) {
  std::atomic_ref<std::uint64_t>(gauge).store(value, std::memory_order_relaxed);
}
inline void perfHistogramAdd(std::uint64_t (&histogram)[kPerfHistogramBuckets], std::uint64_t micros) {
  perfCount(histogram[perfHistogramBucket(micros)]);
}

// A paint of the log view that took `micros` and showed the content named by `contentMarker` (new
// content when the marker differs from the last paint's): the paint counters, and for new content the
// interval since the last paint that showed new content.
void perfCountPaint(PerfCounterBlock& block, std::uint64_t micros, std::uint64_t contentMarker);
// A tick of the live view's frame timer; `foundWork` when it asked for a frame.
void perfCountLiveTick(PerfCounterBlock& block, bool foundWork);

}  // namespace qv
