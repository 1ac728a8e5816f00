/*
 * Checks the block of performance counters that a process publishes in shared memory. One side
 * maps the block by name and updates its fields; the other opens the same object read-only and
 * reads bare offsets, so moving a field breaks the test as it would break a reader outside the
 * process. Histogram buckets, the rules for names and the refusal in forensic mode are checked as
 * well.
 */
#include "core/diagnostics/PerfCounters.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/diagnostics/PerfClock.h"
#include "core/forensic/ForensicSession.h"
#include "core/ids/Identifier.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The random part keeps test processes that run at the same time from sharing an object. It has to
// consist of characters that the name check accepts.
std::u16string uniqueName() {
  return u"Local\\VarnekPerf-test-" + newRandomId().value();
}

// Reads the block as an outside monitor would: its own mapping of the object, by offset.
class MonitorView {
 public:
  // On failure bytes_ stays null, which mapped() reports. The descriptor can be closed at once,
  // since the mapping does not depend on it.
  explicit MonitorView(std::u16string_view name) : shmName_(perfCounterShmName(name)) {
    const int fd = ::shm_open(shmName_.c_str(), O_RDONLY, 0);
    if (fd < 0) return;
    void* view = ::mmap(nullptr, kPerfCounterBlockSize, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view != MAP_FAILED) bytes_ = static_cast<const std::uint8_t*>(view);
  }
  // Also removes the object's name, which would otherwise remain after the process ends.
  ~MonitorView() {
    if (bytes_ != nullptr) ::munmap(const_cast<std::uint8_t*>(bytes_), kPerfCounterBlockSize);
    ::shm_unlink(shmName_.c_str());
  }
  bool mapped() const { return bytes_ != nullptr; }
  template <typename T>
  T at(std::size_t offset) const {
    T value{};
    // Copying the bytes puts no demand on the alignment of the offset. Nothing is checked here:
    // the view must be mapped and the value must lie inside the block.
    std::memcpy(&value, bytes_ + offset, sizeof value);
    return value;
  }

 private:
  std::string shmName_;
  const std::uint8_t* bytes_ = nullptr;
};

TEST(PerfCountersTest, HistogramBuckets) {
  struct Case {
    std::uint64_t micros;
    std::size_t bucket;
  };
  // Small values have a bucket each; from 8 on, each power of two is split into four equal parts.
  // 1,000,000 lies between 524,288 and 1,048,575, whose buckets start at 72, and in the last
  // quarter, which gives 75. Values too large for the table share bucket 111.
  constexpr Case kCases[] = {
      {0, 0},       {3, 3},   {4, 4},   {5, 5},   {7, 7},          {8, 8},
      {11, 9},      {12, 10}, {15, 11}, {16, 12}, {1'000'000, 75}, {3'600'000'000, 111},
      {~0ull, 111},
  };
  for (const auto& c : kCases) EXPECT_EQ(perfHistogramBucket(c.micros), c.bucket) << c.micros;
}

TEST(PerfCountersTest, BlockNames) {
  struct Case {
    std::u16string name;
    bool valid;
  };
  // After the exact, case-sensitive prefix come 1 to 64 characters; a hyphen is accepted, but a
  // dot, an underscore or a slash is not.
  const Case kCases[] = {
      {u"Local\\VarnekPerf-", false},
      {u"Local\\VarnekPerf-a", true},
      {u"Local\\VarnekPerf-Run-42-abc", true},
      {u"Local\\VarnekPerf-a.b", false},
      {u"Local\\VarnekPerf-a_b", false},
      {u"Local\\VarnekPerf-a/b", false},
      {u"Global\\VarnekPerf-a", false},
      {u"local\\VarnekPerf-a", false},
      {u"Local\\VarnekPerf-" + std::u16string(64, u'x'), true},
      {u"Local\\VarnekPerf-" + std::u16string(65, u'x'), false},
  };
  for (const auto& c : kCases) EXPECT_EQ(isValidPerfCounterName(c.name), c.valid) << toUtf8(c.name);
  // The part up to the backslash gives way to the leading slash of a POSIX shared memory name.
  EXPECT_EQ(perfCounterShmName(u"Local\\VarnekPerf-Run-1"), "/VarnekPerf-Run-1");
}

TEST(PerfCountersTest, BlockHasTheHeaderAndCountsAtTheirOffsets) {
  const std::u16string name = uniqueName();
  PerfCounterBlock* block = mapPerfCounterBlock(name);
  ASSERT_NE(block, nullptr);
  MonitorView monitor(name);
  ASSERT_TRUE(monitor.mapped());

  EXPECT_EQ(std::memcmp(block->magic, "QVPC", 4), 0);
  EXPECT_EQ(monitor.at<std::uint32_t>(0), 0x43505651u);  // "QVPC" little-endian
  EXPECT_EQ(monitor.at<std::uint32_t>(4), 1u);
  EXPECT_EQ(monitor.at<std::uint32_t>(8), 1968u);
  EXPECT_EQ(monitor.at<std::uint32_t>(12), static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(monitor.at<std::int64_t>(16), perfCounterFrequency());

  perfCount(block->followGrowths);
  perfCount(block->followBytes, 4096);
  perfGauge(block->followEnd, 123);
  // The gauges are 8 bytes each and start at 48, so index 4 is read at 80 below.
  perfGauge(block->indexGauges[4], 9);
  perfCount(block->paintsWithContent, 2);
  perfHistogramAdd(block->paintMicros, 5);
  perfHistogramAdd(block->contentIntervalMicros, 1'000'000);
  EXPECT_EQ(monitor.at<std::uint64_t>(24), 1u);
  EXPECT_EQ(monitor.at<std::uint64_t>(32), 4096u);
  EXPECT_EQ(monitor.at<std::uint64_t>(40), 123u);
  EXPECT_EQ(monitor.at<std::uint64_t>(80), 9u);
  EXPECT_EQ(monitor.at<std::uint64_t>(144), 2u);
  // The values 5 and 1,000,000 fall into buckets 5 and 75. With 8 bytes a bucket they lie at 176 +
  // 40 = 216 and 1072 + 600 = 1672.
  EXPECT_EQ(monitor.at<std::uint64_t>(176 + 5 * 8), 1u);
  EXPECT_EQ(monitor.at<std::uint64_t>(1072 + 75 * 8), 1u);
  ::munmap(block, kPerfCounterBlockSize);
}

// The log view's paints: every paint counts with its duration; only a paint of other content counts as
// new content and adds the interval since the one before; live ticks count with those that found work.
TEST(PerfCountersTest, PaintsAndLiveTicksFillTheViewFields) {
  // The helpers work on any block, so a zeroed local one does without shared memory.
  PerfCounterBlock block{};
  perfCountPaint(block, 5, 100);
  // Repeats marker 100, so it counts as a paint but not as new content.
  perfCountPaint(block, 8, 100);
  perfCountPaint(block, 5, 200);
  EXPECT_EQ(block.paints, 3u);
  EXPECT_EQ(block.paintMicros[5], 2u);
  EXPECT_EQ(block.paintMicros[8], 1u);
  EXPECT_EQ(block.paintsWithContent, 2u);
  EXPECT_EQ(block.lastContentMarker, 200u);
  std::uint64_t intervals = 0;
  // The bucket depends on how fast the test runs, so the whole histogram is summed.
  for (const std::uint64_t bucket : block.contentIntervalMicros) intervals += bucket;
  EXPECT_GE(intervals, 1u);
  perfCountLiveTick(block, false);
  perfCountLiveTick(block, true);
  EXPECT_EQ(block.liveTicks, 2u);
  EXPECT_EQ(block.liveTicksWithWork, 1u);
  EXPECT_EQ(block.reserved[0] | block.reserved[1], 0u);
}

TEST(PerfCountersTest, InvalidNameGivesNoBlockAndCreatesNothing) {
  const std::u16string name = u"Local\\VarnekPerf-bad.name";
  EXPECT_EQ(mapPerfCounterBlock(name), nullptr);
  // Linux shows shared memory objects as files under /dev/shm, so a missing file proves that none
  // was created.
  EXPECT_FALSE(std::filesystem::exists("/dev/shm/VarnekPerf-bad.name"));
}

TEST(PerfCountersTest, ForensicModeSessionCreatesNoBlock) {
  test::TempFolder temp;
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide(), {});
  const std::u16string name = uniqueName();
  EXPECT_EQ(mapPerfCounterBlock(name), nullptr);
  // There is no fixture to reset the session, so it is done here; the check above does not end the
  // test on failure, so this line is still reached.
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  EXPECT_FALSE(std::filesystem::exists("/dev/shm" + perfCounterShmName(name)));
}

}  // namespace
}  // namespace qv
