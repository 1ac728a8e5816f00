/*
 * Tests an index that keeps the range and count of record times for consecutive stretches of a
 * log, and a set of time windows that such blocks are matched against. A lookup with a new key
 * binds the index to it and starts it empty. Blocks are then appended in order, each beginning
 * where the last one ended, and summaries and snapshots are read under the same key.
 */
#include "documents/timeindex/SparseTimeIndex.h"

#include <gtest/gtest.h>

#include "documents/timeindex/TimeWindowSet.h"

namespace qv {
namespace {

// The last value is the data start, 3, which is why the first block accepted below begins at 3 and
// not at 0.
constexpr TimeKey kKey{1, 1, 7, 0, 16'384, 3};

TimeIndexBlock blockOf(std::uint64_t begin, std::uint64_t end, std::int64_t minUtc, std::int64_t maxUtc) {
  TimeIndexBlock block;
  block.begin = begin;
  block.end = end;
  // Two times are added even when they are equal, so a block made here counts 2; the totals below
  // rest on that.
  block.addTime({TimeKind::instant, minUtc});
  block.addTime({TimeKind::instant, maxUtc});
  return block;
}

TEST(SparseTimeIndex, AppendsOnlyWholeBlocksAtTheCoveredEndUnderItsKey) {
  SparseTimeIndex index(100, 4096);
  EXPECT_FALSE(index.append(kKey, blockOf(3, 200, 1, 2)).accepted);  // no key set yet
  const auto first = index.lookup(kKey, kNoPosition);
  EXPECT_EQ(first.coveredEnd, 3u);
  EXPECT_EQ(first.stride, 100u);

  EXPECT_TRUE(index.append(kKey, blockOf(3, 200, 10, 20)).accepted);
  EXPECT_FALSE(index.append(kKey, blockOf(3, 250, 10, 20)).accepted);    // overtaken
  EXPECT_FALSE(index.append(kKey, blockOf(200, 200, 10, 20)).accepted);  // empty
  TimeKey other = kKey;
  other.generation = 2;
  // The refusal leaves the index as it was: an append does not switch keys, whereas the lookup
  // with this key further down does.
  EXPECT_FALSE(index.append(other, blockOf(200, 300, 10, 20)).accepted);
  // A short last block takes in what follows until it spans a stride.
  EXPECT_TRUE(index.append(kKey, blockOf(200, 250, 5, 30)).accepted);
  // The block at 200 spans only 50 of the 100 bytes, so this one joins it, giving 200 to 280 with
  // times 5 to 50. Three accepted appends of two times each thus leave 2 blocks and a count of 6.
  EXPECT_TRUE(index.append(kKey, blockOf(250, 280, 40, 50)).accepted);
  const auto summary = index.summary(kKey);
  EXPECT_EQ(summary.blockCount, 2u);
  EXPECT_EQ(summary.range.minUtc, 5);
  EXPECT_EQ(summary.range.maxUtc, 50);
  EXPECT_EQ(summary.range.countUtc, 6u);
  EXPECT_EQ(summary.coveredEnd, 280u);

  // A position inside a block yields the block's end but not the block, whose times also cover
  // records before 220.
  const auto inside = index.lookup(kKey, 220);
  EXPECT_EQ(inside.blockEnd, 280u);
  EXPECT_FALSE(inside.block);
  const auto atBegin = index.lookup(kKey, 200);
  ASSERT_TRUE(atBegin.block);
  EXPECT_EQ(atBegin.block->countUtc, 4u);
  EXPECT_FALSE(index.lookup(kKey, 280).blockEnd);

  // A lookup with another key starts the index again.
  EXPECT_EQ(index.lookup(other, kNoPosition).coveredEnd, 3u);
  EXPECT_FALSE(index.summary(kKey).valid);
  EXPECT_EQ(index.summary(other).blockCount, 0u);
}

TEST(SparseTimeIndex, CompactsToHalfTheBlocksAndDoublesTheStride) {
  constexpr std::uint64_t kStride = SparseTimeIndex::kInitialStride;
  SparseTimeIndex index;
  TimeKey key = kKey;
  // Starting at 0 puts block i exactly at i strides, so index, position and time can be compared
  // directly.
  key.dataStart = 0;
  index.lookup(key, kNoPosition);
  for (std::uint64_t i = 0; i < SparseTimeIndex::kMaxBlocks; ++i) {
    ASSERT_TRUE(index.append(key, blockOf(i * kStride, (i + 1) * kStride, i, i)).accepted);
  }
  // Reaching kMaxBlocks merges neighbours in pairs: old blocks 2 and 3 become block 1, which
  // begins at two strides and has times 2 to 3.
  auto snapshot = index.snapshot(key);
  ASSERT_EQ(snapshot.blocks.size(), 2048u);
  EXPECT_EQ(index.lookup(key, kNoPosition).stride, 2 * kStride);
  EXPECT_EQ(snapshot.blocks[1].begin, 2 * kStride);
  EXPECT_EQ(snapshot.blocks[1].minUtc, 2);
  EXPECT_EQ(snapshot.blocks[1].maxUtc, 3);

  // Later blocks merge into the last one until it spans the new stride.
  const std::uint64_t end = SparseTimeIndex::kMaxBlocks * kStride;
  // The last merged block already spans two strides, so this append opens block 2048, the next one
  // fills it and the third opens block 2049.
  ASSERT_TRUE(index.append(key, blockOf(end, end + kStride, 9, 9)).accepted);
  ASSERT_TRUE(index.append(key, blockOf(end + kStride, end + 2 * kStride, 9, 9)).accepted);
  ASSERT_TRUE(index.append(key, blockOf(end + 2 * kStride, end + 3 * kStride, 9, 9)).accepted);
  snapshot = index.snapshot(key);
  ASSERT_EQ(snapshot.blocks.size(), 2050u);
  EXPECT_EQ(snapshot.blocks[2048].end - snapshot.blocks[2048].begin, 2 * kStride);
  EXPECT_EQ(snapshot.blocks[2049].end - snapshot.blocks[2049].begin, kStride);
}

TEST(SparseTimeIndex, SummaryTakesTheTailRecordAtTheCoveredEnd) {
  SparseTimeIndex index(100, 4096);
  index.lookup(kKey, kNoPosition);
  TimeTailRecord tail;
  tail.position = 3;
  tail.hasRecord = true;
  tail.time = {TimeKind::local, 500};
  tail.dataEnd = 60;
  // This record counts as well: the summary has one local and one UTC time and reaches to 60,
  // though the covered end stays at 3.
  tail.incomplete = RecordAt{40, {TimeKind::instant, 900}};
  ASSERT_TRUE(index.storeTail(kKey, tail));

  auto summary = index.summary(kKey);
  EXPECT_EQ(summary.coveredEnd, 3u);
  EXPECT_EQ(summary.end, 60u);
  EXPECT_EQ(summary.range.begin, 3u);
  EXPECT_EQ(summary.range.end, 60u);
  EXPECT_EQ(summary.range.countLocal, 1u);
  EXPECT_EQ(summary.range.minLocal, 500);
  EXPECT_EQ(summary.range.countUtc, 1u);

  // Once a block moves the covered end past it, the tail no longer counts.
  ASSERT_TRUE(index.append(kKey, blockOf(3, 200, 1, 2)).accepted);
  summary = index.summary(kKey);
  EXPECT_EQ(summary.end, 200u);
  EXPECT_EQ(summary.range.countLocal, 0u);
  TimeKey other = kKey;
  other.formatRevision = 9;
  EXPECT_FALSE(index.storeTail(other, tail));
}

TEST(SparseTimeIndex, KeyTellsEncodingsApart) {
  // The kind is shifted above the code page number, so 3 and 1252 share no bits and give 50332900.
  EXPECT_EQ(encodingSignatureOf({EncodingKind::CodePage, 1252, false}), (3u << 24) ^ 1252u);
  EXPECT_NE(encodingSignatureOf({EncodingKind::Utf8, 0, false}),
            encodingSignatureOf({EncodingKind::Utf16Le, 0, false}));
}

TEST(TimeWindowSet, MeetsBlocksWhoseRangeOfTheSameKindOverlapsAWindow) {
  // The instant windows are neither sorted nor disjoint: the first and third act as 100 to 250,
  // ends included, so a range ending at 100 meets them and one starting at 251 does not. The
  // second list holds the local windows, so a local range of 150 to 160 meets nothing.
  const TimeWindowSet windows({{100, 200}, {500, 600}, {150, 250}}, {{1000, 1100}});
  struct Case {
    TimeKind kind;
    std::int64_t lo, hi;
    bool meets;
  };
  const Case cases[] = {
      {TimeKind::instant, 0, 99, false},      {TimeKind::instant, 0, 100, true},
      {TimeKind::instant, 240, 260, true},    {TimeKind::instant, 251, 499, false},
      {TimeKind::instant, 300, 900, true},    {TimeKind::instant, 601, 700, false},
      {TimeKind::local, 150, 160, false},     {TimeKind::local, 1100, 1200, true},
      {TimeKind::timeOfDay, 150, 160, false},
  };
  for (const auto& c : cases) {
    TimeIndexBlock block;
    block.addTime({c.kind, c.lo});
    block.addTime({c.kind, c.hi});
    EXPECT_EQ(windows.meets(block), c.meets) << static_cast<int>(c.kind) << " " << c.lo << "-" << c.hi;
  }
}

}  // namespace
}  // namespace qv
