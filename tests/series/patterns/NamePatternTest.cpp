/*
 * Checks the text form of name patterns and how they match file names. parseNamePattern turns a
 * text into a list of literal, date, time and counter tokens or refuses it; text() prints that
 * list back, wildcardText() reduces it to a file mask, and match() reads the values out of a name.
 * The tests go through these in that order, and later ones dereference the parse result directly,
 * relying on pattern texts that are known to parse. The last tests cover the length limit, the
 * building of literals and the words for a mode.
 */
#include "series/patterns/NamePattern.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

using Kind = NamePattern::TokenKind;
using Status = NameMatch::Status;

// Builds an expected token for whole-token comparison. A separator of 0 means none, which is also
// what a literal token must carry.
NamePattern::Token patternTokenOf(Kind kind, std::u16string_view text, char16_t separator = 0) {
  NamePattern::Token token;
  token.kind = kind;
  token.text = text;
  token.separator = separator;
  return token;
}

std::int32_t dayNumberOf(int year, int month, int day) {
  return static_cast<std::int32_t>(daysFromCivil(year, month, day));
}

TEST(NamePatternTest, ParsesTokensAndPrintsTheSameText) {
  const auto pattern = parseNamePattern(u"app_{YYYY-MM-DD}_{N}.log");
  ASSERT_TRUE(pattern);
  ASSERT_EQ(pattern->tokens.size(), 5u);
  EXPECT_EQ(pattern->tokens[0], patternTokenOf(Kind::Literal, u"app_"));
  EXPECT_EQ(pattern->tokens[1], patternTokenOf(Kind::Date, u"", u'-'));
  EXPECT_EQ(pattern->tokens[2], patternTokenOf(Kind::Literal, u"_"));
  EXPECT_EQ(pattern->tokens[3].kind, Kind::Counter);
  EXPECT_EQ(pattern->tokens[4], patternTokenOf(Kind::Literal, u".log"));
  EXPECT_EQ(pattern->text(), u"app_{YYYY-MM-DD}_{N}.log");
  // The date, the "_" and the counter collapse into one star. A mask such as app_*_*.log would
  // miss the names without a counter, which this pattern also matches.
  EXPECT_EQ(pattern->wildcardText(), u"app_*.log");
}

// Every token name reads back to itself, and a doubled brace survives the round trip.
TEST(NamePatternTest, TextFormRoundTrips) {
  const std::u16string_view texts[] = {
      u"a{YYYYMMDD}",          u"a{YYMMDD}",
      u"a{YYYY-MM-DD}",        u"a{YYYY_MM_DD}",
      u"a{YYYY.MM.DD}",        u"a{DD-MM-YYYY}",
      u"a{DD_MM_YYYY}",        u"a{DD.MM.YYYY}",
      u"{YYYYMMDD}{HH}",       u"{YYYYMMDD}{HHmm}",
      u"{YYYYMMDD}{HHmmss}",   u"{YYYYMMDD}-{HH-mm}",
      u"{YYYYMMDD}{HH-mm-ss}", u"{YYYYMMDD}{HH_mm}",
      u"{YYYYMMDD}{HH_mm_ss}", u"{YYYYMMDD}{HH.mm}",
      u"{YYYYMMDD}{HH.mm.ss}", u"x{{y}}{YYYYMMDD}.{N}",
  };
  for (const auto text : texts) {
    const auto pattern = parseNamePattern(text);
    ASSERT_TRUE(pattern) << toUtf8(text);
    EXPECT_EQ(pattern->text(), text);
    // Comparing the parsed patterns as well as the text shows that printing loses nothing that
    // equality looks at.
    EXPECT_EQ(parseNamePattern(pattern->text()), pattern) << toUtf8(text);
  }
  const auto braces = parseNamePattern(u"x{{y}}{YYYYMMDD}");
  ASSERT_TRUE(braces);
  // Doubled braces are an escape of the text form only; the token stores single ones, and text()
  // has to double them again.
  EXPECT_EQ(braces->tokens[0].text, u"x{y}");
}

// A valid text has exactly one date, at most one time, placed after the date, and at most one
// counter. Token names are case-sensitive, and a lone brace is refused rather than taken as
// literal text.
TEST(NamePatternTest, RefusesInvalidTexts) {
  const std::u16string_view texts[] = {
      u"",                      // no date
      u"app.log",               // no date
      u"{HH}{YYYYMMDD}",        // time before the date
      u"{YYYYMMDD}{YYYYMMDD}",  // two dates
      u"{YYYYMMDD}{N}{N}",      // two counters
      u"{YYYYMMDD}{HH}{HHmm}",  // two times
      u"{yyyymmdd}",            // lower case
      u"{YYYYMMDD}{}",          // empty name
      u"{Y}{YYYYMMDD}",         // unknown name
      u"{DDMMYYYY}",            // no day-first date without a separator
      u"{YYYYMMDD}{H-mm}",      // unknown time
      u"{YYYYMMDD}{HH-}",       // no one-field time with a separator
      u"a}{YYYYMMDD}",          // lone closing brace
      u"{YYYYMMDD",             // no closing brace
      u"{YYYYMMDD}}",           // lone closing brace at the end
  };
  for (const auto text : texts) EXPECT_FALSE(parseNamePattern(text)) << toUtf8(text);
}

// One star covers everything from the first placeholder to the last, including literals between
// them. Text after the last placeholder is kept, so the mask ends in the star only when the
// pattern ends in a placeholder.
TEST(NamePatternTest, WildcardMasks) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view mask;
  };
  const Case cases[] = {
      {u"log{YYYYMMDD}_{N}.txt", u"log*.txt"},
      {u"{YYYYMMDD}{HH}.log", u"*.log"},
      {u"app-{YYYY-MM-DD}.{N}", u"app-*"},
      {u"a{YYMMDD}-b.log", u"a*-b.log"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseNamePattern(c.pattern)->wildcardText(), c.mask) << toUtf8(c.pattern);
}

TEST(NamePatternTest, Matches) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view name;
    // NoMatch means the name has the wrong shape, such as a three-digit year. InvalidValue means
    // the shape fits but the value is refused, such as 2026-02-29 or a year of 1969 or 2200.
    Status status;
    std::int32_t day = 0;
    // -1 stands for no time in the name, since 0 is a real value: midnight.
    std::int32_t second = -1;
    std::uint64_t counter = 0;
    // Set when a day-first date fails but would be valid with day and month swapped. 10-14-2026
    // sets it; 31-02-2026 does not, because 31 is no month either.
    bool monthFirst = false;
  };
  const std::int32_t oct14 = dayNumberOf(2026, 10, 14);
  // Times are seconds of the day: hour 23 is 23 * 3600 = 82800, and 01-02-03 is 3600 + 120 + 3 =
  // 3723. Hour 24 is invalid, but the day already read is kept. Dates with separators accept
  // one-digit months and days, while times need two digits. A separator and its counter may be
  // absent together, but a separator left alone does not match. Counters stop at 18 digits, which
  // fit in 64 bits; 19 digits do not match.
  const Case cases[] = {
      {u"log{YYYYMMDD}_{N}.txt", u"log20261014.txt", Status::Match, oct14},
      {u"log{YYYYMMDD}_{N}.txt", u"LOG20261014_001.TXT", Status::Match, oct14, -1, 1},
      {u"log{YYYYMMDD}_{N}.txt", u"log20261014_.txt", Status::NoMatch},
      {u"app_{YYYY-MM-DD}.log", u"app_2026-9-9.log", Status::Match, dayNumberOf(2026, 9, 9)},
      {u"app_{YYYY-MM-DD}.log", u"app_2026-09-091.log", Status::NoMatch},
      {u"app_{YYYY-MM-DD}.log", u"app_20261-09-09.log", Status::NoMatch},
      {u"app_{YYYY-MM-DD}.log", u"app_226-09-09.log", Status::NoMatch},
      {u"app_{YYYY-MM-DD}.log", u"app_2026-02-29.log", Status::InvalidValue},
      {u"app_{YYYY-MM-DD}.log", u"app_2024-02-29.log", Status::Match, dayNumberOf(2024, 2, 29)},
      {u"app_{YYYY-MM-DD}.log", u"app_2026-19-44.log", Status::InvalidValue},
      {u"app_{YYYY-MM-DD}.log", u"app_1969-12-31.log", Status::InvalidValue},
      {u"app_{YYYY-MM-DD}.log", u"app_2200-01-01.log", Status::InvalidValue},
      {u"app_{YYYY-MM-DD}.log", u"app_2026/09/09.log", Status::NoMatch},
      {u"x{DD-MM-YYYY}", u"x10-14-2026", Status::InvalidValue, 0, -1, 0, true},
      {u"x{DD-MM-YYYY}", u"x31-02-2026", Status::InvalidValue},
      {u"x{DD.MM.YYYY}", u"x14.10.2026", Status::Match, oct14},
      {u"log{YYYYMMDD}{HH}.txt", u"log2026101423.txt", Status::Match, oct14, 82'800},
      {u"log{YYYYMMDD}{HH}.txt", u"log2026101424.txt", Status::InvalidValue, oct14},
      {u"log{YYYYMMDD}.txt", u"log2026101423.txt", Status::NoMatch},
      {u"log{YYYYMMDD}-{HH-mm-ss}", u"log20261014-01-02-03", Status::Match, oct14, 3'723},
      {u"log{YYYYMMDD}-{HH-mm}", u"log20261014-1-02", Status::NoMatch},
      {u"log{YYYYMMDD}{HHmmss}", u"log20261014010203", Status::Match, oct14, 3'723},
      {u"u_ex{YYMMDD}.log", u"u_ex261108.log", Status::Match, dayNumberOf(2026, 11, 8)},
      {u"app.log.{YYYYMMDD}.{N}", u"app.log.20261014.001", Status::Match, oct14, -1, 1},
      {u"app.log.{YYYYMMDD}.{N}", u"app.log.20261014", Status::Match, oct14},
      {u"a{YYYYMMDD}_{N}", u"a20261014_1234567890123456789", Status::NoMatch},
      {u"a{YYYYMMDD}_{N}", u"a20261014_123456789012345678", Status::Match, oct14, -1, 123456789012345678u},
      {u"a{YYYYMMDD}.log", u"a20261014.log.1", Status::NoMatch},
  };
  for (const auto& c : cases) {
    const auto pattern = parseNamePattern(c.pattern);
    ASSERT_TRUE(pattern) << toUtf8(c.pattern);
    const NameMatch found = pattern->match(c.name);
    // A NoMatch must not leak values from a partly read name, so day and second are expected at
    // their defaults.
    const NameMatch expected{c.status, c.status == Status::NoMatch ? 0 : c.day,
                             c.status == Status::NoMatch ? -1 : c.second, c.counter, c.monthFirst};
    EXPECT_EQ(found, expected) << toUtf8(c.pattern) << " " << toUtf8(c.name) << " status "
                               << static_cast<int>(found.status) << " day " << found.day << " second "
                               << found.secondOfDay << " counter " << found.counter;
  }
}

// The date takes 8 characters, so 504 more make a name of 512, the longest that matches. One more
// character gives the default result, although the pattern itself still parses.
TEST(NamePatternTest, LongNamesAndEmptyPatternsNeverMatch) {
  const std::u16string tail(504, u'a');
  EXPECT_EQ(parseNamePattern(u"{YYYYMMDD}" + tail)->match(u"20261014" + tail).status, Status::Match);
  const std::u16string longer = tail + u"a";
  EXPECT_EQ(parseNamePattern(u"{YYYYMMDD}" + longer)->match(u"20261014" + longer), NameMatch{});
  EXPECT_EQ(NamePattern{}.match(u"20261014"), NameMatch{});
}

// Empty literals add no token and neighbouring ones are joined, so equal patterns have equal token
// lists and token indexes stay predictable.
TEST(NamePatternTest, AppendLiteralJoinsAndOptionalSeparators) {
  NamePattern pattern;
  pattern.appendLiteral(u"");
  EXPECT_TRUE(pattern.tokens.empty());
  pattern.appendLiteral(u"ab");
  pattern.appendLiteral(u"c");
  ASSERT_EQ(pattern.tokens.size(), 1u);
  EXPECT_EQ(pattern.tokens[0].text, u"abc");

  const auto separated = parseNamePattern(u"x{YYYYMMDD}_{N}_{N2}");
  EXPECT_FALSE(separated);  // "N2" is no token name
  const auto counted = parseNamePattern(u"x{YYYYMMDD}_{N}.log");
  ASSERT_TRUE(counted);
  // The tokens are x, date, "_", counter and ".log", so index 2 is the separator before the
  // counter. Only that one may be absent from a name; the literals at 0 and 4 are required.
  EXPECT_FALSE(counted->isOptionalSeparator(0));
  EXPECT_TRUE(counted->isOptionalSeparator(2));
  EXPECT_FALSE(counted->isOptionalSeparator(4));
  // A doubled underscore or a plus sign before the counter is ordinary text that a name must
  // contain.
  EXPECT_FALSE(parseNamePattern(u"x{YYYYMMDD}__{N}")->isOptionalSeparator(2));
  EXPECT_FALSE(parseNamePattern(u"x{YYYYMMDD}+{N}")->isOptionalSeparator(2));
}

// The words are matched exactly, so "On" and an empty text give no value rather than falling back
// to a default mode.
TEST(NamePatternTest, AutoOffValues) {
  EXPECT_EQ(parseAutoOffValue(u"auto"), SeriesMode::Auto);
  EXPECT_EQ(parseAutoOffValue(u"on"), SeriesMode::On);
  EXPECT_EQ(parseAutoOffValue(u"off"), SeriesMode::Off);
  EXPECT_FALSE(parseAutoOffValue(u"On"));
  EXPECT_FALSE(parseAutoOffValue(u""));
}

}  // namespace
}  // namespace qv
