/*
 * Checks how metrics dropped on a view join its list and how the outcome is put into words.
 * mergeDroppedMetrics gives the merged list together with the keys it added, the keys that were
 * there before and a count of those that found no room. metricsAddedText words the same report, so
 * the second test fills reports by hand and needs no merge.
 */
#include "workspace/metricsdrop/MergeDroppedMetrics.h"

#include <gtest/gtest.h>

#include "app/metrics/MetricsAddedText.h"
#include "core/base/Format.h"

namespace qv {
namespace {

MetricDefinition metricKeyed(std::u16string key) {
  MetricDefinition metric;
  metric.key = std::move(key);
  return metric;
}

// Keys are the prefix and the index (old0, old1, ...), so lists made with different prefixes share
// no key.
std::vector<MetricDefinition> metricsKeyed(std::size_t count, std::u16string_view prefix) {
  std::vector<MetricDefinition> metrics;
  for (std::size_t i = 0; i < count; ++i) metrics.push_back(metricKeyed(format(u"{}{}", prefix, i)));
  return metrics;
}

TEST(MergeDroppedMetricsTest, NewMetricsJoinOnceAndTheLimitLeavesTheRestOut) {
  // A repeated drop item is counted once, whether it was there before or added by this drop.
  const MergedMetrics merged = mergeDroppedMetrics(
      {metricKeyed(u"a"), metricKeyed(u"b")},
      {metricKeyed(u"c"), metricKeyed(u"a"), metricKeyed(u"c"), metricKeyed(u"a"), metricKeyed(u"d")});
  ASSERT_EQ(merged.metrics.size(), 4u);
  EXPECT_EQ(merged.added, (std::vector<std::u16string>{u"c", u"d"}));
  EXPECT_EQ(merged.already, (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(merged.leftOut, 0u);

  // 63 metrics under a limit of 64 leave one free place: one of the three new ones is added and
  // two are counted as left out.
  const MergedMetrics full = mergeDroppedMetrics(metricsKeyed(63, u"old"), metricsKeyed(3, u"new"));
  EXPECT_EQ(full.metrics.size(), 64u);
  EXPECT_EQ(full.added.size(), 1u);
  EXPECT_EQ(full.leftOut, 2u);
}

TEST(MergeDroppedMetricsTest, TheStatusSaysWhatWasAddedWhatWasThereAndWhatDidNotFit) {
  struct Case {
    std::size_t added, already, leftOut;
    std::u16string_view text;
  };
  const Case cases[] = {
      {0, 0, 0, u"Nothing added to V."},
      {0, 1, 0, u"Nothing added to V - it is there already."},
      {1, 1, 0, u"Added 1 metric to V - 1 was there already."},
      {2, 3, 0, u"Added 2 metrics to V - 3 were there already."},
      {1, 0, 4, u"Added 1 metric to V - 4 not added (at most 64 metrics in a view)."},
  };
  for (const Case& c : cases) {
    MergedMetrics report;
    // The text depends on how many keys there are, so repeating one key is enough.
    report.added.assign(c.added, u"k");
    report.already.assign(c.already, u"k");
    report.leftOut = c.leftOut;
    EXPECT_EQ(app::metricsAddedText(report, u"V"), c.text);
  }
}

}  // namespace
}  // namespace qv
