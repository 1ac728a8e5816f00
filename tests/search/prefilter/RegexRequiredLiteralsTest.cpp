#include "search/prefilter/RegexRequiredLiterals.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "search/matchers/TextMatcher.h"

namespace qv {
namespace {

TEST(RegexRequiredLiteralsTest, ReadsTheTopLevelRunsAndStopsWhereItCannotFollow) {
  struct Case {
    std::u16string_view pattern;
    std::vector<std::u16string> literals;
  };
  const Case kCases[] = {
      {u"ERROR.*timeout after [0-9]+ms", {u"ERROR", u"timeout after "}},  // "ms" is too short
      {u"abcd+efg", {u"abc", u"efg"}},                                    // the quantified d is not needed
      {u"abc{2}def\\d{1,3}ghi x{,4}jkl", {u"ab", u"def", u"ghi ", u"jkl"}},
      {u"ab\\.cd\\bxyz", {u"ab.cd", u"xyz"}},
      {u"^abc$", {u"abc"}},
      {u"a.*?bcd++efg", {u"bc", u"efg"}},
      {u"[a\\]b]xyz[^]q]uvw[[:digit:]]rst", {u"xyz", u"uvw", u"rst"}},
      {u"abc(def)ghi", {u"abc"}},  // a group may set options for what follows
      {u"abc\\Qdef\\E", {u"ab"}},  // \Q\E may be empty: a quantifier after it would be c's
      {u"xabc\\E?def", {u"xab"}},
      {u"abcd(?#note)?ef", {u"abc"}},
      {u"abc\\u0041bcd", {u"abc"}},
      {u"abc\\x41bcd", {u"abc"}},
      {u"abc{ 2 }def", {}},  // a brace PCRE2 may read as a quantifier
      {u"abc{x}def", {}},
      {u"[\\Q]abc\\E]xyz", {}},  // \Q may hide the class's end
      {u"foo(bar|baz)qux", {}},  // an alternation anywhere
      {u"caf\u00e9 latte", {u"caf", u" latte"}},
      {u"(?i)error", {}},
  };
  for (const Case& c : kCases) {
    std::vector<std::u16string> got = regexRequiredLiterals(c.pattern);
    std::vector<std::u16string> want;
    for (const std::u16string& literal : c.literals) {
      if (literal.size() >= 3) want.push_back(literal);
    }
    EXPECT_EQ(got, want) << toUtf8(c.pattern);
  }
}

// Over random patterns and lines, a line the case-sensitive expression matches holds every literal.
TEST(RegexRequiredLiteralsTest, EveryMatchedLineHoldsTheLiterals) {
  const std::u16string_view pieces[] = {u"a",   u"b",    u"ab",   u"c",    u".",   u"*",   u"+",  u"?",
                                        u"{2}", u"{1,}", u"[ab]", u"\\d",  u"\\b", u"(",   u")",  u"\\.",
                                        u"^",   u"$",    u"|",    u"[^a]", u"\\Q", u"\\E", u"?+", u" "};
  const char16_t subjectUnits[] = u"abcab.c 12\u00e9";
  std::mt19937 random(11);
  int checked = 0;
  for (int round = 0; round < 4000; ++round) {
    std::u16string pattern;
    const int count = 2 + static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) pattern += pieces[random() % std::size(pieces)];
    SearchQuery query{pattern, true, true};
    auto matcher = makeTextMatcher(query);
    if (!matcher) continue;
    const std::vector<std::u16string> literals = regexRequiredLiterals(pattern, 1);
    for (int s = 0; s < 30; ++s) {
      std::u16string line;
      const int length = static_cast<int>(random() % 16);
      for (int i = 0; i < length; ++i) line += subjectUnits[random() % (std::size(subjectUnits) - 1)];
      auto match = (*matcher)->find(line, 0);
      if (!match || !match->found) continue;
      ++checked;
      for (const std::u16string& literal : literals) {
        EXPECT_NE(line.find(literal), std::u16string::npos)
            << toUtf8(pattern) << " matched '" << toUtf8(line) << "' without '" << toUtf8(literal) << "'";
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace qv
