/*
 * Parses the text typed into an event filter (ids, levels, providers) and turns filters back into
 * a one-line description. The parsers return either a value or a message for the user, and the
 * tests compare those messages word for word. The provider tests sit beside those of xpathLiteral,
 * because a name that cannot be quoted in a query is refused while parsing.
 */
#include "eventlog/filter/EventFilterText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

TEST(EventFilterTextTest, ReadsEventIdLists) {
  struct Case {
    std::u16string_view text;
    std::string answer;  // the message, or the ranges as "low-high" with "!" for an exclusion
  };
  // A leading hyphen excludes, a later one makes a range, and a single id becomes a range with
  // equal ends. So "-1000" excludes 1000, and "-7036-7034" is an exclusion whose range is
  // reversed. "000001" is refused although its value would be in range.
  const Case cases[] = {
      {u"7031, 7034-7036;-1000", "7031-7031 7034-7036 !1000-1000"},
      {u"0 65535", "0-0 65535-65535"},
      {u" , ", "no event ID given"},
      {u"65536", "'65536' is not an event ID (0-65535)"},
      {u"000001", "'000001' is not an event ID (0-65535)"},
      {u"x", "'x' is not an event ID (0-65535)"},
      {u"-7036-7034", "'-7036-7034': the range is reversed"},
      {u"7034-", "'7034-' is not an event ID range (like 7034-7036)"},
      {u"1-2-3", "'1-2-3' is not an event ID range (like 7034-7036)"},
  };
  for (const Case& c : cases) {
    const auto result = parseEventIdList(c.text);
    std::string answer;
    if (!result) {
      answer = utf16ToUtf8(result.problem());
    } else {
      const EventIdList& list = *result;
      // Includes are written before excludes, whatever their order in the text.
      const auto add = [&](const auto& ranges, const char* mark) {
        for (const auto& [low, high] : ranges) {
          if (!answer.empty()) answer += ' ';
          answer += mark + std::to_string(low) + "-" + std::to_string(high);
        }
      };
      add(list.includes, "");
      add(list.excludes, "!");
    }
    EXPECT_EQ(answer, c.answer) << utf16ToUtf8(c.text);
  }
  std::u16string many;
  // The same id 33 times still exceeds the limit: repeated entries count.
  for (int i = 0; i < 33; ++i) many += u"1,";
  EXPECT_EQ(test::problemOf(parseEventIdList(many)), u"at most 32 event IDs or ranges");
}

TEST(EventFilterTextTest, ReadsLevelsAndProviders) {
  // Names match in any case and may be shortened, and the number 5 stands for verbose.
  EXPECT_EQ(parseEventLevels(u"CRIT, information;5").value(),
            kEventLevelCritical | kEventLevelInformation | kEventLevelVerbose);
  EXPECT_EQ(parseEventLevels(u"error all").value(), kEventLevelsAll);
  EXPECT_EQ(test::problemOf(parseEventLevels(u" ")),
            u"no level given (critical, error, warning, information, verbose)");
  EXPECT_EQ(test::problemOf(parseEventLevels(u"error,loud")),
            u"unknown level 'loud' (critical, error, warning, information, verbose)");

  // Only semicolons separate providers, since names may contain spaces. Names are trimmed, empty
  // parts skipped and repeats dropped, with the first position kept.
  EXPECT_EQ(parseEventProviders(u" Disk ; Service Control Manager;;Disk").value(),
            (std::vector<std::u16string>{u"Disk", u"Service Control Manager"}));
  EXPECT_EQ(test::problemOf(parseEventProviders(u"a'b\"c")), u"the provider name 'a'b\"c' cannot be queried");
  std::u16string many;
  // The names differ, p0 to p32, because repeats would be dropped.
  for (int i = 0; i < 33; ++i) many += u"p" + utf8ToUtf16(std::to_string(i)) + u";";
  EXPECT_EQ(test::problemOf(parseEventProviders(many)), u"at most 32 providers");

  // XPath 1.0 has no escape inside a literal: an apostrophe forces double quotes, and a name with
  // both kinds has no literal.
  EXPECT_EQ(xpathLiteral(u"Disk"), u"'Disk'");
  EXPECT_EQ(xpathLiteral(u"it's"), u"\"it's\"");
  EXPECT_FALSE(xpathLiteral(u"it's \"x\"").has_value());
}

TEST(EventFilterTextTest, DescribesAFilterOnOneLine) {
  EXPECT_EQ(eventLevelName(0), u"All levels");
  EXPECT_EQ(eventLevelName(kEventLevelsAll), u"All levels");
  // Zero means no restriction, but a mask of 0x01 matches no named level and gives an empty text.
  EXPECT_EQ(eventLevelName(0x01), u"");
  EXPECT_EQ(eventLevelName(kEventLevelError | kEventLevelInformation), u"Error, Information");
  EXPECT_EQ(joinProviders({u"A", u"B"}), u"A; B");

  EXPECT_EQ(describeEventFilter(EventFilter{}), u"All events");
  EXPECT_TRUE(EventFilter{}.isEmpty());
  EXPECT_EQ(describeEventFilter(EventFilter{0, {}, {}, u"disk", {}}), u"Text: disk");
  // Parts without a value are left out, and the id text is trimmed.
  EXPECT_EQ(describeEventFilter(EventFilter{kEventLevelError, {u"A", u"B"}, u" 7034 ", u"x", {}}),
            u"Error · Provider: A, B · ID: 7034 · Text: x");
  // The query has 92 units. It replaces the level in the description, its line break becomes a
  // space, and at most 61 units follow the seven of "XPath: ".
  const std::u16string longQuery = u"*[System[\n" + std::u16string(80, u'a') + u"]]";
  const std::u16string described = describeEventFilter(EventFilter{kEventLevelError, {}, {}, {}, longQuery});
  EXPECT_TRUE(described.starts_with(u"XPath: *[System[ aaa")) << utf16ToUtf8(described);
  EXPECT_EQ(described.find(u'\n'), std::u16string::npos);
  EXPECT_LE(described.size(), 7u + 61u);
}

}  // namespace
}  // namespace qv
