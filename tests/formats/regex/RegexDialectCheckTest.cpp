/*
 * Checks the step that accepts or refuses a pattern written in an ECMAScript-like dialect before
 * it is used. An accepted pattern yields a compiled regex and its group names. A refused one
 * yields an error text, with a position if the dialect check itself found the problem and without
 * one if the regex engine did.
 */
#include "formats/regex/RegexDialectCheck.h"

#include <gtest/gtest.h>

#include "core/regex/RegexMatch.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using DialectNames = std::vector<std::u16string>;

// Needs an accepted pattern, since it dereferences checked.regex. An engine error while matching
// counts as no match, as does a plain miss.
bool matches(const CheckedPattern& checked, std::u16string_view subject) {
  auto settings = RegexMatchSettings::create(*checked.regex);
  auto found = settings->match(subject, 0);
  return found && *found;
}

TEST(RegexDialectCheck, AcceptedPatternsKeepTheirGroupNamesInOrder) {
  struct Case {
    std::u16string_view pattern;
    DialectNames names;
  };
  // Unlike the names of compileCustomPattern, this list has no entry for the whole match: its
  // first entry belongs to group 1. An unnamed capturing group holds an empty name, so
  // (\d+)-(?<n>\d+) gives an empty name and n.
  const Case cases[] = {
      {u"(?i)^error", {}},
      {u"(?<ts>\\d+) (?<lvl>\\w+)", {u"ts", u"lvl"}},
      {u"(\\d+)-(?<n>\\d+)", {u"", u"n"}},
      {u"(?P<_x1>a)(?:b)(?=c)(?!d)(e)", {u"_x1", u""}},
      {u"[(]\\((?<a>x)[^)]", {u"a"}},  // parentheses in a class or escaped open no group
      {u"[]a]", {}},                   // an empty class followed by "a]"
      {u"\\u00F3(x)", {u""}},
  };
  for (const auto& c : cases) {
    CheckedPattern checked = checkRegexDialect(c.pattern);
    EXPECT_TRUE(checked.regex) << toUtf8(c.pattern) << ": " << toUtf8(checked.error);
    EXPECT_TRUE(checked.error.empty());
    EXPECT_FALSE(checked.position);
    EXPECT_EQ(checked.groupNames, c.names) << toUtf8(c.pattern);
  }
}

TEST(RegexDialectCheck, TranslatedPatternsMatchAsWritten) {
  // (?i) is accepted at the very start of a pattern, where it makes the whole pattern ignore case;
  // further in, it is refused as an unknown group construct.
  CheckedPattern caseless = checkRegexDialect(u"(?i)^error");
  EXPECT_TRUE(matches(caseless, u"ERROR: disk"));
  CheckedPattern named = checkRegexDialect(u"^(?<ts>\\d+) (?<lvl>\\w+)$");
  EXPECT_TRUE(matches(named, u"12 INFO"));
  EXPECT_FALSE(matches(checkRegexDialect(u"error"), u"ERROR"));
  EXPECT_FALSE(matches(checkRegexDialect(u"[]a]"), u"a"));  // "[]" matches nothing
  EXPECT_TRUE(matches(checkRegexDialect(u"^\\u00F3$"), u"\u00F3"));
  // The subject is the Arabic-Indic digit three, a digit in Unicode but not one of 0 to 9.
  EXPECT_FALSE(matches(checkRegexDialect(u"^\\d$"), u"\u0663"));  // \d is ASCII, as in ECMAScript
}

TEST(RegexDialectCheck, RefusalsNameTheFirstProblemAndItsPosition) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view error;
    std::uint64_t position;
  };
  // The position field counts from 0 and the text from 1. A bad name is reported where the name
  // starts, not at its parenthesis: in (?<a>x)(?<a>y) the second group opens at 7 and its name at
  // 10, shown as 11. In (a(b) the only closing parenthesis ends the inner group, so the outer one
  // at 0 is left open.
  const Case cases[] = {
      {u"^(?i)error", u"unknown group construct (?i at position 2", 1},
      {u"(?<1a>x)", u"invalid group name \"1a\" at position 4", 3},
      {u"(?<a>x)(?<a>y)", u"duplicate group name \"a\" at position 11", 10},
      {u"(?<=a)b", u"look-behind (?<= / (?<! is not supported at position 1", 0},
      {u"x(?<!a)b", u"look-behind (?<= / (?<! is not supported at position 2", 1},
      {u"a)", u"unmatched ')' at position 2", 1},
      {u"(a(b)", u"unmatched '(' at position 1", 0},
      {u"[a-z", u"unmatched '['", 0},
      {u"[a\\]", u"unmatched '['", 0},
      {u"ab\\", u"'\\' at the end of the pattern at position 3", 2},
      {u"(?", u"incomplete group at position 1", 0},
      {u"(?Px)", u"unknown group construct at position 1", 0},
      {u"(?P", u"unknown group construct at position 1", 0},
      {u"(?<name", u"unterminated group name at position 1", 0},
      {u"(?<>x)", u"invalid group name \"\" at position 4", 3},
  };
  for (const auto& c : cases) {
    CheckedPattern checked = checkRegexDialect(c.pattern);
    EXPECT_FALSE(checked.regex) << toUtf8(c.pattern);
    // rfind with start 0 can only match at the beginning, so this tests a prefix; whatever follows
    // the expected text is not compared.
    EXPECT_EQ(checked.error.rfind(c.error, 0), 0u) << toUtf8(c.pattern) << ": " << toUtf8(checked.error);
    EXPECT_EQ(checked.position, c.position) << toUtf8(c.pattern);
  }
}

TEST(RegexDialectCheck, EngineRefusalsCarryNoPosition) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view error;
  };
  // These patterns have balanced groups and classes, so the dialect check finds no place to point
  // at. The error is the engine's reason after a fixed prefix; (a)\2, for example, refers to a
  // second group where there is only one.
  const Case cases[] = {
      {u"a{2,1}", u"Invalid pattern: invalid repetition count in '{}'"},
      {u"*a", u"Invalid pattern: a repetition (*, +, ?, {}) has nothing to repeat"},
      {u"[z-a]", u"Invalid pattern: invalid character range"},
      {u"(a)\\2", u"Invalid pattern: invalid back reference"},
      {u"\\Q()\\E", u"Invalid pattern: invalid pattern"},  // the engine would count groups otherwise
      {u"(*ACCEPT)a", u"Invalid pattern: invalid pattern"},
  };
  for (const auto& c : cases) {
    CheckedPattern checked = checkRegexDialect(c.pattern);
    EXPECT_FALSE(checked.regex) << toUtf8(c.pattern);
    EXPECT_EQ(checked.error, c.error) << toUtf8(c.pattern);
    EXPECT_FALSE(checked.position);
    // A refused pattern hands out no names, even though (a)\2 does contain a group.
    EXPECT_TRUE(checked.groupNames.empty());
  }
}

}  // namespace
}  // namespace qv
