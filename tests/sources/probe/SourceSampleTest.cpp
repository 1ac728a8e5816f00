/*
 * Checks how the first and last 65,536 bytes of a source are sampled, and whether a head of bytes
 * looks binary. In-memory sources go through readSourceSample, and the head, the tail and the
 * prefix (the run of bytes held from offset 0) are compared with the text they came from. Two
 * small sources stand in for disks: one refuses its reads, the other counts them and can fail from
 * a chosen offset. Sizes sit on both sides of each limit, so a limit moved by one or two bytes
 * shows up here.
 */
#include "sources/probe/SourceSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::asBytes;
using test::MemorySource;

class FailingSource : public ByteSource {
 public:
  Result<std::uint64_t> readAt(std::uint64_t, std::span<std::uint8_t>) override {
    return makeError(ErrorKind::IoError, "FailingSource: read");
  }
};

TEST(SourceSampleTest, HeadAndTailByFileSize) {
  MemorySource small(std::string(10, 'a'));
  SourceSample sample = readSourceSample(small, 10);
  EXPECT_EQ(sample.headBytes.size(), 10u);
  EXPECT_TRUE(sample.tailBytes.empty());

  // 100,001 - 65,536 is 34,465, which is odd, so the tail starts one byte lower, at 34,464, where
  // the 'T' stands. It then ends at 100,000 and leaves out the last byte.
  std::string big(100'001, 'x');
  big[34'464] = 'T';
  MemorySource large(big);
  sample = readSourceSample(large, big.size());
  EXPECT_EQ(sample.headBytes.size(), 65'536u);
  EXPECT_EQ(sample.tailOffset, 34'464u);
  ASSERT_EQ(sample.tailBytes.size(), 65'536u);
  EXPECT_EQ(sample.tailBytes[0], 'T');

  // A source of exactly the head's size has nothing beyond the head, so no tail is expected.
  MemorySource exact(std::string(65'536, 'e'));
  EXPECT_TRUE(readSourceSample(exact, 65'536).tailBytes.empty());
}

// Reads of a text, with the reads and the bytes they asked for counted; a read that reaches `failFrom`
// fails, as one over a bad stretch of a disk does.
class CountingSource : public ByteSource {
 public:
  CountingSource(std::string text, std::uint64_t failFrom) : text_(std::move(text)), failFrom_(failFrom) {}
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    // The check comes before the counters, so a refused read is not counted. A read ending exactly
    // at failFrom_ still succeeds.
    if (offset + buffer.size() > failFrom_) return makeError(ErrorKind::IoError, "CountingSource: read");
    ++reads;
    asked += buffer.size();
    // The offset is capped at the text's size before the subtraction; uncapped, an offset past the
    // end would wrap to a huge unsigned count instead of giving 0.
    const std::uint64_t n =
        std::min<std::uint64_t>(buffer.size(), text_.size() - std::min(offset, text_.size()));
    std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
    return n;
  }
  std::uint64_t reads = 0;
  std::uint64_t asked = 0;

 private:
  std::string text_;
  std::uint64_t failFrom_;
};

TEST(SourceSampleTest, ATailInsideTheHeadIsTheSourcesBytesReadOnce) {
  std::string text(100'000, ' ');
  // Without the i / 251 term the text would repeat every 26 bytes, and a part taken from a wrong
  // offset could still match. With it, index 0 gives 'a' but index 260, a multiple of 26, gives
  // 'b'.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  CountingSource source(text, UINT64_MAX);
  const SourceSample sample = readSourceSample(source, text.size());
  EXPECT_EQ(sample.tailOffset, 34'464u);
  EXPECT_EQ(std::string(sample.tailBytes.begin(), sample.tailBytes.end()), text.substr(34'464));
  EXPECT_EQ(std::string(sample.headBytes.begin(), sample.headBytes.end()), text.substr(0, 65'536));
  // Head and tail overlap by 31,072 bytes here. Two separate reads of 65,536 would ask for 131,072
  // bytes; one read of the whole source asks for 100,000.
  EXPECT_EQ(source.reads, 1u);
  EXPECT_EQ(source.asked, 100'000u);
  EXPECT_EQ(std::string(sample.prefix().begin(), sample.prefix().end()), text);

  // A failed read of the tail's part beyond the head leaves the tail empty, as any failed read does.
  CountingSource failing(text, 65'536);
  // The single request for 100,000 bytes passes failFrom_ and is refused, so the head has to come
  // from a smaller request that stops at 65,536.
  EXPECT_EQ(readSourceSample(failing, text.size()).headBytes.size(), 65'536u);
  EXPECT_TRUE(readSourceSample(failing, text.size()).tailBytes.empty());
  EXPECT_EQ(readSourceSample(failing, text.size()).prefix().size(), 65'536u);
}

TEST(SourceSampleTest, ThePrefixHoldsTheSourcesFirstBytesInOrder) {
  std::string text(200'000, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  // An odd size leaves the last byte out of the tail, not out of the prefix; a source of more than two
  // samples is held by its head alone.
  struct Case {
    std::size_t size;
    std::size_t prefix;
    std::size_t tail;
  };
  // At 131,073 the tail's start, 65,537, is lowered to 65,536 and touches the head, so the prefix
  // runs on to 131,072. At 131,074 the tail starts at 65,538, two bytes past the head, and the
  // prefix stops at the gap.
  const Case kCases[] = {{10, 10, 0},
                         {65'536, 65'536, 0},
                         {100'001, 100'001, 65'536},
                         {131'072, 131'072, 65'536},
                         {131'073, 131'072, 65'536},
                         {131'074, 65'536, 65'536},
                         {200'000, 65'536, 65'536}};
  for (const Case& c : kCases) {
    const std::string part = text.substr(0, c.size);
    MemorySource source(part);
    const SourceSample sample = readSourceSample(source, part.size());
    EXPECT_EQ(std::string(sample.prefix().begin(), sample.prefix().end()), part.substr(0, c.prefix))
        << c.size;
    ASSERT_EQ(sample.tailBytes.size(), c.tail) << c.size;
    EXPECT_EQ(std::string(sample.tailBytes.begin(), sample.tailBytes.end()),
              part.substr(static_cast<std::size_t>(sample.tailOffset), c.tail))
        << c.size;
  }
}

TEST(SourceSampleTest, ShortReadsKeepTheirBytesAndFailedReadsLeaveNothing) {
  MemorySource shrunk(std::string(70'000, 's'));
  SourceSample sample = readSourceSample(shrunk, 200'000);  // the source is shorter than the size given
  EXPECT_EQ(sample.headBytes.size(), 65'536u);
  EXPECT_TRUE(sample.tailBytes.empty());  // read at 134,464: past the end

  FailingSource failing;
  sample = readSourceSample(failing, 200'000);
  EXPECT_TRUE(sample.headBytes.empty());
  EXPECT_TRUE(sample.tailBytes.empty());
}

TEST(SourceSampleTest, AMovedSampleKeepsItsPartsAndLeavesItsSourceEmpty) {
  MemorySource source(std::string(100'000, 'm'));
  SourceSample first = readSourceSample(source, 100'000);
  // Taken before the move, so that equal pointers afterwards show the buffer was handed over, not
  // copied. The tail lies in that same buffer, at its offset in the source.
  const std::uint8_t* held = first.prefix().data();
  SourceSample second = std::move(first);
  EXPECT_EQ(second.prefix().data(), held);
  EXPECT_EQ(second.prefix().size(), 100'000u);
  EXPECT_EQ(second.tailBytes.data(), held + second.tailOffset);
  // What a later reader of the old one sees: nothing, not a count of bytes it no longer has.
  EXPECT_EQ(first.prefix().size(), 0u);  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(first.headBytes.empty());
  EXPECT_TRUE(first.tailBytes.empty());
}

TEST(SourceSampleTest, OnDemandSourcesAreSampledWithinTheFirstMiB) {
  // Only an on-demand source larger than the cap is cut down to it; a smaller one keeps its own
  // size.
  EXPECT_EQ(sampleSizeFor(5'000'000, true), 1'048'576u);
  EXPECT_EQ(sampleSizeFor(5'000'000, false), 5'000'000u);
  EXPECT_EQ(sampleSizeFor(100, true), 100u);
}

TEST(SourceSampleTest, BinaryHeads) {
  auto withNuls = [](std::size_t nuls) {
    // The NULs go at the very end, so a check that looked at only the start of the head would miss
    // them.
    std::string head(65'536, 'a');
    for (std::size_t i = 0; i < nuls; ++i) head[head.size() - 1 - i] = '\0';
    return head;
  };
  std::string utf16;
  for (char c : std::string("2026-01-01 INFO started\r\n2026-01-01 WARN slow disk\r\n")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  std::string controls(1000, 'a');
  for (std::size_t i = 0; i < 101; ++i) controls[i * 9] = '\x01';
  struct Case {
    const char* name;
    std::string head;
    bool binary;
  };
  // The NUL rows straddle one byte in a hundred: 655.36 of 65,536 and 81.92 of 8,192. Control
  // bytes must exceed one in ten, so exactly 100 in 1000 is still text. The UTF-16 row is half
  // NULs and yet text, and the colour row would pass one in ten if all 7 of its escapes, tabs,
  // line ends and feeds among 23 bytes counted.
  const Case kCases[] = {
      {"empty", "", false},
      {"656 NULs", withNuls(656), true},
      {"655 NULs", withNuls(655), false},
      {"82 NULs in 8,192", std::string(8110, 'a') + std::string(82, '\0'), true},
      {"81 NULs in 8,192", std::string(8111, 'a') + std::string(81, '\0'), false},
      {"UTF-16 LE without BOM", utf16, false},
      {"colours and tabs", "\x1b[31mERROR\x1b[0m\tdisk\r\n\v\f", false},
      {"101 control bytes in 1000", controls, true},
      {"100 control bytes in 1000", std::string(100, '\x02') + std::string(900, 'a'), false},
  };
  for (const auto& c : kCases) EXPECT_EQ(looksBinary(asBytes(c.head)), c.binary) << c.name;
}

}  // namespace
}  // namespace qv
