// The Metric Sets a monitor or an alert's evidence may collect: a set bound to a process or an instance
// chosen when it is applied, or one with no metrics, is left out.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/metrics/CollectableMetricSets.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

bool holds(const std::vector<MetricSet>& sets, std::u16string_view id) {
  return std::any_of(sets.begin(), sets.end(), [&](const MetricSet& set) { return set.id == id; });
}

TEST(CollectableMetricSets, SetsBoundWhenAppliedOrWithoutMetricsAreLeftOut) {
  test::TempFolder folder;
  MetricSetStore store(folder.wide("metric-sets.json"));
  store.load();
  MetricDefinition metric;
  metric.name = u"cpu";
  metric.object = u"Processor";
  metric.counter = u"% Processor Time";
  metric.instance = u"_Total";
  MetricSet kept;
  kept.id = u"kept";
  kept.name = u"Kept";
  kept.metrics = {metric};
  MetricSet empty = kept;
  empty.id = u"empty";
  empty.name = u"Empty";
  empty.metrics.clear();
  ASSERT_TRUE(store.save({kept, empty}));

  const std::vector<MetricSet> sets = collectableMetricSets(store);
  EXPECT_TRUE(holds(sets, u"builtin:host"));
  EXPECT_TRUE(holds(sets, u"kept"));
  EXPECT_FALSE(holds(sets, u"empty"));
  EXPECT_FALSE(holds(sets, u"builtin:process"));  // a process chosen when applied
  EXPECT_FALSE(holds(sets, u"builtin:disk"));     // an instance chosen when applied
  for (const MetricSet& set : sets) {
    EXPECT_EQ(set.binding, 0);
    EXPECT_FALSE(set.metrics.empty());
  }
}

}  // namespace
}  // namespace qv::app
