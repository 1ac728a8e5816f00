#include "sources/lines/LineScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/text/utf/Utf.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;
using test::PatternSource;

constexpr TextEncoding kUtf8{EncodingKind::Utf8, 0, false};

// A scanner over a string, with the pieces it borrows kept alive beside it.
struct Fixture {
  explicit Fixture(std::string bytes, TextEncoding encoding = kUtf8, std::uint64_t maxLine = 1024,
                   std::uint64_t blockSize = 64)
      : source(std::move(bytes)), cache(&source, blockSize, 4), scanner(cache, maxLine) {
    scanner.reset(encoding, source.size());
  }
  MemorySource source;
  BlockCache cache;
  LineScanner scanner;
};

std::vector<LineExtent> forwardLines(LineScanner& scanner) {
  std::vector<LineExtent> lines;
  for (std::uint64_t at = scanner.dataStart(); at < scanner.dataEnd();) {
    auto line = scanner.lineAt(at);
    EXPECT_TRUE(line) << "at " << at;
    if (!line) break;
    lines.push_back(*line);
    at = line->nextStart;
  }
  return lines;
}

// The same walk with the lines a block decides alone taken `perLook` at a time, lineAt giving the
// others; the view of each look holds the bytes of its lines.
std::vector<LineExtent> lookedLines(Fixture& f, std::size_t perLook) {
  std::vector<LineExtent> lines;
  std::vector<LineExtent> looked;
  const std::string data = f.source.bytes();
  for (std::uint64_t at = f.scanner.dataStart(); at < f.scanner.dataEnd();) {
    auto view = f.scanner.linesWithinBlock(at, f.scanner.dataEnd(), perLook, looked);
    EXPECT_TRUE(view) << "at " << at;
    if (!view) break;
    EXPECT_LE(looked.size(), perLook);
    for (const LineExtent& line : looked) {
      EXPECT_EQ(line.start, at);
      EXPECT_LE(line.nextStart - looked.front().start, view->size());
      if (line.nextStart - looked.front().start > view->size()) return lines;
      EXPECT_TRUE(std::equal(view->begin() + (line.start - looked.front().start),
                             view->begin() + (line.nextStart - looked.front().start),
                             data.begin() + line.start));
      lines.push_back(line);
      at = line.nextStart;
    }
    if (!looked.empty()) continue;
    auto line = f.scanner.lineAt(at);
    EXPECT_TRUE(line) << "at " << at;
    if (!line) break;
    lines.push_back(*line);
    at = line->nextStart;
  }
  return lines;
}

TEST(LineScanner, SplitsAtLfCrAndCrLf) {
  Fixture f("a\r\nb\rc\nd");
  const std::vector<LineExtent> expected = {{0, 1, 3}, {3, 4, 5}, {5, 6, 7}, {7, 8, 8}};
  EXPECT_EQ(forwardLines(f.scanner), expected);
  // The LF of a CR LF pair belongs to the line the pair ends.
  EXPECT_EQ(f.scanner.lineStartOf(2).value(), 0u);
  EXPECT_EQ(f.scanner.lineStartOf(4).value(), 3u);
  EXPECT_EQ(f.scanner.lineStartOf(99).value(), 7u);
  EXPECT_EQ(f.scanner.prevLineStart(7).value(), 5u);
  EXPECT_EQ(f.scanner.prevLineStart(3).value(), 0u);
  EXPECT_FALSE(f.scanner.continuesLine(3).value());
  EXPECT_TRUE(f.scanner.continuesLine(1).value());

  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(f.scanner.readBytes(3, 100, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "b\rc\nd");
  ASSERT_TRUE(f.scanner.readBytes(8, 100, bytes));
  EXPECT_TRUE(bytes.empty());
}

// Every line of short lines against a plain split, for block sizes that put line ends, CR LF pairs and
// line starts on both sides of block boundaries, and for every snapshot end (a CR at the end has no LF
// yet, whatever follows it in the file).
TEST(LineScanner, LinesAgreeWithAPlainSplitAcrossBlockBoundaries) {
  const std::string text =
      "ab\r\ncd\re\n\r\n\nlonger line here\r\r\nx\ny\r\n\r" + std::string(37, 'z') + "\n";
  const TextEncoding utf16le{EncodingKind::Utf16Le, 0, false};
  for (const TextEncoding& encoding : {kUtf8, utf16le}) {
    const std::uint64_t unit = encoding.kind == EncodingKind::Utf8 ? 1 : 2;
    std::string bytes;
    for (char c : text) {
      bytes += c;
      if (unit == 2) bytes += '\0';
    }
    for (std::uint64_t blockSize = 16; blockSize <= 40; blockSize += 2) {
      for (std::uint64_t end = unit; end <= bytes.size(); end += unit) {
        std::vector<LineExtent> expected;
        for (std::uint64_t start = 0; start < end;) {
          std::uint64_t at = start;
          while (at < end && bytes[at] != '\n' && bytes[at] != '\r') at += unit;
          std::uint64_t next = std::min(at + unit, end);
          if (at < end && bytes[at] == '\r' && next < end && bytes[next] == '\n') next += unit;
          expected.push_back({start, at, next});
          start = next;
        }
        // The bytes after the snapshot's end are there, as in a file that grew since.
        Fixture f(bytes, encoding, 1024, blockSize);
        f.scanner.setDataEnd(end);
        ASSERT_EQ(forwardLines(f.scanner), expected)
            << "block " << blockSize << " end " << end << " unit " << unit;
        for (const std::size_t perLook : {std::size_t{1}, std::size_t{3}, std::size_t{256}}) {
          Fixture looking(bytes, encoding, 1024, blockSize);
          looking.scanner.setDataEnd(end);
          ASSERT_EQ(lookedLines(looking, perLook), expected)
              << "block " << blockSize << " end " << end << " unit " << unit << " per look " << perLook;
        }
      }
    }
  }
}

TEST(LineScanner, CutsLinesLongerThanTheMaximumAtFixedPositions) {
  const std::string exact = std::string(16, 'x') + "\n";
  Fixture fits(exact + "y", kUtf8, 16);
  EXPECT_EQ(fits.scanner.lineAt(0).value(), (LineExtent{0, 16, 17}));

  // The line starts at 3, so its first segment ends at the multiple 16, not at 3 + 16.
  Fixture cut("ab\n" + std::string(17, 'x') + "\n", kUtf8, 16);
  const std::vector<LineExtent> expected = {{0, 2, 3}, {3, 16, 16}, {16, 20, 21}};
  EXPECT_EQ(forwardLines(cut.scanner), expected);
  Fixture looking("ab\n" + std::string(17, 'x') + "\n", kUtf8, 16);
  EXPECT_EQ(lookedLines(looking, 256), expected);
  EXPECT_EQ(cut.scanner.lineStartOf(15).value(), 3u);
  EXPECT_EQ(cut.scanner.lineStartOf(16).value(), 16u);
  EXPECT_EQ(cut.scanner.prevLineStart(16).value(), 3u);
}

// Segments start at multiples of the maximum line length, past a character cut there: a four-byte
// character at 14 moves the start at 16 to 18; in UTF-16 a low surrogate at 16 moves it to 18.
TEST(LineScanner, ABlockStartIsTheNextMultipleMovedToACharacter) {
  Fixture utf8(std::string(14, 'x') + "\xF0\x9F\x98\x80" + std::string(20, 'y'), kUtf8, 16);
  struct Case {
    std::uint64_t position, start;
  };
  for (const Case& c : {Case{0, 18}, Case{15, 18}, Case{16, 18}, Case{17, 18}, Case{18, 32}, Case{31, 32},
                        Case{32, 38}, Case{40, 38}}) {
    EXPECT_EQ(utf8.scanner.nextBlockStart(c.position).value(), c.start) << c.position;
  }
  std::string units;
  for (int i = 0; i < 7; ++i) units += std::string("a\0", 2);
  units += std::string("\x3D\xD8\x00\xDE", 4);  // the pair at 14: its low half at 16
  units += std::string(12, 'b');
  Fixture utf16(units, {EncodingKind::Utf16Le, 0, false}, 16);
  EXPECT_EQ(utf16.scanner.nextBlockStart(3).value(), 18u);
  EXPECT_EQ(utf16.scanner.nextBlockStart(18).value(), 30u);  // the data end
}

TEST(LineScanner, ByteOrderMarkMovesTheDataStart) {
  Fixture f("\xEF\xBB\xBFone\ntwo", {EncodingKind::Utf8, 0, true});
  EXPECT_EQ(f.scanner.dataStart(), 3u);
  auto outside = f.scanner.lineAt(0);
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(outside.error().context, "LineScanner::lineAt: start outside data");
  EXPECT_EQ(f.scanner.lineAt(3).value(), (LineExtent{3, 6, 7}));
  EXPECT_EQ(f.scanner.lineStartOf(0).value(), 3u);

  auto noPrevious = f.scanner.prevLineStart(3);
  ASSERT_FALSE(noPrevious);
  EXPECT_STREQ(noPrevious.error().context, "LineScanner::prevLineStart: no previous line");

  f.scanner.setDataEnd(2);
  auto empty = f.scanner.lineStartOf(0);
  ASSERT_FALSE(empty);
  EXPECT_STREQ(empty.error().context, "LineScanner: no data");
}

// Random text of at least `length` units: every kind of line end and empty lines, or with `longLines`
// runs of characters of one to four bytes long enough to be cut.
std::u16string randomLinesText(std::mt19937& random, std::size_t length, bool longLines) {
  const std::u16string pieces[] = {u"a", u"xyz", u"\u00E9", u"\u20AC", u"\U0001F600", u"\r", u"\n", u"\r\n"};
  std::u16string text;
  while (text.size() < length) {
    const std::size_t pick = random() % (longLines ? 5 : 8);
    const std::size_t repeat = pick < 5 && longLines ? 1 + random() % 30 : 1;
    for (std::size_t k = 0; k < repeat; ++k) text += pieces[pick];
  }
  return text;
}

struct EncodedVariant {
  TextEncoding encoding;
  std::string bom;
};
const EncodedVariant kEncodedVariants[] = {
    {kUtf8, ""},
    {{EncodingKind::Utf8, 0, true}, "\xEF\xBB\xBF"},
    {{EncodingKind::Utf16Le, 0, true}, "\xFF\xFE"},
    {{EncodingKind::Utf16Be, 0, false}, ""},
    {{EncodingKind::CodePage, 1252, false}, ""},
};

// The text's bytes in the variant's encoding, after its byte-order mark.
std::string encodedText(std::u16string_view text, const EncodedVariant& v) {
  std::string bytes = v.bom;
  if (v.encoding.kind == EncodingKind::Utf8) bytes += toUtf8(text);
  for (char16_t u : text) {
    if (v.encoding.kind == EncodingKind::Utf16Le)
      bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    if (v.encoding.kind == EncodingKind::Utf16Be)
      bytes += {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    if (v.encoding.kind == EncodingKind::CodePage) bytes += static_cast<char>(u < 0x80 ? u : 0xE9);
  }
  return bytes;
}

// Random text with every kind of line end, empty lines, lines around the maximum length and characters
// of several units; for every encoding. The forward walk is the reference: lineStartOf of every
// position, and prevLineStart of every line's end, must agree with it.
TEST(LineScanner, BackwardSearchesAgreeWithTheForwardWalk) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    const std::size_t length = 20 + random() % 200;
    const std::u16string text = randomLinesText(random, length, round % 3 == 0);
    for (const EncodedVariant& v : kEncodedVariants) {
      const std::string bytes = encodedText(text, v);
      const std::uint64_t maxLine = 16 + 2 * (random() % 12);
      Fixture f(bytes, v.encoding, maxLine, 16 + 2 * (random() % 20));
      const std::vector<LineExtent> lines = forwardLines(f.scanner);
      const std::string where = "round " + std::to_string(round) + " " +
                                toUtf8(encodingDisplayName(v.encoding)) + " max " + std::to_string(maxLine);

      for (const LineExtent& line : lines) {
        ASSERT_LE(line.contentEnd - line.start, maxLine + 3) << where;
        if (line.contentEnd == line.nextStart && line.nextStart < f.scanner.dataEnd()) {
          // A cut, not a line end: never inside a character.
          const char16_t unit = f.scanner.unitAt(line.nextStart).value();
          if (v.encoding.kind == EncodingKind::Utf8) {
            ASSERT_NE(unit & 0xC0, 0x80) << where;
          }
          if (f.scanner.unitSize() == 2) {
            ASSERT_FALSE(unit >= 0xDC00 && unit <= 0xDFFF) << where;
          }
        }
      }
      Fixture fresh(bytes, v.encoding, maxLine, 16 + 2 * (random() % 20));
      std::size_t index = 0;
      for (std::uint64_t p = f.scanner.dataStart(); p < f.scanner.dataEnd(); p += f.scanner.unitSize()) {
        while (p >= lines[index].nextStart) ++index;
        ASSERT_EQ(fresh.scanner.lineStartOf(p).value(), lines[index].start) << where << " position " << p;
      }
      for (const LineExtent& line : lines) {
        ASSERT_EQ(fresh.scanner.prevLineStart(line.nextStart).value(), line.start) << where;
      }
    }
  }
}

// A line framed from a caller's bytes is the line the forward walk gives, or none; with every byte held
// it is given wherever the line ends within the maximum and was not cut from the one before.
TEST(LineScanner, AHeldLineIsTheWalksLineOrNone) {
  std::mt19937 random(23);
  for (int round = 0; round < 24; ++round) {
    const std::size_t length = 20 + random() % 120;
    const std::u16string text = randomLinesText(random, length, round % 3 == 0);
    for (const EncodedVariant& v : kEncodedVariants) {
      const TextEncoding& encoding = v.encoding;
      const std::string bytes = encodedText(text, v);
      const std::uint64_t maxLine = 16 + 2 * (random() % 8);
      Fixture walk(bytes, encoding, maxLine);
      const std::vector<LineExtent> lines = forwardLines(walk.scanner);
      Fixture f(bytes, encoding, maxLine);
      const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());
      const std::uint64_t end = f.scanner.dataEnd();
      // The whole data, then windows of it that begin and end anywhere, inside a unit too.
      std::vector<std::pair<std::uint64_t, std::uint64_t>> windows = {{0, bytes.size()}};
      for (int w = 0; w < 40; ++w) {
        const std::uint64_t from = random() % bytes.size();
        windows.push_back({from, from + random() % (bytes.size() - from + 1)});
      }
      const std::string where = "round " + std::to_string(round) + " " +
                                toUtf8(encodingDisplayName(encoding)) + " max " + std::to_string(maxLine);
      for (const auto& [from, to] : windows) {
        std::size_t index = 0;
        for (std::uint64_t p = f.scanner.dataStart(); p < end; ++p) {
          while (p >= lines[index].nextStart) ++index;
          const LineExtent& line = lines[index];
          const std::optional<LineExtent> held =
              f.scanner.heldLineHolding(p, all.subspan(from, to - from), from);
          const std::string at = where + " window " + std::to_string(from) + "-" + std::to_string(to) +
                                 " position " + std::to_string(p);
          if (held) {
            ASSERT_EQ(*held, line) << at;
            ASSERT_LT(p, line.contentEnd) << at;  // never on a line end
          }
          const bool afterBreak = index == 0 || lines[index - 1].nextStart > lines[index - 1].contentEnd;
          const bool whole = afterBreak && (line.nextStart > line.contentEnd || line.nextStart == end);
          if (from == 0 && to == bytes.size() && whole && p < line.contentEnd) {
            ASSERT_TRUE(held) << at;
          }
        }
      }
    }
  }
}

TEST(LineScanner, RemembersLongLinesUntilTheirEndCanChange) {
  Fixture f(std::string(20000, 'x'), kUtf8, 1 << 20, 4096);
  EXPECT_EQ(f.scanner.lineAt(0).value(), (LineExtent{0, 20000, 20000}));
  const std::uint64_t reads = f.source.reads();
  EXPECT_EQ(f.scanner.lineAt(0).value(), (LineExtent{0, 20000, 20000}));
  EXPECT_EQ(f.scanner.lineStartOf(19999).value(), 0u);
  EXPECT_EQ(f.source.reads(), reads);  // answered from the remembered line

  // The file grows: the unterminated last line is looked at again.
  f.source.append("yy\nz");
  f.scanner.setDataEnd(f.source.size());
  EXPECT_EQ(f.scanner.lineAt(0).value(), (LineExtent{0, 20002, 20003}));
  EXPECT_EQ(f.scanner.prevLineStart(20003).value(), 0u);

  // Growing keeps what was computed; shrinking tells the caches above through the counter.
  const std::uint64_t shrinks = f.scanner.shrinkCount();
  f.scanner.setDataEnd(f.source.size());
  EXPECT_EQ(f.scanner.shrinkCount(), shrinks);
  f.scanner.setDataEnd(100);
  EXPECT_NE(f.scanner.shrinkCount(), shrinks);
  EXPECT_EQ(f.scanner.lineAt(0).value(), (LineExtent{0, 100, 100}));
}

// The short last segment of a cut line is found by a search back over the whole maximum length: a
// view that moves back over it at every frame must not search again.
TEST(LineScanner, RemembersTheShortLastSegmentOfACutLine) {
  Fixture f(std::string(3000, 'x') + "\nz\n");
  EXPECT_EQ(f.scanner.prevLineStart(3001).value(), 2048u);
  const std::uint64_t reads = f.source.reads();
  EXPECT_EQ(f.scanner.prevLineStart(3001).value(), 2048u);
  EXPECT_EQ(f.scanner.lineStartOf(2500).value(), 2048u);
  EXPECT_EQ(f.scanner.lineAt(2048).value(), (LineExtent{2048, 3000, 3001}));
  EXPECT_EQ(f.source.reads(), reads);
  // The first segment starts after a line end: it is not a later one, and is found again.
  EXPECT_EQ(f.scanner.prevLineStart(1024).value(), 0u);
}

TEST(LineScanner, TruncatedFileGivesFileChangedInsteadOfStaleBytes) {
  Fixture f(std::string(100, 'x') + "\n", kUtf8, 1024, 16);
  f.source.truncate(50);
  auto line = f.scanner.lineAt(60);
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error().kind, ErrorKind::FileChanged);
  EXPECT_STREQ(line.error().context, "BlockReader: short read (file shrank)");
}

// 100 MiB without a line end, made up on the fly: walked in segments, each read through 256 KiB blocks.
TEST(LineScanner, HugeLineIsCutIntoSegmentsWithoutBeingLoaded) {
  constexpr std::uint64_t kSize = 100ull << 20;
  constexpr std::uint64_t kMaxLine = 1 << 20;
  constexpr std::uint64_t kBlock = 256 << 10;
  PatternSource source(kSize, [](std::uint64_t i) { return static_cast<std::uint8_t>('a' + i % 26); });
  BlockCache cache(&source, kBlock, 8);
  LineScanner scanner(cache, kMaxLine);
  scanner.reset(kUtf8, kSize);

  std::uint64_t segments = 0;
  for (std::uint64_t at = 0; at < kSize; ++segments) {
    const LineExtent line = scanner.lineAt(at).value();
    ASSERT_EQ(line.start % kMaxLine, 0u);
    ASSERT_EQ(line.nextStart - line.start, kMaxLine);
    at = line.nextStart;
  }
  EXPECT_EQ(segments, kSize / kMaxLine);
  EXPECT_LE(source.largestRead(), kBlock);

  std::mt19937_64 random(3);
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t p = random() % kSize;
    const std::uint64_t before = cache.statistics().bytesRead;
    EXPECT_EQ(scanner.lineStartOf(p).value(), p / kMaxLine * kMaxLine);
    EXPECT_LE(cache.statistics().bytesRead - before, 2 * kMaxLine + 2 * kBlock);
  }
}

TEST(LineScanner, LastLineStartAndCharacterBoundaries) {
  Fixture utf8("ab\ncaf\xC3\xA9 \xF0\x9F\x98\x80\n");
  EXPECT_EQ(utf8.scanner.lastLineStart().value(), 3u);
  struct Case {
    std::uint64_t position, boundary;
  };
  // A two-byte character at 6, a four-byte one at 9: positions inside a character move to its end.
  for (const Case& c : {Case{0, 0}, Case{6, 6}, Case{7, 8}, Case{8, 8}, Case{10, 13}, Case{12, 13},
                        Case{13, 13}, Case{99, 14}}) {
    EXPECT_EQ(utf8.scanner.nextCharBoundary(c.position).value(), c.boundary) << c.position;
  }

  // "a", then a surrogate pair, in UTF-16 LE: the low half at 4 moves on to 6.
  Fixture utf16(std::string("a\0\x3D\xD8\x00\xDE", 6), {EncodingKind::Utf16Le, 0, false});
  EXPECT_EQ(utf16.scanner.nextCharBoundary(2).value(), 2u);
  EXPECT_EQ(utf16.scanner.nextCharBoundary(4).value(), 6u);

  Fixture unterminated("one\ntwo");
  EXPECT_EQ(unterminated.scanner.lastLineStart().value(), 4u);
  Fixture empty("");
  auto none = empty.scanner.lastLineStart();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(none.error().context, "LineScanner: no data");
}

// The character at a position, as the finders step over line ends: a CR LF is one break, also where its
// halves lie in two blocks; a lone CR, an LF and other characters are themselves.
TEST(LineScanner, BreakAtGivesTheCharacterWithACrLfAsOneBreak) {
  // Blocks of 16: the CR at 15 and its LF at 16 lie in two blocks.
  std::string data = "a\r\nb\rc\nd\xC3\xA9";
  data += std::string(15 - data.size(), 'x') + "\r\nend\r";
  Fixture f(data, kUtf8, 1024, 16);
  struct Case {
    std::uint64_t position, end;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 3}, Case{2, 3}, Case{4, 5}, Case{6, 7}, Case{8, 10}, Case{15, 17},
                        Case{20, 21}}) {
    const CharacterRange range = f.scanner.breakAt(c.position).value();
    EXPECT_EQ(range, (CharacterRange{&f.source, c.position, c.end})) << c.position;
  }
  auto outside = f.scanner.breakAt(data.size());
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(outside.error().context, "LineScanner::breakAt: position outside data");

  // UTF-16: a CR LF is two units, a surrogate pair one character.
  Fixture utf16(std::string("\r\0\n\0\x3D\xD8\x00\xDE", 8), {EncodingKind::Utf16Le, 0, false});
  EXPECT_EQ(utf16.scanner.breakAt(0).value().end, 4u);
  EXPECT_EQ(utf16.scanner.breakAt(4).value().end, 8u);

  // The block of the LF cannot be read: the scanner's error, not a lone CR.
  Fixture failing(data, kUtf8, 1024, 16);
  failing.source.failReadsFrom(16);
  auto unread = failing.scanner.breakAt(15);
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().kind, ErrorKind::IoError);

  // A caller's own bytes decide a break they hold whole, without a read; a CR at their end reads on.
  const auto bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  Fixture holding(data, kUtf8, 1024, 16);
  const std::uint64_t reads = holding.source.reads();
  for (const Case& c : {Case{1, 3}, Case{2, 3}, Case{4, 5}, Case{6, 7}, Case{15, 17}}) {
    EXPECT_EQ(holding.scanner.breakAt(c.position, {bytes + 1, 17}, 1).value().end, c.end) << c.position;
  }
  EXPECT_EQ(holding.source.reads(), reads);
  EXPECT_EQ(holding.scanner.breakAt(15, {bytes + 10, 6}, 10).value().end, 17u);
  EXPECT_GT(holding.source.reads(), reads);
}

TEST(LineScanner, ExcerptsAreCutAroundThePosition) {
  std::u16string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char16_t>(u'a' + i % 26);
  const std::u16string middle = lineExcerpt(line, 100, false);
  EXPECT_EQ(middle.size(), 160u);
  EXPECT_EQ(middle.front(), u'\u2026');
  EXPECT_EQ(middle.back(), u'\u2026');
  EXPECT_EQ(middle.substr(1, 3), line.substr(76, 3));
  // One unit past what fits after a leading ellipsis is still cut with an ellipsis, not dropped unsaid.
  const std::u16string oneOver = lineExcerpt(line.substr(0, 76 + 159 + 1), 100, false);
  EXPECT_EQ(oneOver.size(), 160u);
  EXPECT_EQ(oneOver.back(), u'\u2026');
  EXPECT_EQ(oneOver.substr(1, 158), line.substr(76, 158));

  // A match 25 units in would cut only the first unit, which the ellipsis would then hide: the excerpt
  // keeps the line's start instead; one unit further the cut drops two and marks them.
  const std::u16string logLine = u"2024-03-11T08:00:01.015Z ERROR " + line;
  const std::u16string fromStart = lineExcerpt(logLine, 25, false);
  EXPECT_EQ(fromStart.substr(0, 30), logLine.substr(0, 30));
  EXPECT_EQ(fromStart.back(), u'\u2026');
  EXPECT_EQ(lineExcerpt(logLine, 26, false).substr(0, 3), u"\u202624");

  EXPECT_EQ(lineExcerpt(u"a\tb\u0001c\u007F", 3, true), u"a b|c ");
  EXPECT_EQ(lineExcerpt(u"a\u0001c", 0, false), u"a c");
  // A pair cut at the end of the line leaves no lone high surrogate.
  EXPECT_EQ(lineExcerpt(u"ab\xD83D", 0, false), u"ab");
  // Pairs across either cut of a long line are dropped whole, never halved.
  const std::u16string emoji = u"\U0001F600";
  for (std::size_t shift = 0; shift < 2; ++shift) {
    std::u16string pairs(shift, u'x');
    while (pairs.size() < 400) pairs += emoji;
    const std::u16string excerpt = lineExcerpt(pairs, 200, false);
    ASSERT_GE(excerpt.size(), 3u);
    EXPECT_EQ(excerpt.front(), u'\u2026');
    EXPECT_EQ(excerpt.back(), u'\u2026');
    const std::u16string_view inner(excerpt.data() + 1, excerpt.size() - 2);
    EXPECT_TRUE(inner.size() % 2 == 0 && inner.starts_with(emoji) && inner.ends_with(emoji)) << shift;
  }
}

}  // namespace
}  // namespace qv
