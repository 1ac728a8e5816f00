#include "mcp/args/ToolArguments.h"

#include <gtest/gtest.h>

namespace qv::mcp {
namespace {

TEST(ToolArgumentsTest, ChecksTheObjectAndItsMemberNames) {
  std::u16string error;
  auto none = checkArguments("", {"limit"}, error);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->hasRoot());
  EXPECT_EQ(none->integer("limit", 200, 1, 500, error), 200);
  EXPECT_TRUE(checkArguments("{}", {"limit"}, error));

  for (const char* bad : {"[]", "\"x\"", "{broken"}) {
    EXPECT_FALSE(checkArguments(bad, {"limit"}, error)) << bad;
    EXPECT_EQ(error, u"The arguments must be a JSON object.");
  }
  EXPECT_FALSE(checkArguments(R"({"limit":1,"Limit":2})", {"limit"}, error));
  EXPECT_EQ(error, u"Unknown argument \"Limit\".");
}

TEST(ToolArgumentsTest, ReadsIntegersAndBooleansWithTheirMessages) {
  struct Case {
    const char* arguments;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {R"({"limit":500})", 500},          {R"({"limit":0100})", 100},
      {R"({"limit":0})", std::nullopt},   {R"({"limit":1.0})", std::nullopt},
      {R"({"limit":1e2})", std::nullopt}, {R"({"limit":-1})", std::nullopt},
      {R"({"limit":"5"})", std::nullopt}, {R"({"limit":99999999999999999999})", std::nullopt},
  };
  for (const Case& c : cases) {
    std::u16string error;
    const auto arguments = checkArguments(c.arguments, {"limit"}, error);
    ASSERT_TRUE(arguments) << c.arguments;
    EXPECT_EQ(arguments->integer("limit", 200, 1, 500, error), c.value) << c.arguments;
    const std::u16string expected = c.value ? u"" : u"\"limit\" must be an integer from 1 to 500.";
    EXPECT_EQ(error, expected) << c.arguments;
  }

  std::u16string error;
  const auto flags = checkArguments(R"({"a":true,"b":"true"})", {"a", "b"}, error);
  EXPECT_EQ(flags->boolean("a", false, error), true);
  EXPECT_EQ(flags->boolean("c", true, error), true);
  EXPECT_EQ(flags->boolean("b", false, error), std::nullopt);
  EXPECT_EQ(error, u"\"b\" must be true or false.");
}

TEST(ToolArgumentsTest, ParsesDateTimesOfTheAcceptedForms) {
  const std::int64_t day = daysSince1601(2026, 11, 12) * 864'000'000'000LL;
  const std::int64_t hour = 36'000'000'000LL;
  struct Case {
    const char16_t* text;
    std::optional<std::int64_t> ticks;
    bool utc;
  };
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
    if (!parsed) continue;
    EXPECT_EQ(parsed->ticks, *c.ticks);
    EXPECT_EQ(parsed->utc, c.utc);
  }
  EXPECT_EQ(daysSince1601(1601, 1, 1), 0);
  EXPECT_EQ(daysSince1601(1970, 1, 1), 134'774);
}

TEST(ToolArgumentsTest, DateArgumentsTakeUtcAsIsAndRefuseOtherNodes) {
  std::u16string error;
  const auto arguments = checkArguments(R"({"from":"2026-11-12T10:00:00Z","to":5})", {"from", "to"}, error);
  EXPECT_EQ(detail::dateArgument(arguments->find("from"), "from", error),
            daysSince1601(2026, 11, 12) * 864'000'000'000LL + 10 * 36'000'000'000LL);
  EXPECT_EQ(detail::dateArgument(arguments->find("to"), "to", error), std::nullopt);
  EXPECT_EQ(error,
            u"\"to\" is a date and time such as \"2026-11-12T10:00:00\" (this machine's wall clock) or with "
            u"\"Z\" / an offset.");
  EXPECT_EQ(detail::dateArgument(nullptr, "x", error), std::nullopt);
}

}  // namespace
}  // namespace qv::mcp
