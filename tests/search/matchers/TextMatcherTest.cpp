/*
 * Builds a matcher from a query and checks the half-open span it reports when searching a line
 * forward or backward. The same find and findLast calls serve literals, regular expressions and
 * field conditions, so the tables share one span notation. A result has three outcomes that must
 * stay apart: an error, a search that found nothing, and a match.
 */
#include "search/matchers/TextMatcher.h"

#include <gtest/gtest.h>

#include <random>

#include "core/regex/Regex.h"
#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"

namespace qv {
namespace {

// A query that does not compile fails the test here and yields null, so callers pass only queries
// that must compile.
std::unique_ptr<TextMatcher> matcher(std::u16string text, bool regex = false, bool matchCase = false,
                                     bool fieldCondition = false,
                                     std::shared_ptr<const FormatContext> format = nullptr) {
  SearchQuery query;
  query.text = std::move(text);
  query.regex = regex;
  query.matchCase = matchCase;
  query.fieldCondition = fieldCondition;
  auto made = makeTextMatcher(query, std::move(format));
  EXPECT_TRUE(made) << toUtf8(query.text);
  return made ? std::move(*made) : nullptr;
}

// "[begin,end)" or "none", so that a failing case prints what it found.
std::string spanText(const Result<TextMatch>& m) {
  if (!m) return "error";
  if (!m->found) return "none";
  return "[" + std::to_string(m->begin) + "," + std::to_string(m->end) + ")";
}

TEST(TextMatcherTest, MakingFailsWithTheSentenceForPeople) {
  struct Case {
    SearchQuery query;
    std::u16string_view message;
  };
  // The position in the last message is an offset into the pattern: "(abc" has four characters and
  // the missing parenthesis is noticed at its end, hence 4.
  const Case kCases[] = {
      {{u"", true, false, true, true}, u"Empty search text"},
      {{u"level", false, false, true, true},
       u"Invalid field condition (examples: level = ERROR, sc-status >= 500, id exists)"},
      {{u"(abc", true, false, true, false},
       u"Invalid regular expression at position 4: missing closing parenthesis"},
  };
  for (const auto& c : kCases) {
    auto made = makeTextMatcher(c.query);
    ASSERT_FALSE(made) << toUtf8(c.query.text);
    EXPECT_EQ(made.problem(), c.message) << toUtf8(c.query.text);
  }
  // The field-condition flag wins over the regular expression: "(" would not compile.
  auto structured = matcher(u"(x = 1", true, false, true);
  // The field is named "(x", and the span is its value alone: the digit 1 stands at offset 6 of
  // the line.
  EXPECT_EQ(spanText(structured->find(u"{\"(x\":1}", 0)), "[6,7)");
}

TEST(TextMatcherTest, LiteralsFindForwardAndBackward) {
  struct Case {
    std::u16string_view needle;
    bool matchCase;
    std::u16string_view text;
    std::uint64_t from;
    bool last;  // findLast with `from` as `before`
    std::string expected;
  };
  // Both directions bound where a match starts. For find, `from` is inclusive: in "abcabc" a start
  // of 3 gives [3,6) and 4 gives none. For findLast it is exclusive: in "aaaa" with 3, the last
  // allowed start for "aa" is 2, giving [2,4), and with 0 no start is left.
  const Case kCases[] = {
      {u"abc", false, u"xABCx", 0, false, "[1,4)"},
      {u"abc", true, u"xABCx", 0, false, "none"},
      {u"ABC", true, u"xABCx", 0, false, "[1,4)"},
      {u"a", false, u"bbA", 0, false, "[2,3)"},
      {u"abcdef", false, u"abc", 0, false, "none"},  // longer than the text
      {u"abc", false, u"abcabc", 4, false, "none"},  // past the last possible start
      {u"abc", false, u"abcabc", 3, false, "[3,6)"},
      {u"timeout", false, u"0123456789 connection TIMEOUT after 30s", 0, false, "[22,29)"},
      {u"aa", false, u"aaaa", 3, true, "[2,4)"},  // overlaps count; the match may end after `before`
      {u"aa", true, u"aaaa", 3, true, "[2,4)"},
      {u"aa", false, u"aaaa", 0, true, "none"},
      {u"\u00E9t\u00E9", false, u"L'\u00C9T\u00C9 est", 0, false, "[2,5)"},  // invariant upper-casing
      {u"\u00E9t\u00E9", false, u"\u00C9T\u00C9 \u00E9t\u00E9", 5, true, "[4,7)"},
      {u"\u00E9t\u00E9", true, u"\u00C9T\u00C9", 0, false, "none"},
  };
  for (const auto& c : kCases) {
    auto m = matcher(std::u16string(c.needle), false, c.matchCase);
    auto found = c.last ? m->findLast(c.text, c.from) : m->find(c.text, c.from);
    EXPECT_EQ(spanText(found), c.expected) << toUtf8(c.needle) << " in " << toUtf8(c.text);
  }
}

// The eight-at-a-time anchor test against a plain search on random text.
TEST(TextMatcherTest, AsciiPathAgreesWithAPlainSearch) {
  // The fixed seed makes each run search the same texts, so a failing round can be repeated.
  std::mt19937 random(7);
  const std::u16string alphabet = u"abAB xz-\u00E9";
  for (int round = 0; round < 300; ++round) {
    std::u16string text(random() % 60, u' ');
    for (char16_t& c : text) c = alphabet[random() % alphabet.size()];
    std::u16string needle(1 + random() % 4, u' ');
    // Only the first seven letters of the alphabet are drawn, which keeps the needle ASCII while
    // the text may still hold U+00E9.
    for (char16_t& c : needle) c = alphabet[random() % 7];
    std::u16string lowerText = text;
    std::u16string lowerNeedle = needle;
    // Case is folded by hand for A to Z, so the expected position does not depend on the matcher's
    // own folding.
    for (auto* s : {&lowerText, &lowerNeedle}) {
      for (char16_t& c : *s) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    // The start ranges from 0 to one past the end of the text, so starts with nothing left to
    // search are covered too.
    const std::uint64_t from = random() % (text.size() + 2);
    auto m = matcher(needle);
    const std::size_t expected = lowerText.find(lowerNeedle, std::min<std::size_t>(from, text.size()));
    auto found = m->find(text, from);
    ASSERT_TRUE(found);
    if (expected == std::u16string::npos) {
      EXPECT_FALSE(found->found) << toUtf8(needle) << " in " << toUtf8(text);
    } else {
      EXPECT_EQ(found->begin, expected) << toUtf8(needle) << " in " << toUtf8(text);
    }
  }
}

TEST(TextMatcherTest, RegularExpressionsSkipEmptyMatchesAndHalfCharacters) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view text;
    std::uint64_t from;
    bool last;
    std::string expected;
  };
  // "x*" matches emptily at 0 in "axx"; that match is skipped and the search goes on to [1,3). In
  // the last row the first "ERROR code=7" starts at 0, before the start of 1, so the one at 13 is
  // reported.
  const Case kCases[] = {
      {u"a*", u"bbb", 0, false, "none"},
      {u"x*", u"axx", 0, false, "[1,3)"},
      {u"b", u"abab", 2, true, "[1,2)"},
      {u"b", u"abab", 4, true, "[3,4)"},
      {u"b", u"abab", 0, true, "none"},
      {u".", u"\U0001F600x", 1, false, "[2,3)"},   // a start inside a pair moves past its low half
      {u"x?", u"\U0001F600x", 0, false, "[2,3)"},  // an empty match before a pair steps over both halves
      {u"ERROR code=\\d+", u"ERROR code=7 ERROR code=12", 1, false, "[13,26)"},
  };
  for (const auto& c : kCases) {
    auto m = matcher(std::u16string(c.pattern), true, true);
    auto found = c.last ? m->findLast(c.text, c.from) : m->find(c.text, c.from);
    EXPECT_EQ(spanText(found), c.expected) << toUtf8(c.pattern) << " in " << toUtf8(c.text);
  }
}

// A line the pattern (a+)+$ exceeds its limits on.
const std::u16string kCatastrophic = std::u16string(30, u'a') + u"b";

TEST(TextMatcherTest, ARegexOverItsLimitFailsThatCallOnly) {
  // Thirty letters can be shared out among the rounds of the nested group in 2^29 ways, and the
  // final b makes each of them fail at the $, which is what uses up the limit.
  auto m = matcher(u"(a+)+$", true, true);
  auto failed = m->find(kCatastrophic, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::LimitExceeded);
  EXPECT_STREQ(failed.error().context, "Regex complexity limit exceeded on a line - simplify the pattern");
  // The same matcher is used again on purpose: the earlier failure must leave no state behind that
  // spoils a later line.
  EXPECT_EQ(spanText(m->find(u"aaa", 0)), "[0,3)");
}

TEST(TextMatcherTest, ACaseSensitivePrefixThatIsAbsentAnswersWithoutTheEngine) {
  // The pattern would exceed its limit on this line if the engine ran.
  auto m = matcher(u"abc(a+)+$", true, true);
  EXPECT_EQ(spanText(m->find(kCatastrophic, 0)), "none");
  // This tests the result itself, not its found flag: with "abc" present the engine has to run,
  // and an error is expected, not a miss.
  EXPECT_FALSE(m->find(u"abc" + kCatastrophic, 0));
}

TEST(TextMatcherTest, FieldConditionsSpanTheField) {
  struct Case {
    std::u16string_view condition;
    bool matchCase;
    std::u16string_view line;
    std::string expected;
  };
  // A comparison spans the value with its quotes, [9,16) for "error" in the first line. A missing
  // field has nothing to point at, so the match is the first character, [0,1).
  const Case kCases[] = {
      {u"level = ERROR", false, u"{\"level\":\"error\",\"n\":1}", "[9,16)"},
      {u"level = ERROR", true, u"{\"level\":\"error\",\"n\":1}", "none"},
      {u"n exists", false, u"{\"level\":\"error\",\"n\":1}", "[17,22)"},  // from the name
      {u"user missing", false, u"{\"level\":\"error\"}", "[0,1)"},
      {u"user missing", false, u"", "none"},  // an empty line parses to no record
  };
  for (const auto& c : kCases) {
    auto m = matcher(std::u16string(c.condition), false, c.matchCase, true);
    EXPECT_EQ(spanText(m->find(c.line, 0)), c.expected) << toUtf8(c.condition) << " on " << toUtf8(c.line);
  }
  auto m = matcher(u"n exists", false, false, true);
  const std::u16string_view line = u"{\"level\":\"error\",\"n\":1}";
  // The match starts at the name's opening quote, offset 17, so a forward search from 18 is
  // already past it, while a backward search needs a bound above 17.
  EXPECT_EQ(spanText(m->find(line, 18)), "none");
  EXPECT_EQ(spanText(m->findLast(line, 18)), "[17,22)");
  EXPECT_EQ(spanText(m->findLast(line, 17)), "none");
}

TEST(TextMatcherTest, MatchCaseFieldConditionsRejectLinesWithoutTheValueUnlessTheFormatRewritesValues) {
  auto syslog = makeSharedFormatContext(makeFormatContext(kFormatSyslog5424, {}, {}));
  const std::u16string_view line = u"<11>1 2024-01-02T03:04:05Z host app 1 - - disk full";
  // The severity word is derived from the priority, never written in the line.
  auto m = matcher(u"severity = err", false, true, true, syslog);
  // Priority 11 is 1 * 8 + 3, and severity 3 is err. The word "err" is nowhere in the line, so
  // rejecting lines that lack the value's text would lose this match. The span covers the digits
  // "11", from which the value comes.
  EXPECT_EQ(spanText(m->find(line, 0)), "[1,3)");
  auto plain = matcher(u"level = ERROR", false, true, true);
  EXPECT_FALSE(plain->find(u"{\"level\":\"error\"}", 0)->found);
}

TEST(TextMatcherTest, NumberConditionsReadDecimalFormsOnly) {
  struct Case {
    std::u16string_view condition;
    std::u16string_view value;
    bool found;
  };
  const Case kCases[] = {
      {u"x > 500", u"inf", false},  {u"x > 500", u"+Infinity", false}, {u"x < 500", u"-INF", false},
      {u"x < 500", u"nan", false},  {u"x <= 500", u"-NaN", false},     {u"x >= 500", u"5e2", true},
      {u"x > 500", u" 503 ", true}, {u"x < 0", u"-0.5", true},
  };
  for (const auto& c : kCases) {
    auto m = matcher(std::u16string(c.condition), false, false, true);
    // The value is written as a quoted string, so that words such as inf and padded numbers remain
    // valid JSON and reach the number comparison.
    const std::u16string line = u"{\"x\":\"" + std::u16string(c.value) + u"\"}";
    // Infinity and NaN words satisfy no comparison, not even "inf" with > 500, while "5e2" counts
    // as 500 and the spaces around 503 are ignored.
    EXPECT_EQ(m->find(line, 0)->found, c.found) << toUtf8(c.condition) << " on " << toUtf8(line);
  }
}

}  // namespace
}  // namespace qv
