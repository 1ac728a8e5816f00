/*
 * Runs formatMetricValue over a table of numbers and units and compares the results with exact
 * texts. Byte values are divided by 1024 up to PiB, the largest unit here, so 1.5 * 1024^6 bytes
 * read 1,536 PiB. NaN and infinity become a dash, and a unit outside the enum leaves the bare
 * number.
 */
#include "search/describe/MetricValueText.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(MetricValueText, ValuesInTheirUnits) {
  // Decimals shrink as the scaled number grows: 1,536 bytes give 1.50 KiB, 12.34 gives 12.3 /s and
  // 1,234.6 gives 1,235 /s.
  const struct {
    double value;
    MetricUnit unit;
    std::u16string_view text;
  } kCases[] = {
      {1'234'567, MetricUnit::Count, u"1,234,567"},
      {-1'234, MetricUnit::Count, u"-1,234"},
      {1.5, MetricUnit::Count, u"1.50"},
      {42.25, MetricUnit::Count, u"42.2"},
      {1e16, MetricUnit::Count, u"10,000,000,000,000,000"},
      {12.345, MetricUnit::Percent, u"12.3 %"},
      {512, MetricUnit::Bytes, u"512 B"},
      {1'536, MetricUnit::Bytes, u"1.50 KiB"},
      {10'485'760, MetricUnit::BytesPerSecond, u"10.0 MiB/s"},
      {1.5 * 1024 * 1024 * 1024 * 1024 * 1024 * 1024, MetricUnit::Bytes, u"1,536 PiB"},
      {12.34, MetricUnit::PerSecond, u"12.3 /s"},
      {1'234.6, MetricUnit::PerSecond, u"1,235 /s"},
      {0, MetricUnit::Seconds, u"0 s"},
      {0.0005, MetricUnit::Seconds, u"500 \u00b5s"},
      {0.25, MetricUnit::Seconds, u"250 ms"},
      {2.5, MetricUnit::Seconds, u"2.50 s"},
      {std::numeric_limits<double>::quiet_NaN(), MetricUnit::Percent, u"-"},
      {std::numeric_limits<double>::infinity(), MetricUnit::Count, u"-"},
      // A negative value that rounds to zero loses its sign.
      {-0.001, MetricUnit::Count, u"0.00"},
      {-0.01, MetricUnit::Percent, u"0.0 %"},
      {-0.0, MetricUnit::Count, u"0"},
      {1'234.4, static_cast<MetricUnit>(77), u"1,234"},
  };
  for (const auto& c : kCases) EXPECT_EQ(formatMetricValue(c.value, c.unit), c.text) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv
