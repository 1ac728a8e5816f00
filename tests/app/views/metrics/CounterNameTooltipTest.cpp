#include "app/views/metrics/CounterNameTooltip.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(CounterNameTooltipTest, EnglishAlwaysAndTheSystemsNamesOnlyWhereTheyDiffer) {
  MetricDefinition metric;
  metric.object = u"Memory";
  metric.counter = u"Available Bytes";
  struct Case {
    CounterNames local;
    bool localized;
    std::u16string_view text;
  };
  // An empty local name falls back to the metric's own: with only the counter translated, the
  // system line still reads Memory. The last case sets the flag, so the metric's names count as
  // the system's and no English line follows.
  const Case cases[] = {
      {{}, false, u"English: Memory \\ Available Bytes"},
      {{u"Memory", u"Available Bytes"}, false, u"English: Memory \\ Available Bytes"},
      {{u"Speicher", u"Verfügbare Bytes"},
       false,
       u"This system: Speicher \\ Verfügbare Bytes\nEnglish: Memory \\ Available Bytes"},
      {{u"", u"Verfügbare Bytes"},
       false,
       u"This system: Memory \\ Verfügbare Bytes\nEnglish: Memory \\ Available Bytes"},
      {{}, true, u"This system: Memory \\ Available Bytes (no English name was found)"},
  };
  for (const Case& c : cases) {
    metric.localized = c.localized;
    EXPECT_EQ(counterNameTooltip(metric, c.local), c.text);
  }
}

}  // namespace
}  // namespace qv::app
