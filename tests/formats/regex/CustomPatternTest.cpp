/*
 * Checks two ways of running a user's regular expression: a custom pattern that splits a line into
 * named groups, and a CaptureRegex that extracts the range of one group. Patterns are compiled
 * first, and a refusal carries a text for the user. The compiled code then goes to match settings,
 * to a search over the start of a text, or into a capture that takes ownership of it.
 */
#include "formats/regex/CustomPattern.h"

#include <gtest/gtest.h>

#include "core/regex/RegexMatch.h"
#include "core/text/utf/Utf.h"
#include "formats/regex/CaptureRegex.h"
#include "formats/regex/ProfileRegex.h"

namespace qv {
namespace {

using Names = std::vector<std::u16string>;

TEST(CustomPattern, GroupNamesFollowTheOpeningParentheses) {
  struct Case {
    std::u16string_view pattern;
    Names names;
  };
  // Entry 0 stands for the whole match and has no name, so a group's number is its index here.
  // Unnamed groups hold an empty name to keep that numbering, while (?:a), (?=b) and (?!c) capture
  // nothing and add no entry.
  const Case cases[] = {
      {u"^(?<timestamp>\\S+) (\\w+) (?<message>.*)$", {u"", u"timestamp", u"", u"message"}},
      {u"\\((?<a>x)\\)", {u"", u"a"}},  // escaped parentheses open no group
      {u"^[(\\[](?<level>\\w+)[)\\]] (?<msg>.*)", {u"", u"level", u"msg"}},  // nor do those in a class
      {u"[^)(](?<a>x)", {u"", u"a"}},
      {u"[]()](?<a>x)", {u"", u"", u"a"}},  // "[]" is a class of its own: "()" is a group
      {u"(?:a)(?=b)(?!c)(?<d>d)", {u"", u"d"}},
  };
  for (const auto& c : cases) {
    auto compiled = compileCustomPattern(c.pattern);
    ASSERT_TRUE(compiled) << toUtf8(c.pattern) << ": " << toUtf8(compiled.problem());
    EXPECT_EQ((*compiled)->groupNames, c.names) << toUtf8(c.pattern);
  }
}

TEST(CustomPattern, NamesReadTheGroupsThatMatched) {
  // The class holds a literal parenthesis. Counting it as a group would shift the names, and
  // message would no longer be group 2.
  auto compiled = compileCustomPattern(u"^\\[(?<level>[A-Z(]+)\\] (?<message>.*)$");
  ASSERT_TRUE(compiled) << toUtf8(compiled.problem());
  auto settings = RegexMatchSettings::create((*compiled)->regex);
  ASSERT_TRUE(settings);
  std::u16string_view line = u"[WARN] disk almost full";
  ASSERT_TRUE(settings->match(line, 0).value());
  ASSERT_EQ((*compiled)->groupNames.size(), 3u);
  // Spans are half open: WARN fills the indexes 1 to 4 of the line, so its span ends at 5.
  EXPECT_EQ(settings->group(1), (RegexSpan{1, 5}));
  EXPECT_EQ(settings->group(2), (RegexSpan{7, line.size()}));
}

TEST(CustomPattern, Errors) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view error;
  };
  // An empty pattern and a group name without its closing > have texts of their own; the other
  // refusals share one general text, whether the construct is unsupported or the syntax is broken.
  const Case cases[] = {
      {u"", u"No custom pattern configured (settings: format.customPattern)"},
      {u"(?<name\\w+", u"Unterminated group name"},
      {u"(?<=a)b", u"Invalid custom pattern"},
      {u"(?<!a)b", u"Invalid custom pattern"},
      {u"(?i)abc", u"Invalid custom pattern"},
      {u"(abc", u"Invalid custom pattern"},
      {u"a{2,1}", u"Invalid custom pattern"},
  };
  for (const auto& c : cases) {
    const auto refused = compileCustomPattern(c.pattern);
    ASSERT_FALSE(refused) << toUtf8(c.pattern);
    EXPECT_EQ(refused.problem(), c.error) << toUtf8(c.pattern);
  }
}

TEST(CustomPattern, SearchLooksOnlyAtTheFirst4096Characters) {
  auto compiled = compileCustomPattern(u"needle");
  ASSERT_TRUE(compiled);
  // 4090 + 6 = 4096, so this needle ends exactly at the limit. One more x pushes its last letter
  // out of the searched part, and a partly visible needle is no match.
  std::u16string early = std::u16string(4090, u'x') + u"needle";
  std::u16string late = std::u16string(4091, u'x') + u"needle";
  EXPECT_TRUE(searchPatternPrefix(compiled->get(), early));
  EXPECT_FALSE(searchPatternPrefix(compiled->get(), late));
  EXPECT_FALSE(searchPatternPrefix(nullptr, u"needle"));

  // The nested repetition can divide 40 letters in a huge number of ways, and the final ! makes
  // each of them fail at $.
  auto heavy = compileCustomPattern(u"(a+)+$");
  ASSERT_TRUE(heavy);
  EXPECT_FALSE(searchPatternPrefix(heavy->get(), std::u16string(40, u'a') + u"!"));  // gives up: false
}

TEST(CustomPattern, ErrorTextsOfStandardCodes) {
  EXPECT_EQ(regexErrorText(4), u"unmatched '['");
  EXPECT_EQ(regexErrorText(7), u"invalid repetition count in '{}'");
  EXPECT_EQ(regexErrorText(12), u"the pattern needs too much memory");
  // Codes without a text of their own, negative ones included, share the general wording, so the
  // caller gets a usable message for them too.
  EXPECT_EQ(regexErrorText(13), u"invalid pattern");
  EXPECT_EQ(regexErrorText(-1), u"invalid pattern");
}

// Compiles the pattern and moves the code into a capture for the given group number. The literal
// is a text that a match must contain; extract looks for it before it runs the pattern.
CaptureRegex makeCapture(std::u16string_view pattern, std::uint32_t group, std::u16string literal) {
  auto code = compileRegex(pattern, true);
  EXPECT_TRUE(code);
  auto capture = CaptureRegex::create(std::move(*code), group, std::move(literal));
  EXPECT_TRUE(capture);
  return std::move(*capture);
}

TEST(CaptureRegex, ExtractsTheGroupOrNothing) {
  CaptureRegex capture = makeCapture(u"user=(\\w+)(?: id=(\\d+))?", 1, u"user=");
  struct Case {
    std::u16string_view text;
    std::optional<CaptureRange> range;
  };
  // In the first text ann fills the indexes 11 to 13. The last one contains the literal, so the
  // pattern does run, but \w+ needs a word character right after the equals sign and finds a
  // blank.
  const Case cases[] = {
      {u"login user=ann id=7", CaptureRange{11, 14}},
      {u"no such field", std::nullopt},  // literal missing: the pattern is not run
      {u"user= nothing", std::nullopt},
  };
  for (const auto& c : cases) {
    auto range = capture.extract(c.text);
    // Two levels are checked: the outer result tells whether the engine ran without an error, the
    // inner optional whether the group took part in a match.
    ASSERT_TRUE(range) << toUtf8(c.text);
    EXPECT_EQ(*range, c.range) << toUtf8(c.text);
  }
  CaptureRegex optional = makeCapture(u"user=(\\w+)(?: id=(\\d+))?", 2, u"user=");
  EXPECT_EQ(optional.extract(u"user=ann").value(), std::nullopt);  // group took no part
  EXPECT_EQ(optional.extract(u"user=ann id=42").value(), (CaptureRange{12, 14}));
}

TEST(CaptureRegex, EngineLimitsAreErrorsAndTheCaptureStaysUsable) {
  CaptureRegex capture = makeCapture(u"(a+)+$", 1, u"");
  // Over ten million letters exceed what the engine may spend on this pattern. That must surface
  // as an error, not as an empty result, which would read as no match.
  auto failed = capture.extract(std::u16string(10u << 20, u'a') + u"!");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::LimitExceeded);
  EXPECT_EQ(capture.extract(u"aaa").value(), (CaptureRange{0, 3}));
}

}  // namespace
}  // namespace qv
