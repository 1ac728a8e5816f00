/*
 * Holds small text helpers to exact results: case folding, name order, wildcards, display
 * clipping, CSV fields, a digit cursor and the ASCII run counter. Most tests walk a table of cases
 * and print the failing input as UTF-8, so a broken row can be told from the log. Helpers that
 * write into a caller's string are given one that already holds text, which shows whether they
 * replace or append. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/text/csv/CsvText.h"
#include "core/text/cursor/TextCursor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/NaturalOrder.h"
#include "core/text/find/Wildcard.h"
#include "core/text/utf/AsciiRun.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(CaseTextTest, OrdinalIgnoreCaseBeyondAscii) {
  EXPECT_TRUE(equalsIgnoreCase(u"Settings.INI", u"settings.ini"));
  EXPECT_TRUE(equalsIgnoreCase(u"\u00C9T\u00C9", u"\u00E9t\u00E9"));
  EXPECT_TRUE(equalsIgnoreCase(u"\u0394", u"\u03B4"));
  EXPECT_FALSE(equalsIgnoreCase(u"abc", u"abcd"));
  EXPECT_FALSE(equalsIgnoreCase(u"stra\u00DFe", u"STRASSE"));  // unit by unit, no expansion

  EXPECT_TRUE(lessOrdinalIgnoreCase(u"apple", u"Banana"));
  EXPECT_FALSE(lessOrdinalIgnoreCase(u"Banana", u"apple"));
  // Texts that differ only in case are equal, so neither is less; a sort with this as its
  // comparison relies on that.
  EXPECT_FALSE(lessOrdinalIgnoreCase(u"ABC", u"abc"));
  EXPECT_TRUE(lessOrdinalIgnoreCase(u"abc", u"ABCD"));
  // "_" lies between the upper- and lower-case letters: an ordinal compare folds to upper case first.
  EXPECT_TRUE(lessOrdinalIgnoreCase(u"a", u"_"));

  EXPECT_EQ(toLowerCopy(u"\u00C9T\u00C9 Log"), u"\u00E9t\u00E9 log");
  EXPECT_EQ(toLowerAscii(u"\u00C9T\u00C9 Log"), u"\u00C9t\u00C9 log");

  EXPECT_EQ(findIgnoreCase(u"Hello W\u00D6RLD", u"w\u00F6rld"), 6u);
  // An empty needle is not found here, whereas the standard find would report position 0.
  EXPECT_EQ(findIgnoreCase(u"abc", u""), std::nullopt);
  EXPECT_EQ(findIgnoreCase(u"ab", u"abc"), std::nullopt);
}

TEST(NaturalOrderTest, DigitRunsCompareAsNumbersAndCaseIsIgnored) {
  std::vector<std::u16string> names = {u"file10.log", u"File2.log", u"file1.log", u"app.log"};
  // The digit runs weigh as 1, 2 and 10. Compared unit by unit, "file10" would come before
  // "File2", because '1' is less than '2'.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return naturalLess(a, b); });
  EXPECT_EQ(names, (std::vector<std::u16string>{u"app.log", u"file1.log", u"File2.log", u"file10.log"}));
  EXPECT_FALSE(naturalLess(u"ABC", u"abc"));
  EXPECT_FALSE(naturalLess(u"abc", u"ABC"));
}

TEST(WildcardTest, SplitPatternList) {
  // Semicolon, comma and bar all separate. Items are trimmed, empty ones dropped, and a word
  // without wildcards is wrapped in stars: " app " becomes "*app*", so it matches anywhere in a
  // name.
  EXPECT_EQ(splitPatternList(u"*.log; app ,,|*.txt"),
            (std::vector<std::u16string>{u"*.log", u"*app*", u"*.txt"}));
  EXPECT_TRUE(splitPatternList(u" ;\t, |").empty());
}

TEST(WildcardTest, Match) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view name;
    bool matches;
  };
  // In "a*b?c" against "aXXbYc" the star takes "XX" and the question mark "Y"; "abc" fails because
  // nothing stands between b and c. "*ab" against "aab" needs a second try: the star first takes
  // nothing, the b then meets an a, and the star has to grow by one unit.
  const Case cases[] = {
      {u"a*b?c", u"aXXbYc", true},
      {u"a*b?c", u"abc", false},
      {u"?", u"?", true},
      {u"*.LOG", u"app.log", true},
      {u"*.log", u"app.log.1", false},
      {u"*a*a*a", u"aaaa", true},
      {u"*ab", u"aab", true},
      {u"", u"", true},
      {u"**", u"", true},
      {u"?", u"", false},
      {u"", u"x", false},
      {u"a*", u"a", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << toUtf8(c.pattern) << " vs " << toUtf8(c.name);
  }
  EXPECT_TRUE(hasWildcards(u"a?"));
  EXPECT_FALSE(hasWildcards(u"plain"));
}

TEST(WildcardTest, FilePatternsTestNamesOrWholePaths) {
  EXPECT_TRUE(matchesFilePattern(u"*.txt;error", u"my-error-file.dat", u"/var/log/my-error-file.dat"));
  // A pattern without a slash looks at the name alone, so the directory called "error" does not
  // count.
  EXPECT_FALSE(matchesFilePattern(u"*.txt;error", u"app.log", u"/var/error/app.log"));
  EXPECT_TRUE(matchesFilePattern(u"*/nginx/*.log", u"access.log", u"/var/log/nginx/access.log"));
  // The pattern's leading slash also matches at the start of a path that has none, so relative
  // paths such as those inside an archive are found too.
  EXPECT_TRUE(matchesFilePattern(u"/logs/*", u"a.log", u"logs/a.log"));
  EXPECT_FALSE(matchesFilePattern(u"*/nginx/*.log", u"access.log", u"/var/log/apache/access.log"));
}

TEST(DisplayTextTest, OneLineClip) {
  struct Case {
    std::u16string_view text;
    std::size_t max;
    std::u16string_view out;
    bool clipped;
  };
  // Runs of blanks, line breaks and control characters shrink to one blank and vanish at both ends
  // before the length counts, so two blanks with a limit of 0 are not clipped. The limit leaves
  // out the ellipsis: "abcdef" at 3 gives four units.
  const Case cases[] = {
      {u"   ", 10, u"", false},
      {u"a\r\nb", 10, u"a b", false},
      {u"\t a \u2028\u2029 b\x7F", 10, u"a b", false},
      {u"abcdef", 3, u"abc\u2026", true},
      {u"abc", 3, u"abc", false},
      {u"ab cd", 3, u"ab\u2026", true},  // the blank is never kept before the ellipsis
      {u"x", 0, u"\u2026", true},
      {u"  ", 0, u"", false},
      {u"ab\U0001F600c", 3, u"ab\u2026", true},  // the pair does not fit: its high half is dropped too
      {u"a\U0001F600c", 3, u"a\U0001F600\u2026", true},
  };
  for (const auto& c : cases) {
    // The old content must be gone afterwards: the result replaces the string and is not appended
    // to it.
    std::u16string out = u"stale";
    EXPECT_EQ(oneLineClip(c.text, c.max, out), c.clipped) << toUtf8(c.text);
    EXPECT_EQ(out, c.out) << toUtf8(c.text);
  }
}

// A cut never ends in the high half of a pair; anything else is cut where asked.
TEST(DisplayTextTest, CutsKeepSurrogatePairsWhole) {
  struct Case {
    std::u16string_view text;
    std::size_t max;
    std::u16string_view cut;
  };
  // The closing 0 lets a plain pointer turn into a string view. A high half at the cut is dropped
  // even when no low half follows it, while a lone low half stays, since it cannot begin a pair.
  const char16_t loneHigh[] = {u'a', 0xD83D, u'b', 0};
  const char16_t loneLow[] = {u'a', 0xDE00, u'b', 0};
  const Case cases[] = {
      {u"a\U0001F600", 2, u"a"},
      {u"a\U0001F600", 3, u"a\U0001F600"},
      {u"\U0001F600", 1, u""},
      {u"a\U0001F600b", 0, u""},
      {u"ab\U0001F600", 2, u"ab"},
      {loneHigh, 2, u"a"},
      {loneLow, 2, std::u16string_view(loneLow, 2)},
      {u"abc", 5, u"abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutToLength(c.text, c.max), c.cut) << toUtf8(c.text) << " at " << c.max;
    bool clipped = false;
    EXPECT_EQ(clipToLength(c.text, c.max, &clipped), c.cut) << toUtf8(c.text) << " at " << c.max;
    // The flag compares the text's length with the limit, not with what was kept: "a" plus a pair,
    // cut at 2, keeps one unit and counts as clipped.
    EXPECT_EQ(clipped, c.text.size() > c.max) << toUtf8(c.text) << " at " << c.max;
  }
}

TEST(DisplayTextTest, SmallTexts) {
  bool clipped = false;
  EXPECT_EQ(clipToLength(u"abcdef", 4, &clipped), u"abcd");
  EXPECT_TRUE(clipped);
  EXPECT_EQ(clipToLength(u"abc", 4, &clipped), u"abc");
  EXPECT_FALSE(clipped);

  EXPECT_EQ(fileNameOfPath(u"/var/log/app.log"), u"app.log");
  // A backslash ends a directory just as a slash does, so the name inside the archive is what
  // remains.
  EXPECT_EQ(fileNameOfPath(u"logs.zip::dir\\inner.log"), u"inner.log");
  EXPECT_EQ(fileNameOfPath(u"plain"), u"plain");
  EXPECT_EQ(fileNameOfPath(u"dir/"), u"");

  // Level 0 reads the same as level 4, and a number without a name of its own is shown as it is.
  EXPECT_EQ(eventLevelText(0), u"Information");
  EXPECT_EQ(eventLevelText(1), u"Critical");
  EXPECT_EQ(eventLevelText(3), u"Warning");
  EXPECT_EQ(eventLevelText(4), u"Information");
  EXPECT_EQ(eventLevelText(5), u"Verbose");
  EXPECT_EQ(eventLevelText(17), u"Level 17");

  // Counts above three still give hours, minutes and seconds, and a separator of 0 puts nothing
  // between them.
  EXPECT_EQ(timeOfDayPattern(2, u':'), u"HH:mm");
  EXPECT_EQ(timeOfDayPattern(3, 0), u"HHmmss");
  EXPECT_EQ(timeOfDayPattern(5, u'.'), u"HH.mm.ss");
  EXPECT_EQ(timeOfDayPattern(0, u':'), u"");
}

TEST(DisplayTextTest, SafeFileStem) {
  struct Case {
    std::u16string_view name;
    std::u16string_view safe;
  };
  // Windows reserves con, nul, com1 and lpt9 as device names even with an extension, hence the
  // underscore in front. The whole stem has to match, so "com10" and "console" pass unchanged.
  const Case cases[] = {
      {u"con.txt", u"_con.txt"},        {u"com1", u"_com1"},
      {u"lpt9.log", u"_lpt9.log"},      {u"nul", u"_nul"},
      {u"com10.json", u"com10.json"},   {u"CON.txt", u"CON.txt"},
      {u"console.txt", u"console.txt"}, {u"comx.txt", u"comx.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileStem(c.name), c.safe) << toUtf8(c.name);
}

TEST(CsvTextTest, QuotesAndGuardsFormulas) {
  struct Case {
    std::u16string_view field;
    bool guard;
    std::u16string_view out;
  };
  // The guard puts an apostrophe before a leading character that a spreadsheet would read as the
  // start of a formula. Quoting is decided separately, for separators, quotes and line breaks, and
  // goes around the apostrophe: "@x,y" gets both.
  const Case cases[] = {
      {u"=SUM(A1)", true, u"'=SUM(A1)"},
      {u"-5", false, u"-5"},
      {u"-5", true, u"'-5"},
      {u"a;b", false, u"\"a;b\""},
      {u"say \"hi\"", false, u"\"say \"\"hi\"\"\""},
      {u"@x,y", true, u"\"'@x,y\""},
      {u"line\nbreak", false, u"\"line\nbreak\""},
      {u"plain", true, u"plain"},
      {u"", true, u""},
  };
  for (const auto& c : cases) {
    // The bar must survive in front, since a row is built by appending field after field to the
    // same string.
    std::u16string out = u"|";
    csvField(out, c.field, c.guard);
    EXPECT_EQ(std::u16string_view(out).substr(1), c.out) << toUtf8(c.field);
    EXPECT_EQ(out.front(), u'|');
  }
}

TEST(TextCursorTest, PeekExpectDigits) {
  TextCursor cursor{u"12:3x", 0};
  EXPECT_EQ(cursor.peek(), u'1');
  // A failed expect leaves the position alone, so the caller can try another character there.
  EXPECT_FALSE(cursor.expect(u':'));
  EXPECT_EQ(cursor.pos, 0u);
  EXPECT_TRUE(cursor.digitsAt(0, 2));
  EXPECT_FALSE(cursor.digitsAt(1, 2));
  EXPECT_FALSE(cursor.digitsAt(3, 3));  // runs past the end
  // No digits at the very end (5) is a valid request; a start beyond the end (6) is not, even for
  // none.
  EXPECT_TRUE(cursor.digitsAt(5, 0));
  EXPECT_FALSE(cursor.digitsAt(6, 0));
  // Start plus count would wrap to 0 in 64 bits and look as if it fitted, so the bound cannot be
  // checked by a plain sum.
  EXPECT_FALSE(cursor.digitsAt(1, UINT64_MAX));
  cursor.pos = 2;
  EXPECT_TRUE(cursor.expect(u':'));
  cursor.pos = 5;
  EXPECT_EQ(cursor.peek(), u'\0');
  // peek gives a NUL at the end, but that is no character of the text, so expecting a NUL there
  // must still fail.
  EXPECT_FALSE(cursor.expect(u'\0'));
}

// The run is counted in blocks of sixty-four, sixteen and one: a high byte at every place of every length
// (and none at all) must end it exactly there, whichever block holds it.
TEST(AsciiRunTest, EndsAtTheFirstHighByteAtEveryPlace) {
  std::vector<std::uint8_t> bytes(200, 'a');
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    // The bytes after size are ASCII too, so a count that ran past the given length would show.
    EXPECT_EQ(asciiRunLength(bytes.data(), size), size);
    for (std::size_t place = 0; place < size; ++place) {
      // 0x80 and 0xFF are the lowest and highest bytes that have the top bit set.
      bytes[place] = place % 2 == 0 ? 0x80 : 0xFF;
      if (place + 1 < size) bytes[place + 1] = 0xC3;  // a second high byte after it changes nothing
      ASSERT_EQ(asciiRunLength(bytes.data(), size), place) << "size " << size;
      // Both bytes go back to 'a', or the next place would find this one's high byte first.
      bytes[place] = 'a';
      if (place + 1 < size) bytes[place + 1] = 'a';
    }
  }
}

}  // namespace
}  // namespace qv
