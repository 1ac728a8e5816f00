/*
 * Checks the way from raw bytes to shown text: guessEncoding or detectEncoding settles the
 * encoding from a sample of a file's head and tail, decodeLineBytes turns bytes into UTF-16 with a
 * byte offset for each unit, and displayText expands tabs in such text. Many cases cut a sample in
 * the middle of a line, a character or a UTF-16 unit. Random input comes from fixed seeds, so that
 * a failing round can be repeated.
 */
#include "sources/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/utf/Utf.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::asBytes;

constexpr TextEncoding kUtf8Encoding{EncodingKind::Utf8, 0, false};
constexpr TextEncoding kLeEncoding{EncodingKind::Utf16Le, 0, false};
constexpr TextEncoding kBeEncoding{EncodingKind::Utf16Be, 0, false};
constexpr TextEncoding kCp1252{EncodingKind::CodePage, 1252, false};
constexpr TextEncoding kCp932{EncodingKind::CodePage, 932, false};
constexpr TextEncoding kCp936{EncodingKind::CodePage, 936, false};

// Splits each unit by value, so the result does not depend on the byte order of the machine that
// runs the tests: the letter a gives 61 00 in little-endian order and 00 61 in big-endian order.
std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (char16_t u : text) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

std::string describe(const TextEncoding& e) {
  return toUtf8(encodingDisplayName(e));
}

TEST(TextEncoding, GuessFollowsBomThenByteOrderThenUtf8Validity) {
  // The text has 21 units, or 42 bytes, and is cut to 40. Its first 30 bytes show the same pattern
  // of zeros but must pass as UTF-8, so the vote needs a minimum length between the two.
  const std::string ascii40 = utf16Bytes(u"twenty units of ascii", false).substr(0, 40);
  const std::string ascii30 = ascii40.substr(0, 30);
  struct Case {
    const char* what;
    std::string head;
    std::string tail;
    TextEncoding expected;
  };
  // The fallback page 1252 is due only when the bytes cannot be UTF-8. Continuation bytes at the
  // start of the tail and an unfinished sequence at the end of a sample are marks of the cut and
  // do not count against UTF-8; E9 followed by a space, or a C0, does.
  const Case cases[] = {
      {"UTF-16 LE BOM whatever follows", "\xFF\xFE\xE9\xE9\xE9", "", {EncodingKind::Utf16Le, 0, true}},
      {"UTF-16 BE BOM", "\xFE\xFF\x00h", "", {EncodingKind::Utf16Be, 0, true}},
      {"UTF-8 BOM", "\xEF\xBB\xBFhello", "", {EncodingKind::Utf8, 0, true}},
      {"40 bytes of UTF-16 LE", ascii40, "", kLeEncoding},
      {"40 bytes of UTF-16 BE", utf16Bytes(u"twenty units of ascii", true).substr(0, 40), "", kBeEncoding},
      {"UTF-16 found in the tail", "short", ascii40, kLeEncoding},
      {"30 bytes are too few for the heuristic", ascii30, "", kUtf8Encoding},
      {"tail starting inside a character", "caf\xC3\xA9 ok\n", "\x82\xAC euro\n", kUtf8Encoding},
      {"Latin-1 byte between letters", "caf\xE9 au lait", "", kCp1252},
      {"invalid tail", "plain", "a\xC0\xAFz", kCp1252},
      {"sequence cut at the sample's end", "euro \xE2\x82", "", kUtf8Encoding},
      {"empty sample", "", "", kUtf8Encoding},
      // Runs of ASCII longer than one vector step before the byte that decides.
      {"Latin-1 byte after a long ASCII run", std::string(37, 'a') + "caf\xE9 au lait", "", kCp1252},
      {"UTF-8 after a long ASCII run", std::string(37, 'a') + "caf\xC3\xA9" + std::string(20, 'b'), "",
       kUtf8Encoding},
  };
  for (const Case& c : cases) {
    const TextEncoding got = guessEncoding(asBytes(c.head), asBytes(c.tail), 1252);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << describe(got);
  }
}

// The vote counts zero bytes by their place, in vector blocks of several widths and rounds of up to 255
// of them before a scalar tail: with 5,001 pairs of ASCII, UTF-16 takes more than three in ten zeros in
// one place (1,501) and fewer than one in twenty in the other. Zeros spread over the whole sample, its
// last pair included, must each count once, and a sample one zero short is not UTF-16.
TEST(TextEncoding, TheByteOrderVoteCountsEveryZeroOfALongSample) {
  constexpr std::size_t kPairs = 5'001;
  const auto sample = [](std::size_t zeros, std::size_t strayZeros, bool bigEndian) {
    std::string bytes(2 * kPairs, 'a');
    for (std::size_t k = 0; k < zeros; ++k) {
      // With 1,501 zeros the step is 5,001 / 1,501 = 3, so they fall on pairs 5,000, 4,997 and so
      // on down to 500; with 4,000 the step is 1 and the last is pair 1,001.
      const std::size_t pair = kPairs - 1 - k * (kPairs / zeros);  // the last pair first
      bytes[2 * pair + (bigEndian ? 0 : 1)] = '\0';
    }
    // These go to the other byte of pairs 1, 4, 7 and so on, so they never overwrite a zero set
    // above.
    for (std::size_t k = 0; k < strayZeros; ++k) bytes[2 * (3 * k + 1) + (bigEndian ? 1 : 0)] = '\0';
    return bytes;
  };
  struct Case {
    std::size_t zeros;
    std::size_t strayZeros;
    bool bigEndian;
    TextEncoding expected;
  };
  // Three tenths of 5,001 is 1,500.3 and one twentieth is 250.05, so the guess has to change
  // between 1,500 and 1,501 zeros in one place and between 250 and 251 in the other.
  const Case cases[] = {
      {1'501, 0, false, kLeEncoding},    {1'500, 0, false, kUtf8Encoding}, {1'501, 0, true, kBeEncoding},
      {1'500, 0, true, kUtf8Encoding},   {1'501, 250, false, kLeEncoding}, {1'501, 251, false, kUtf8Encoding},
      {1'501, 251, true, kUtf8Encoding}, {4'000, 250, true, kBeEncoding},
  };
  for (const Case& c : cases) {
    const std::string head = sample(c.zeros, c.strayZeros, c.bigEndian);
    EXPECT_EQ(guessEncoding(asBytes(head), {}, 1252), c.expected)
        << c.zeros << " zeros, " << c.strayZeros << " in the other place"
        << (c.bigEndian ? ", big-endian" : "");
  }
}

// A sample of ASCII alone is read in blocks of several widths and a byte-by-byte rest: a byte UTF-8 never has
// at any place of the head or the tail still makes the guess a code page.
TEST(TextEncoding, OneByteBeyondAsciiAnywhereInALongSampleDecides) {
  const std::string ascii(200, 'a');
  EXPECT_EQ(guessEncoding(asBytes(ascii), asBytes(ascii), 1252), kUtf8Encoding);
  for (std::size_t place = 0; place < ascii.size(); ++place) {
    std::string marked = ascii;
    marked[place] = '\xFF';  // never in UTF-8, even cut short by the sample's end
    EXPECT_EQ(guessEncoding(asBytes(marked), asBytes(ascii), 1252), kCp1252) << "head, place " << place;
    EXPECT_EQ(guessEncoding(asBytes(ascii), asBytes(marked), 1252), kCp1252) << "tail, place " << place;
  }
}

TEST(TextEncoding, DetectByChoiceSkipsBomAndDropsCutFirstTailLine) {
  const std::string head =
      "\xEF\xBB\xBF"
      "first\r\nsecond\n";
  const std::string tail = "cut line\r\nlast one\nend";
  EncodingSample sample = detectEncoding({asBytes(head), asBytes(tail)}, EncodingChoice::Auto);
  EXPECT_EQ(sample.encoding, (TextEncoding{EncodingKind::Utf8, 0, true}));
  EXPECT_EQ(sample.head, u"first\r\nsecond\n");
  // The tail begins somewhere inside the file, so its first line may lack its start and is dropped
  // together with its CRLF. A tail without a line end, as in the next sample, is all one cut line
  // and leaves nothing.
  EXPECT_EQ(sample.tail, u"last one\nend");

  sample = detectEncoding({asBytes("no line end here"), asBytes("no line end either")}, EncodingChoice::Utf8);
  EXPECT_EQ(sample.tail, u"");

  const std::string be = "\xFE\xFF" + utf16Bytes(u"h\u00E9", true);
  sample = detectEncoding({asBytes(be), {}}, EncodingChoice::Utf16Be);
  // The choice names only the encoding; the BOM is still found, reported in the result and left
  // out of the text.
  EXPECT_EQ(sample.encoding, (TextEncoding{EncodingKind::Utf16Be, 0, true}));
  EXPECT_EQ(sample.head, u"h\u00E9");

  // A UTF-16 head cut in the middle of a unit decodes only its whole units.
  sample = detectEncoding({asBytes(utf16Bytes(u"ab", false) + "c"), {}}, EncodingChoice::Utf16Le);
  EXPECT_EQ(sample.head, u"ab");

  struct Choice {
    EncodingChoice choice;
    std::uint32_t codePage;
  };
  for (const Choice c :
       {Choice{EncodingChoice::Ansi, kAnsiCodePage}, Choice{EncodingChoice::Oem, kOemCodePage},
        Choice{EncodingChoice::Windows1250, 1250}, Choice{EncodingChoice::Windows1252, 1252}}) {
    sample = detectEncoding({asBytes("caf\xE9"), {}}, c.choice);
    EXPECT_EQ(sample.encoding, (TextEncoding{EncodingKind::CodePage, c.codePage, false}));
    // Four bytes must give four units. The text itself is not compared, since byte E9 can stand
    // for different characters in these pages.
    EXPECT_EQ(sample.head.size(), 4u);
  }
  sample = detectEncoding({asBytes("x"), {}}, static_cast<EncodingChoice>(99));
  EXPECT_EQ(sample.encoding, kUtf8Encoding);
}

TEST(TextEncoding, DecodesEveryEncodingWithTheByteOffsetOfEachUnit) {
  struct Case {
    const char* what;
    TextEncoding encoding;
    std::string bytes;
    std::u16string text;
    std::vector<std::uint32_t> offsets;
  };
  // In the UTF-8 cases an offset is where the unit's character starts: the four-byte character at
  // 6 becomes two units that both carry 6, and z follows at 10. UTF-16 keeps an offset for each
  // half of a pair. In broken UTF-8 the valid start E2 82 gives one U+FFFD for both bytes, while
  // C0 AF and ED A0 80 give one for each byte.
  const Case cases[] = {
      {"UTF-8 two, three and four bytes",
       kUtf8Encoding,
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
       u"a\u00E9\u20AC\U0001F600z",
       {0, 1, 3, 6, 6, 10}},
      {"UTF-8 E2 82 then a letter",
       kUtf8Encoding,
       "\xE2\x82"
       "a",
       u"\uFFFDa",
       {0, 2}},
      {"UTF-8 C0 AF", kUtf8Encoding, "\xC0\xAF", u"\uFFFD\uFFFD", {0, 1}},
      {"UTF-8 surrogate code", kUtf8Encoding, "\xED\xA0\x80!", u"\uFFFD\uFFFD\uFFFD!", {0, 1, 2, 3}},
      {"UTF-8 cut at the end", kUtf8Encoding, "a\xF0\x9F\x98", u"a\uFFFD", {0, 1}},
      {"UTF-8 long ASCII run around a character",
       kUtf8Encoding,
       std::string(20, 'x') + "\xC3\xA9" + std::string(17, 'y'),
       std::u16string(20, u'x') + u"\u00E9" + std::u16string(17, u'y'),
       {}},
      {"UTF-16 LE with a pair and an odd byte",
       kLeEncoding,
       utf16Bytes(u"a\U0001F600", false) + "\x41",
       u"a\U0001F600\uFFFD",
       {0, 2, 4, 6}},
      {"UTF-16 BE",
       kBeEncoding,
       utf16Bytes(u"0123456789\u00E9", true),
       u"0123456789\u00E9",
       {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {"Windows-1252", kCp1252, "a\x80\xE9\x81", u"a\u20AC\u00E9\u0081", {0, 1, 2, 3}},
      {"Shift-JIS",
       kCp932,
       "a\x82\xA0\x93\xFA"
       "b",
       u"a\u3042\u65E5b",
       {0, 1, 3, 5}},
      {"Shift-JIS lead byte cut at the end", kCp932, "a\x82", u"a\uFFFD", {0, 1}},
      {"GBK", kCp936, "\xD6\xD0\xCE\xC4!", u"\u4E2D\u6587!", {0, 2, 4}},
  };
  for (const Case& c : cases) {
    std::u16string text = u"<";  // decoding appends
    // One entry for the unit already in text, so that both stay equally long when decoding appends
    // to each.
    std::vector<std::uint32_t> offsets{7};
    decodeLineBytes(c.encoding, asBytes(c.bytes), text, &offsets);
    EXPECT_EQ(text, u"<" + c.text) << c.what;
    ASSERT_EQ(offsets.size(), text.size()) << c.what;
    if (!c.offsets.empty()) {
      EXPECT_EQ(std::vector(offsets.begin() + 1, offsets.end()), c.offsets) << c.what;
    }
  }
}

// Whatever the bytes, decoding gives text for them, and the offsets point into them in order.
TEST(TextEncoding, ArbitraryBytesNeverDropTheLine) {
  std::mt19937 random(7);
  const TextEncoding encodings[] = {kUtf8Encoding, kLeEncoding, kBeEncoding, kCp1252, kCp932, kCp936};
  for (int round = 0; round < 400; ++round) {
    std::string bytes(1 + random() % 80, '\0');
    // Odd rounds take any byte value, even rounds only 80 to FF, where lead bytes and broken
    // sequences are dense.
    for (char& b : bytes) b = static_cast<char>(round % 2 ? random() : 0x80 + random() % 0x80);
    for (const TextEncoding& encoding : encodings) {
      std::u16string text;
      std::vector<std::uint32_t> offsets;
      decodeLineBytes(encoding, asBytes(bytes), text, &offsets);
      ASSERT_FALSE(text.empty()) << describe(encoding);
      ASSERT_EQ(offsets.size(), text.size());
      // Equal neighbours are allowed, because the two halves of a surrogate pair decoded from
      // UTF-8 share one offset.
      ASSERT_TRUE(std::is_sorted(offsets.begin(), offsets.end())) << describe(encoding);
      ASSERT_LT(offsets.back(), bytes.size());
      std::u16string plain;
      decodeLineBytes(encoding, asBytes(bytes), plain);
      ASSERT_EQ(plain, text) << describe(encoding);
    }
  }
}

// A single-byte code page goes through a byte table with a vector path for ASCII runs; Windows-1252 is
// ASCII, a block of its own from 0x80 to 0x9F and Latin-1 above.
TEST(TextEncoding, SingleByteCodePageMatchesItsTableOnRandomText) {
  // Holds the characters for bytes 80 to 9F, so the index is the byte minus 0x80: byte 80 gives
  // U+20AC. The five bytes the page leaves unassigned (81, 8D, 8F, 90 and 9D) become the control
  // characters with the same number.
  constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::mt19937 random(1252);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 100, '\0');
    // About two bytes in three are printable ASCII, 20 to 7E, and the rest have any value, so
    // ASCII runs of changing length are broken at changing places.
    for (char& b : bytes) b = static_cast<char>(random() % 3 ? 0x20 + random() % 0x5F : random());
    std::u16string expected;
    for (const char b : bytes) {
      const auto byte = static_cast<std::uint8_t>(b);
      expected.push_back(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    std::u16string text(u"keep");
    std::vector<std::uint32_t> offsets{9};
    decodeLineBytes(kCp1252, asBytes(bytes), text, &offsets);
    ASSERT_EQ(text, u"keep" + expected) << "round " << round;
    ASSERT_EQ(offsets.size(), 1 + bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(offsets[1 + i], i);
  }
}

// EBCDIC keeps no ASCII byte as it is, so the table alone decodes it.
TEST(TextEncoding, SingleByteCodePageWithoutAsciiDecodesByTable) {
  std::u16string text;
  std::vector<std::uint32_t> offsets;
  // Byte 40 has to become the space here, whereas ASCII has @ there, so a shortcut that copies
  // ASCII bytes would show in the result.
  decodeLineBytes({EncodingKind::CodePage, 37, false}, asBytes("\xC8\x85\x93\x93\x96\x40\xF1\xF2"), text,
                  &offsets);
  EXPECT_EQ(text, u"Hello 12");
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(TextEncoding, UnknownCodePageGivesEmptyText) {
  std::u16string text;
  std::vector<std::uint32_t> offsets;
  // With an unknown page, bytes that are not empty give no text at all; the offsets stay empty
  // too, so the two lengths still agree.
  decodeLineBytes({EncodingKind::CodePage, 99999, false}, asBytes("abc"), text, &offsets);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(offsets.empty());
}

TEST(TextEncoding, DisplayNames) {
  struct Case {
    TextEncoding encoding;
    std::u16string_view name;
  };
  // The prefix depends on the page: 874, 1250 and 1252 are shown as Windows pages, 932 and 20127
  // with CP. A kind outside the enum gives a question mark.
  const Case cases[] = {
      {kUtf8Encoding, u"UTF-8"},
      {{EncodingKind::Utf8, 0, true}, u"UTF-8 BOM"},
      {kLeEncoding, u"UTF-16 LE"},
      {{EncodingKind::Utf16Le, 0, true}, u"UTF-16 LE BOM"},
      {kBeEncoding, u"UTF-16 BE"},
      {{EncodingKind::Utf16Be, 0, true}, u"UTF-16 BE BOM"},
      {kCp1252, u"Windows-1252"},
      {{EncodingKind::CodePage, 874, false}, u"Windows-874"},
      {{EncodingKind::CodePage, 1250, false}, u"Windows-1250"},
      {kCp932, u"CP932"},
      {{EncodingKind::CodePage, 20127, false}, u"CP20127"},
      {{static_cast<EncodingKind>(9), 0, false}, u"?"},
  };
  for (const Case& c : cases) EXPECT_EQ(encodingDisplayName(c.encoding), c.name) << toUtf8(c.name);
}

TEST(TextEncoding, IncompleteTailLength) {
  struct Case {
    TextEncoding encoding;
    std::string bytes;
    std::size_t incomplete;
  };
  // The count is of bytes at the end that begin a character without finishing it: E2 82 is two of
  // three bytes, so 2. In UTF-16 a high surrogate is a whole unit but still waits for its partner,
  // so its 2 bytes count too. Byte 82 is a lead byte in page 932, giving 1, and a full character
  // in 1252, giving 0.
  const Case cases[] = {
      {kUtf8Encoding, "", 0},
      {kUtf8Encoding, "abc", 0},
      {kUtf8Encoding, "x\xE2\x82", 2},
      {kUtf8Encoding, "x\xE2\x82\xAC", 0},
      {kUtf8Encoding, "\xF0\x9F\x98", 3},
      {kUtf8Encoding, "\xC3", 1},
      {kLeEncoding, "a\0b", 1},
      {kLeEncoding, utf16Bytes(u"a", false) + "\x3D\xD8", 2},
      {kBeEncoding, utf16Bytes(u"a", true) + "\xD8\x3D", 2},
      {kBeEncoding, utf16Bytes(u"ab", true), 0},
      {kCp932, "ab\x82", 1},
      {kCp932, "ab", 0},
      {kCp1252, "ab\x82", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(incompleteTailLength(c.encoding, asBytes(c.bytes)), c.incomplete) << describe(c.encoding);
  }
}

TEST(TextEncoding, DisplayTextExpandsTabsPerLine) {
  struct Case {
    std::u16string_view text;
    std::uint32_t tabWidth;
    bool showSoh;
    std::u16string_view out;
    std::vector<std::uint32_t> positions;
  };
  // positions holds the place in the output for each input unit, and one more for the end, so even
  // empty text has one. In the second case the first tab starts at 2 and c lands on 4; after the
  // line feed at 5 the columns count from zero again, so the next tab fills 6 to 9 and d is at 10.
  // Width 0 acts like 1.
  const Case cases[] = {
      {u"a\tb", 4, false, u"a   b", {0, 1, 4, 5}},
      {u"ab\tc\n\td", 4, false, u"ab  c\n    d", {0, 1, 2, 4, 5, 6, 10, 11}},
      {u"a\u0001b", 4, true, u"a|b", {0, 1, 2, 3}},
      {u"a\u0001b", 4, false, u"a\u0001b", {0, 1, 2, 3}},
      {u"\t\t", 0, false, u"  ", {0, 1, 2}},
      {u"", 8, false, u"", {0}},
  };
  for (const Case& c : cases) {
    std::u16string out;
    std::vector<std::uint32_t> positions;
    displayText(c.text, c.tabWidth, c.showSoh, out, positions);
    EXPECT_EQ(out, c.out) << toUtf8(c.text);
    EXPECT_EQ(positions, c.positions) << toUtf8(c.text);
  }
}

TEST(TextEncoding, Utf8TailKeepsWhatFollowsTheFirstLineEndOfTheWholeDecoding) {
  // What the tail was before it was cut in bytes: the whole sample decoded, then its first line dropped.
  const auto decodedThenCut = [](std::string_view bytes) {
    std::u16string text;
    decodeLineBytes(kUtf8Encoding, asBytes(bytes), text);
    const std::size_t end = text.find_first_of(u"\r\n");
    if (end == std::u16string::npos) return std::u16string();
    std::size_t next = end + 1;
    if (text[end] == u'\r' && next < text.size() && text[next] == u'\n') ++next;
    return text.substr(next);
  };
  // Among the cuts are a CR as the last byte, a line end as the first, two CRs in a row, of which
  // only one is dropped, and an unfinished sequence right before the LF, which must not swallow
  // it.
  const std::string_view tails[] = {
      "cut\r\nnext\n",        "cut\n\r\nnext",
      "cut\r\rnext",          "cut\r",
      "\nfirst byte ends it", "\r\n",
      "no line end",          "\x82\xAC euro\nafter",
      "\xE2\x82\nafter cut",  "\xF0\x9F\x98\x80\r\n\xC3\xA9 \xC0\xAF bad\nend\xE2\x82",
  };
  for (std::string_view tail : tails) {
    SCOPED_TRACE(std::string(tail));
    const EncodingSample sample = detectEncoding({asBytes("head\n"), asBytes(tail)}, EncodingChoice::Utf8);
    // A character cut at the tail's end is left out of the sample, where plain decoding would put
    // U+FFFD. The expected text therefore drops those bytes first, such as the final E2 82 of the
    // last tail.
    EXPECT_EQ(sample.tail, decodedThenCut(tail.substr(
                               0, tail.size() - incompleteTailLength(kUtf8Encoding, asBytes(tail)))));
  }
}

}  // namespace
}  // namespace qv
