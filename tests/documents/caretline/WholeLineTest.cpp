/*
 * Reads the line around a caret as one text, although the scanner hands it out in pieces, and
 * checks its bounds, decoding and offsets. Short fixtures cover joining, empty data and a cut
 * character, while generated documents of several MiB exceed the limits for text and for scanning.
 * Most reads go through readAt, which first finds the caret's piece and then reads the line from
 * there. The last test supplies bounds in advance.
 */
#include "documents/caretline/WholeLine.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/search/ScannerFixture.h"

namespace qv {
namespace {

using test::ScannerFixture;

// A line of `lineBytes` letters and "\n" after `before` bytes of short lines, read through a scanner that
// cuts lines at 64 KiB.
struct LongLineDocument {
  LongLineDocument(std::uint64_t before, std::uint64_t lineBytes, std::uint64_t after)
      : size(before + lineBytes + 1 + after),
        source(size,
               [before, lineBytes](std::uint64_t i) {
                 // The byte just before the long line is forced to be a line break, so the line
                 // starts exactly at `before` even when that is no multiple of ten.
                 if (i < before)
                   return static_cast<std::uint8_t>(i % 10 == 9 || i + 1 == before ? '\n' : 'b');
                 if (i == before + lineBytes) return std::uint8_t{'\n'};
                 if (i > before + lineBytes) return static_cast<std::uint8_t>(i % 10 == 9 ? '\n' : 'a');
                 // The letter follows from the absolute offset, so a test can work out which
                 // character belongs at a given position.
                 return static_cast<std::uint8_t>('c' + i % 7);
               }),
        cache(&source, 65536, 8),
        scanner(cache, 65536) {
    scanner.reset(test::kUtf8Text, size);
  }
  std::uint64_t size;
  test::PatternSource source;
  BlockCache cache;
  LineScanner scanner;
  std::vector<std::uint8_t> scratch;
};

// The reader needs the start of the caret's piece, not just the caret; a failure to find it is
// returned before the line is touched.
Status readAt(LineScanner& scanner, std::uint64_t caret, WholeLine& line, std::vector<std::uint8_t>& scratch,
              const WholeLineHint* hint = nullptr) {
  auto piece = scanner.lineStartOf(caret);
  if (!piece) return piece.error();
  return readWholeLineText(scanner, *piece, caret, WholeLineLimits{}, line, hint, scratch);
}

TEST(WholeLine, ShortLineIsDecodedWholeWithItsOffsets) {
  ScannerFixture f("x\ncaf\xC3\xA9 \xF0\x9F\x98\x80\r\nlast", 16, 16);
  WholeLine line;
  ASSERT_TRUE(readAt(f.scanner, 4, line, f.scratch));
  // The line runs from byte 2 to 12, which leaves out both the CR at 12 and the LF at 13.
  EXPECT_EQ(line.start, 2u);
  EXPECT_EQ(line.end, 12u);
  EXPECT_TRUE(line.startKnown && line.endKnown && line.terminated && line.textIsWholeLine);
  EXPECT_EQ(toUtf8(line.text), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  // One offset per UTF-16 unit, relative to the line start. The é takes two bytes, so the space
  // follows at 5, and both halves of the emoji's surrogate pair carry 6: seven units, yet six code
  // points.
  EXPECT_EQ(line.byteOffsets, (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 6, 6}));
  EXPECT_EQ(line.codePoints, 6u);

  ASSERT_TRUE(readAt(f.scanner, 15, line, f.scratch));
  EXPECT_EQ(line.text, u"last");
  EXPECT_FALSE(line.terminated);
}

TEST(WholeLine, PiecesAreJoinedIntoOneLine) {
  const std::string longLine(50, 'q');
  // With a limit of 16 the 50 letters span several pieces, and the caret at 40 lies in the middle
  // of the line, so joining has to go both ways.
  ScannerFixture f("a\n" + longLine + "\nb", 16, 16);
  WholeLine line;
  ASSERT_TRUE(readAt(f.scanner, 40, line, f.scratch));
  EXPECT_EQ(line.start, 2u);
  EXPECT_EQ(line.end, 52u);
  EXPECT_EQ(toUtf8(line.text), longLine);
  EXPECT_EQ(line.byteOffsets.back(), 49u);
}

TEST(WholeLine, EmptyDataIsTheEmptyLineAtTheDataStart) {
  ScannerFixture f("");
  WholeLine line;
  // Old content shows that a reused line object is cleared even when there is nothing to read.
  line.text = u"stale";
  ASSERT_TRUE(readWholeLineText(f.scanner, 0, 0, WholeLineLimits{}, line, nullptr, f.scratch));
  EXPECT_TRUE(line.startKnown && line.endKnown && line.textIsWholeLine && line.hasCodePoints);
  EXPECT_EQ(line.start, 0u);
  EXPECT_EQ(line.end, 0u);
  EXPECT_EQ(line.codePoints, 0u);
  EXPECT_TRUE(line.text.empty());
}

TEST(WholeLine, HalfWrittenCharacterAtTheEndIsNotDecoded) {
  ScannerFixture f("one\ntwo \xE2\x82");
  WholeLine line;
  ASSERT_TRUE(readAt(f.scanner, 6, line, f.scratch));
  EXPECT_EQ(line.text, u"two ");
  // The two bytes of the unfinished character still count towards the line's end, 8 + 2 = 10,
  // although the text stops before them.
  EXPECT_EQ(line.end, 10u);
  EXPECT_FALSE(line.terminated);
}

TEST(WholeLine, LineLongerThanTheTextLimitGivesAWindowAroundTheCaret) {
  constexpr std::uint64_t kBefore = 1 << 20;
  constexpr std::uint64_t kLine = 3 << 20;
  LongLineDocument doc(kBefore, kLine, (5 << 20) - kBefore - kLine - 1);
  const std::uint64_t caret = kBefore + 2'000'000;
  WholeLine line;
  ASSERT_TRUE(readAt(doc.scanner, caret, line, doc.scratch));
  EXPECT_TRUE(line.startKnown && line.endKnown && line.terminated);
  EXPECT_EQ(line.start, kBefore);
  EXPECT_EQ(line.end, kBefore + kLine);
  EXPECT_FALSE(line.textIsWholeLine);
  EXPECT_LE(line.textEnd - line.textStart, WholeLineLimits{}.maxWindowBytes);
  auto piece = doc.scanner.lineStartOf(caret);
  EXPECT_LE(line.textStart, *piece);
  EXPECT_GT(line.textEnd, caret);
  EXPECT_EQ(line.text.size(), line.textEnd - line.textStart);
  // All letters are ASCII, so one byte is one unit and the caret's distance from textStart is a
  // valid index into the text.
  EXPECT_EQ(line.text[caret - line.textStart], static_cast<char16_t>('c' + caret % 7));
}

TEST(WholeLine, StartBeyondTheScanLimitStaysUnknown) {
  constexpr std::uint64_t kLine = 20 << 20;
  LongLineDocument doc(100, kLine, 0);
  // The caret is 10 bytes before the end of a 20 MiB line: the end is within reach, the start is
  // not, and the window must then finish exactly at the line's end.
  const std::uint64_t caret = 100 + kLine - 10;
  WholeLine line;
  ASSERT_TRUE(readAt(doc.scanner, caret, line, doc.scratch));
  EXPECT_FALSE(line.startKnown);
  EXPECT_TRUE(line.endKnown);
  EXPECT_FALSE(line.textIsWholeLine);
  EXPECT_EQ(line.textEnd, 100 + kLine);
  EXPECT_LE(line.textEnd - line.textStart, WholeLineLimits{}.maxWindowBytes);
  EXPECT_FALSE(line.text.empty());
}

TEST(WholeLine, HintSkipsTheWalks) {
  ScannerFixture f("a\n" + std::string(50, 'q') + "\nb", 16, 16);
  // A hint names bounds the walks would not find: taken as they are.
  const WholeLineHint hint{16, 30, true};
  WholeLine line;
  ASSERT_TRUE(readAt(f.scanner, 20, line, f.scratch, &hint));
  EXPECT_EQ(line.start, 16u);
  EXPECT_EQ(line.end, 30u);
  // The 14 letters are 30 - 16, cut out of the real line of 50, which shows that the hint was used
  // instead of the line breaks.
  EXPECT_EQ(line.text, std::u16string(14, u'q'));
  // A caret past the hint's end walks again.
  ASSERT_TRUE(readAt(f.scanner, 40, line, f.scratch, &hint));
  EXPECT_EQ(line.start, 2u);
  EXPECT_EQ(line.end, 52u);
}

}  // namespace
}  // namespace qv
