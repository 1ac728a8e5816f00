/*
 * Tests how a tool's JSON arguments are checked and read. checkArguments comes first and looks at
 * the shape and the member names; the readers integer and boolean then judge a value when it is
 * asked for and supply the default for an absent one. Date texts go through parseDateTimeText,
 * which gives 100-nanosecond ticks since 1601, and dateArgument applies the same forms to a JSON
 * value. Refusals are mostly compared by their exact message.
 */
#include "mcp/args/ToolArguments.h"

#include <gtest/gtest.h>

namespace qv::mcp {
namespace {

TEST(ToolArgumentsTest, ChecksTheObjectAndItsMemberNames) {
  auto none = checkArguments("", {"limit"});
  ASSERT_TRUE(none);
  // Empty text is accepted as no arguments at all, so the reader hands out the default 200.
  EXPECT_FALSE(none->hasRoot());
  EXPECT_EQ(none->integer("limit", 200, 1, 500).value(), 200);
  EXPECT_TRUE(checkArguments("{}", {"limit"}));

  for (const char* bad : {"[]", "\"x\"", "{broken"}) {
    const auto refused = checkArguments(bad, {"limit"});
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.problem(), u"The arguments must be a JSON object.");
  }
  // Names are matched by case: limit passes, Limit is unknown.
  const auto unknown = checkArguments(R"({"limit":1,"Limit":2})", {"limit"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.problem(), u"Unknown argument \"Limit\".");
}

TEST(ToolArgumentsTest, ReadsIntegersAndBooleansWithTheirMessages) {
  struct Case {
    const char* arguments;
    std::optional<std::int64_t> value;
  };
  // The spelling decides, not the value: 1.0 and 1e2 are refused though both are whole numbers in
  // range. A leading zero is accepted, and the 20-digit number does not fit 64 bits.
  const Case cases[] = {
      {R"({"limit":500})", 500},          {R"({"limit":0100})", 100},
      {R"({"limit":0})", std::nullopt},   {R"({"limit":1.0})", std::nullopt},
      {R"({"limit":1e2})", std::nullopt}, {R"({"limit":-1})", std::nullopt},
      {R"({"limit":"5"})", std::nullopt}, {R"({"limit":99999999999999999999})", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto arguments = checkArguments(c.arguments, {"limit"});
    // A bad value still passes here, since type and range are checked only when it is read.
    ASSERT_TRUE(arguments) << c.arguments;
    const auto limit = arguments->integer("limit", 200, 1, 500);
    ASSERT_EQ(limit.hasValue(), c.value.has_value()) << c.arguments;
    if (c.value)
      EXPECT_EQ(*limit, *c.value) << c.arguments;
    else
      EXPECT_EQ(limit.problem(), u"\"limit\" must be an integer from 1 to 500.") << c.arguments;
  }

  const auto flags = checkArguments(R"({"a":true,"b":"true"})", {"a", "b"});
  EXPECT_TRUE(flags->boolean("a", false).value());
  EXPECT_TRUE(flags->boolean("c", true).value());
  const auto text = flags->boolean("b", false);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.problem(), u"\"b\" must be true or false.");
}

TEST(ToolArgumentsTest, ParsesDateTimesOfTheAcceptedForms) {
  const std::int64_t day = daysSince1601(2026, 11, 12) * 864'000'000'000LL;
  const std::int64_t hour = 36'000'000'000LL;
  struct Case {
    const char16_t* text;
    std::optional<std::int64_t> ticks;
    bool utc;
  };
  // Digits past the seventh decimal are dropped: .123456789 gives 1'234'567 ticks. An offset is
  // subtracted to reach UTC, so 10:00+02:00 becomes 08:00 and 10:00-0130 becomes 11:30. Without Z
  // or offset the ticks keep the written time and utc stays false.
  const Case cases[] = {
      {u"2026-11-12", day, false},
      {u"2026-11-12T10:00", day + 10 * hour, false},
      {u"2026-11-12 10:00:00.5", day + 10 * hour + 5'000'000, false},
      {u"2026-11-12T10:00:00.123456789Z", day + 10 * hour + 1'234'567, true},
      {u"2026-11-12T10:00+02:00", day + 8 * hour, true},
      {u"2026-11-12T10:00-0130", day + 11 * hour + hour / 2, true},
      {u"2024-02-29", daysSince1601(2024, 2, 29) * 864'000'000'000LL, false},
      {u"2026-02-29", std::nullopt, false},
      {u"2026-11-12T24:00", std::nullopt, false},
      {u"2026-11-12T10:00+15:00", std::nullopt, false},
      {u"2026-11-12t10:00", std::nullopt, false},
      {u"1600-12-31", std::nullopt, false},
      {u"2026-11-12T10:00:00.", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto parsed = parseDateTimeText(c.text);
    ASSERT_EQ(parsed.has_value(), c.ticks.has_value())
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // A refused text has no ticks to compare, and dereferencing the empty optional would be
    // undefined behaviour.
    if (!parsed) continue;
    EXPECT_EQ(parsed->ticks, *c.ticks);
    EXPECT_EQ(parsed->utc, c.utc);
  }
  EXPECT_EQ(daysSince1601(1601, 1, 1), 0);
  EXPECT_EQ(daysSince1601(1970, 1, 1), 134'774);
}

TEST(ToolArgumentsTest, DateArgumentsTakeUtcAsIsAndRefuseOtherNodes) {
  // The Z keeps the expected ticks independent of the time zone of the machine that runs the test.
  const auto arguments = checkArguments(R"({"from":"2026-11-12T10:00:00Z","to":5})", {"from", "to"});
  EXPECT_EQ(detail::dateArgument(arguments->find("from"), "from").value(),
            daysSince1601(2026, 11, 12) * 864'000'000'000LL + 10 * 36'000'000'000LL);
  const auto number = detail::dateArgument(arguments->find("to"), "to");
  ASSERT_FALSE(number);
  EXPECT_EQ(number.problem(),
            u"\"to\" is a date and time such as \"2026-11-12T10:00:00\" (this machine's wall clock) or with "
            u"\"Z\" / an offset.");
  EXPECT_FALSE(detail::dateArgument(nullptr, "x"));
}

}  // namespace
}  // namespace qv::mcp
