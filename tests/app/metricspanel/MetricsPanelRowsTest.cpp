// What the METRICS panel says of its rows: the state of each series, who collects it, the status line,
// and what removing metrics means when other consumers still collect them.

#include "app/metricspanel/MetricsPanelRows.h"

#include <gtest/gtest.h>

#include "app/metricspanel/MetricRemoval.h"

namespace qv::app {
namespace {

constexpr std::int64_t kNow = 1'000'000'000'000;
// Times here count units of 100 ns, so ten million of them make a second.
constexpr std::int64_t kSecond = 10'000'000;

// Builds a row whose newest sample is age units older than kNow. Passing nullopt leaves the series
// without a sample, and an interval of 0 stands for a series that is no longer collected.
MetricsPanelRow rowOf(std::uint64_t intervalMs, std::optional<MetricQuality> newest, std::int64_t age = 0,
                      std::u16string reason = {}, std::uint8_t flags = 0) {
  MetricsPanelRow row;
  row.info.definition.key = u"local:\\Memory\\Available Bytes";
  row.info.intervalMs = intervalMs;
  row.info.statusText = std::move(reason);
  if (newest) row.info.newest = MetricSample{kNow - age, 1, 1, *newest, flags};
  return row;
}

TEST(MetricsPanelRowsTest, TheStateSaysWhyARowShowsNoValue) {
  struct Case {
    MetricsPanelRow row;
    bool live;
    const char16_t* text;
  };
  // With an interval of 0 the row reads as stopped, whether or not it has a sample. At 1000 ms a
  // sample 4 s old is stale, but only while live is true; the same row reads "ok" otherwise. The
  // reason is appended for NotRunning and left out for WarmingUp, and the restart flag shows even
  // though the sample is Valid.
  const Case cases[] = {
      {rowOf(0, std::nullopt), true, u"stopped"},
      {rowOf(1000, std::nullopt), true, u"waiting for the first sample"},
      {rowOf(0, MetricQuality::Valid), true, u"stopped (history kept)"},
      {rowOf(1000, MetricQuality::Valid, 4 * kSecond), true, u"stale"},
      {rowOf(1000, MetricQuality::Valid, 4 * kSecond), false, u"ok"},
      {rowOf(1000, MetricQuality::NotRunning, 0, u"no such process"), true, u"not running: no such process"},
      {rowOf(1000, MetricQuality::WarmingUp, 0, u"first reading"), true, u"warming up"},
      {rowOf(1000, MetricQuality::Valid, 0, {}, kSampleProcessRestarted), true,
       u"restarted (another process)"},
  };
  for (const Case& c : cases) EXPECT_EQ(metricsPanelStateText(c.row, kNow, c.live), c.text);
}

TEST(MetricsPanelRowsTest, CollectedForNamesTheConsumersAndTheInterval) {
  MetricsPanelRow row = rowOf(2000, MetricQuality::Valid);
  row.info.consumers = {u"METRICS panel", u"Metrics: Host Basics"};
  EXPECT_EQ(metricsPanelCollectedText(row), u"METRICS panel, Metrics: Host Basics \u00B7 every 2 s");
  // Without consumers the separating dot goes too, and only the interval is left.
  row.info.consumers.clear();
  EXPECT_EQ(metricsPanelCollectedText(row), u"every 2 s");
}

TEST(MetricsPanelRowsTest, TheStatusLineCountsWhatIsCollected) {
  MetricsPanelStatus status;
  EXPECT_EQ(metricsPanelStatusLine(status),
            u"No metric is collected. Add counters (+) or a set - nothing is collected until you do.");
  // One series with none collected counts as one stopped metric.
  status.series = 1;
  EXPECT_EQ(
      metricsPanelStatusLine(status),
      u"Nothing is collected now  \u00B7  1 stopped metric with its history kept - select and press Delete "
      u"to remove");
  // Five series with four collected leave one stopped, but the line does not mention it while
  // others are being collected.
  status.series = 5;
  status.collected = 4;
  status.ownCount = 4;
  status.updatedSecondsAgo = 1.5;
  EXPECT_EQ(metricsPanelStatusLine(status),
            u"LIVE  \u00B7  4 metrics collected (4 here, every 1 s)  \u00B7  history 15 "
            u"min  \u00B7  updated 1.5 s ago");
  // Pausing drops the age of the last update from the line and keeps the counts.
  status.paused = true;
  EXPECT_EQ(metricsPanelStatusLine(status),
            u"PAUSED - collection continues  \u00B7  4 metrics collected (4 here, every 1 s)  \u00B7  "
            u"history 15 min");
}

TEST(MetricRemovalTest, AMetricAnotherConsumerCollectsStaysAndSaysWhere) {
  MetricSeriesInfo alone;
  alone.definition.key = u"a";
  alone.consumers = {u"METRICS panel"};
  MetricSeriesInfo shared;
  shared.definition.key = u"b";
  shared.consumers = {u"METRICS panel", u"Metrics: CPU"};
  MetricDefinition onListA;
  onListA.key = u"a";
  MetricDefinition onListB;
  onListB.key = u"b";
  // Both keys leave the panel's own list. Only "a" is discarded, since the panel is its sole
  // consumer; "b" stays because "Metrics: CPU" still collects it.
  const MetricRemovalPlan plan = planMetricRemoval({alone, shared}, {onListA, onListB}, {u"a", u"b"});
  EXPECT_EQ(plan.fromPanelList, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(plan.discard, (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(plan.stay, (std::vector<std::u16string>{u"b"}));
  EXPECT_EQ(metricRemovalText(plan),
            u"Removed 1 metric. 1 stays - collected for Metrics: CPU (remove it there).");
  EXPECT_EQ(metricRemoveItemText(plan, 2), u"&Remove 2 Metrics\tDelete");
  // Here "b" is not on the panel's list and has another consumer, so there is nothing to remove
  // and the menu item tells where to do it.
  const MetricRemovalPlan kept = planMetricRemoval({shared}, {}, {u"b"});
  EXPECT_EQ(metricRemoveItemText(kept, 1), u"&Remove - collected for Metrics: CPU (remove it there)");
  // A series without consumers counts as stopped. The default one qualifies and gives its empty
  // key, while the one that the panel collects is passed over.
  EXPECT_EQ(stoppedMetricKeys({alone, MetricSeriesInfo{}}, {}), (std::vector<std::u16string>{u""}));
}

}  // namespace
}  // namespace qv::app
