/*
 * Builds row layouts over generated lines of up to 64 MiB and checks that columns, byte offsets
 * and checkpoints agree, then that cached layouts are reused and that column and word lookups land
 * on whole characters. The tests share one path: a source feeds a BlockCache, a LineScanner reads
 * through it, and the layout, the layout cache and the lookups work on that scanner. Expected
 * values follow from a repeating pattern or from short literal text, so they can be worked out by
 * hand.
 */
#include "documents/layout/RowLayoutCache.h"

#include <gtest/gtest.h>

#include "core/text/find/CharClass.h"
#include "documents/layout/LineColumns.h"
#include "support/files/PeriodicLine.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::kPeriod;
using test::kPeriodBytes;
using test::kPeriodCodePoints;
using test::kPeriodColumns;
using test::MemorySource;
using test::PatternSource;
using test::periodicLine;

struct LayoutReader {
  explicit LayoutReader(ByteSource* source, std::uint64_t size, TextEncoding encoding = {},
                        std::uint64_t maxLine = 64ull << 20)
      : cache(source, 65'536, 16), scanner(cache, maxLine) {
    scanner.reset(encoding, size);
  }
  // Must stay declared before the scanner: members are built in this order and destroyed in
  // reverse, and the scanner is constructed on this cache.
  BlockCache cache;
  LineScanner scanner;
};

// Column at which the given period starts. This is exact only while the tab width divides the
// period's 8 columns, as the 4 used with it does, because then the tab fills the same columns in
// every period.
std::uint32_t columnsOf(std::uint64_t periods) {
  return static_cast<std::uint32_t>(periods * kPeriodColumns);
}

TEST(RowLayout, LaysOutHugeLinesInCheckpointsWithoutSplittingCharacters) {
  for (const std::uint64_t size : {10'000'000ull, 64ull << 20}) {
    const auto line = periodicLine(size);
    PatternSource& source = *line;
    // Rounds down to whole periods so that the totals below are exact: 64 MiB is 67,108,864 bytes,
    // which gives 6,710,886 periods of 10 bytes and a line of 67,108,860.
    const std::uint64_t lineBytes = size / kPeriodBytes * kPeriodBytes;
    LayoutReader reader(&source, lineBytes);
    RowLayoutScratch scratch;
    auto layout = RowLayout::build(reader.scanner, {0, lineBytes, lineBytes}, 4, {}, scratch);
    ASSERT_TRUE(layout) << size;
    const RowLayout& l = **layout;
    const std::uint64_t periods = lineBytes / kPeriodBytes;
    EXPECT_EQ(l.units, periods * kPeriodCodePoints);
    EXPECT_EQ(l.columns, columnsOf(periods));
    EXPECT_EQ(l.textEnd, lineBytes);
    EXPECT_LE(source.largestRead(), 65'536u);  // read block by block, never whole
    EXPECT_LE(scratch.bytes.capacity(), RowLayout::kPieceReadBytes);
    // At least one checkpoint per 1,024 characters on average, which bounds how far a lookup has
    // to walk from the nearest one.
    ASSERT_GT(l.checkpoints.size(), periods * kPeriodCodePoints / 1024);
    EXPECT_EQ(l.checkpoints.front(), RowCheckpoint{});
    for (const auto& checkpoint : l.checkpoints) {
      const char byte = kPeriod[checkpoint.byteOffset % kPeriodBytes];
      ASSERT_FALSE((byte & 0xC0) == 0x80) << checkpoint.byteOffset;  // never inside a character
      ASSERT_EQ(checkpoint.unitIndex, checkpoint.codePoints);
    }

    // A position deep inside: the "c" of some period far in.
    const std::uint64_t period = periods * 3 / 4;
    // For the 10,000,000 byte line the period is 750,000, so the position is 7,500,008 and its
    // column 6,000,006. Bytes and columns drift apart within a period, so a lookup that mixed them
    // up would fail here.
    const std::uint64_t position = period * 10 + 8;
    auto column = l.columnOfOffset(reader.scanner, position);
    ASSERT_TRUE(column);
    EXPECT_EQ(*column, columnsOf(period) + 6);
    // An offset past the line's end gives the end column instead of an error.
    EXPECT_EQ(*l.columnOfOffset(reader.scanner, lineBytes + 5), l.columns);

    RowSegment segment;
    ASSERT_TRUE(l.segmentAroundOffset(reader.scanner, position, segment));
    EXPECT_LT(segment.text.size(), 6'000u);
    EXPECT_LE(segment.byteStart, position);
    EXPECT_GT(segment.byteEnd, position);
    // One column more than there are units: the extra entry closes the last unit.
    EXPECT_EQ(segment.unitColumns.size(), segment.text.size() + 1);
  }
}

TEST(RowLayout, Utf16PairAtThePieceBoundaryStaysWhole) {
  // UTF-16LE "x" units, with a surrogate pair whose low half would begin at byte 65,536.
  std::string bytes;
  const auto put = [&](char16_t unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  };
  while (bytes.size() < 65'534) put(u'x');
  // The 32,767 units before it fill bytes 0 to 65,533, so the high half takes the last two bytes
  // of the first 65,536 and the low half starts right on the boundary.
  put(0xD83D);
  put(0xDE00);
  while (bytes.size() < 140'000) put(u'y');
  MemorySource source(bytes);
  const TextEncoding utf16{EncodingKind::Utf16Le, 0, false};
  LayoutReader reader(&source, bytes.size(), utf16);
  RowLayoutScratch scratch;
  auto layout = RowLayout::build(reader.scanner, {0, bytes.size(), bytes.size()}, 4, {}, scratch);
  ASSERT_TRUE(layout);
  // 140,000 bytes make 70,000 units but 69,999 characters, since the pair counts twice as units
  // and once as a character.
  EXPECT_EQ((*layout)->units, bytes.size() / 2);
  EXPECT_EQ((*layout)->codePoints(), bytes.size() / 2 - 1);  // the pair is one character
  for (const auto& checkpoint : (*layout)->checkpoints) EXPECT_NE(checkpoint.byteOffset, 65'536u);
}

TEST(RowLayout, DoubleByteLineIsOnePieceAndUnterminatedTailIsLeftOut) {
  std::string bytes;
  while (bytes.size() < 100'000) bytes += "\xC4\xE3\xBA\xC3 ";  // GBK "你好 "
  bytes += "\xC4";                                              // a lead byte without its second byte
  MemorySource source(bytes);
  LayoutReader reader(&source, bytes.size(), TextEncoding{EncodingKind::CodePage, 936, false});
  RowLayoutScratch scratch;
  auto layout = RowLayout::build(reader.scanner, {0, bytes.size(), bytes.size()}, 4, {}, scratch);
  ASSERT_TRUE(layout);
  EXPECT_EQ((*layout)->textEnd, bytes.size() - 1);
  // Each 5 byte group is two double-byte characters and a space, so 100,000 bytes give 60,000
  // units; the lone lead byte adds none.
  EXPECT_EQ((*layout)->units, (bytes.size() - 1) / 5 * 3);
  // Remainder 1 is the second byte of a group's first character, where no checkpoint may stand.
  for (const auto& checkpoint : (*layout)->checkpoints) EXPECT_NE(checkpoint.byteOffset % 5, 1u);
}

TEST(RowLayoutCache, ReusesMatchingLayoutsAndKeepsAtMost64) {
  std::string bytes;
  for (int line = 0; line < 70; ++line) bytes += std::string(100, 'a' + line % 26) + "\n";
  MemorySource source(bytes);
  LayoutReader reader(&source, bytes.size());
  RowLayoutCache cache;
  const LineExtent first{0, 100, 101};
  auto a = cache.get(reader.scanner, first, 4);
  auto b = cache.get(reader.scanner, first, 4);
  ASSERT_TRUE(a && b);
  // The same pointer, not just an equal layout: the second request built nothing.
  EXPECT_EQ(a->get(), b->get());
  EXPECT_EQ(cache.built(), 1u);
  auto other = cache.get(reader.scanner, first, 8);  // another tab width replaces it
  EXPECT_EQ(cache.built(), 2u);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ((*other)->columns, 100u);

  // 70 lines of 101 bytes each, more than the cache may hold, so older layouts have to make room.
  for (std::uint64_t line = 0; line < 70; ++line) {
    ASSERT_TRUE(cache.get(reader.scanner, {line * 101, line * 101 + 100, line * 101 + 101}, 4));
  }
  EXPECT_EQ(cache.size(), RowLayoutCache::kMaxLayouts);
  reader.scanner.setDataEnd(50);  // the data shrank: nothing computed from it holds
  const std::uint64_t before = cache.built();
  ASSERT_TRUE(cache.get(reader.scanner, {0, 50, 50}, 4));
  EXPECT_EQ(cache.size(), 1u);
  // The first line was cached for its old extent; after the data end moved it is built anew, and
  // the layouts of the other lines are gone with it.
  EXPECT_EQ(cache.built(), before + 1);
}

TEST(LineColumns, PositionAtColumnTakesTheNearerSideOfATab) {
  // "a", a tab, "b", an emoji, "z" with tab width 8: the tab spans columns 1-7, b is at 8, the emoji's
  // two units at 9 and 10.
  const std::string line = "a\tb\xF0\x9F\x98\x80z";
  MemorySource source(line + "\n");
  LayoutReader reader(&source, line.size() + 1);
  RowLayoutCache layouts;
  struct Case {
    std::uint32_t column;
    std::uint64_t position;
  };
  // Column 4 is 3 from the tab's start and 4 from b, so it gives the tab at byte 1; column 5 is 4
  // and 3 away and gives b at byte 2. Column 10, the emoji's second unit, goes back to its first
  // byte, and 40 is cut to the line's end.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {10, 3}, {11, 7}, {40, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(*positionAtColumn(reader.scanner, layouts, {0, line.size(), line.size() + 1}, c.column, 8),
              c.position)
        << c.column;
  }
}

TEST(LineColumns, PositionAtColumnOfALongLineUsesItsLayout) {
  const std::uint64_t lineBytes = 2'000'000;
  const auto source = periodicLine(lineBytes);
  LayoutReader reader(source.get(), lineBytes);
  RowLayoutCache layouts;
  const LineExtent line{0, lineBytes, lineBytes};
  const std::uint64_t period = 150'000;
  // Column 8p is the period's "a"; 8p + 3 lies inside the tab (2-3), as near its start as the "é" after
  // it; 8p + 5 is the "€" and 8p + 6 the "c".
  EXPECT_EQ(*positionAtColumn(reader.scanner, layouts, line, columnsOf(period), 4), period * 10);
  EXPECT_EQ(*positionAtColumn(reader.scanner, layouts, line, columnsOf(period) + 3, 4), period * 10 + 3);
  EXPECT_EQ(*positionAtColumn(reader.scanner, layouts, line, columnsOf(period) + 5, 4), period * 10 + 5);
  EXPECT_EQ(*positionAtColumn(reader.scanner, layouts, line, columnsOf(period) + 6, 4), period * 10 + 8);
  EXPECT_EQ(*positionAtColumn(reader.scanner, layouts, line, 0xFFFF'FFFF, 4), lineBytes);
  // Five lookups, the one far past the end included, share a single layout.
  EXPECT_EQ(layouts.built(), 1u);
}

TEST(LineColumns, WordAtSelectsARunOfWordCharactersOrOneCharacter) {
  const std::string text = "at x_1-2.3 \xC3\xA9t\xC3\xA9 (ok)\n\nend";
  MemorySource source(text);
  LayoutReader reader(&source, text.size());
  RowLayoutCache layouts;
  struct Case {
    std::uint64_t position;
    ByteRange word;
  };
  // Position 12 is the second byte of an "é" and still selects the whole word. Position 21 is a
  // line's end and takes the ")" before it, while 22 is an empty line with nothing to take, so the
  // range is empty.
  const Case cases[] = {
      {0, {0, 2}},    {1, {0, 2}},    {2, {2, 3}},    {5, {3, 10}},   {10, {10, 11}}, {12, {11, 16}},
      {17, {17, 18}}, {18, {18, 20}}, {21, {20, 21}}, {22, {22, 22}}, {23, {23, 26}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(*wordAt(reader.scanner, layouts, c.position, 4), c.word) << c.position;
  }
}

}  // namespace
}  // namespace qv
