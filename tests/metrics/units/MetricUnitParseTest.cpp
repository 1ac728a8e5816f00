// Values typed with a unit: the number's grammar, each unit's suffixes and their factors.

#include "metrics/units/MetricUnitParse.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

// Each text is parsed for a given unit, which decides the suffixes allowed: "5 %" is refused for a
// count, though "90 %" is a valid percentage.
TEST(MetricUnitParseTest, ReadsTheNumberAndTheSuffixOfEachUnit) {
  struct Case {
    const char16_t* text;
    MetricUnit unit;
    // No value means that the text must be refused.
    std::optional<double> value;
  };
  // Decimal and binary suffixes differ: "2 kb" is 2 * 1000 and "2 KiB" is 2 * 1024, so "1.5 GiB"
  // gives 1.5 * 1073741824 = 1610612736. Times are turned into seconds, 200 ms into 0.2. A bare
  // number is taken in the base unit. The last row casts 9 to the unit type, and even a plain "5"
  // is refused for it.
  const Case cases[] = {
      {u"1,024", MetricUnit::Count, 1024},
      {u"  -12.5 ", MetricUnit::Count, -12.5},
      {u"+7", MetricUnit::Count, 7},
      {u"1,234,567", MetricUnit::Count, 1234567},
      {u"90", MetricUnit::Percent, 90},
      {u"90 %", MetricUnit::Percent, 90},
      {u"1.5 GiB", MetricUnit::Bytes, 1610612736},
      {u"2 kb", MetricUnit::Bytes, 2000},
      {u"2 KiB", MetricUnit::Bytes, 2048},
      {u"3 bytes", MetricUnit::Bytes, 3},
      {u"1 TiB", MetricUnit::Bytes, 1099511627776.0},
      {u"10MB/s", MetricUnit::BytesPerSecond, 10'000'000},
      {u"4 MiB/sec", MetricUnit::BytesPerSecond, 4 * 1048576.0},
      {u"512", MetricUnit::BytesPerSecond, 512},
      {u"150 /s", MetricUnit::PerSecond, 150},
      {u"150/sec", MetricUnit::PerSecond, 150},
      {u"200 ms", MetricUnit::Seconds, 0.2},
      {u"250 us", MetricUnit::Seconds, 0.00025},
      {u"250 \u00b5s", MetricUnit::Seconds, 0.00025},
      {u"2 min", MetricUnit::Seconds, 120},
      {u"3 sec", MetricUnit::Seconds, 3},
      // Refused: malformed thousands groups, a bare point, no digits, a suffix of another unit.
      {u"1,02", MetricUnit::Count, std::nullopt},
      {u"1,0000", MetricUnit::Count, std::nullopt},
      {u",100", MetricUnit::Count, std::nullopt},
      {u"12,345,67", MetricUnit::Count, std::nullopt},
      {u"5.", MetricUnit::Count, std::nullopt},
      {u".5", MetricUnit::Count, std::nullopt},
      {u"", MetricUnit::Count, std::nullopt},
      {u"-", MetricUnit::Count, std::nullopt},
      {u"5 %", MetricUnit::Count, std::nullopt},
      {u"5 ms", MetricUnit::Bytes, std::nullopt},
      {u"5 PB", MetricUnit::Bytes, std::nullopt},
      {u"5 MB/s", MetricUnit::Bytes, std::nullopt},
      {u"5 h", MetricUnit::Seconds, std::nullopt},
      {u"1e3", MetricUnit::Count, std::nullopt},
      {u"5", static_cast<MetricUnit>(9), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> value = parseMetricUnit(c.text, c.unit);
    const std::u16string text = c.text;
    // Each character is narrowed on its own, which is enough to recognise the case in a failure
    // message.
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    // Stops the test at the first case where one side has a value and the other has none.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
      // Compares with a tolerance of a few units in the last place, since factors such as 0.001
      // have no exact binary form.
      EXPECT_DOUBLE_EQ(*value, *c.value);
    }
  }
}

}  // namespace
}  // namespace qv
