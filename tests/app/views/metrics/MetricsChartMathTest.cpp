// The arithmetic of the metrics chart: its time window and moves, value axes, lanes and colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/views/metrics/MetricLanes.h"
#include "app/views/metrics/MetricValueAxis.h"
#include "app/views/metrics/MetricsTimeWindow.h"
#include "metrics/styles/SeriesColors.h"

namespace qv::app {
namespace {

constexpr std::int64_t kChartSecond = 10'000'000;
constexpr std::int64_t kChartNow = 1'000'000 * kChartSecond;

TEST(MetricsTimeWindowTest, WindowEdgesFollowLiveOrPausedState) {
  MetricsViewState state;
  state.span = 5 * kChartSecond;  // shorter than 10 s: drawn as 10 s
  MetricTimeWindow window = metricTimeWindow(state, kChartNow);
  EXPECT_EQ(window.end, kChartNow);
  EXPECT_EQ(window.end - window.start, 10 * kChartSecond);

  setMetricsLive(state, false, kChartNow - 100 * kChartSecond);
  EXPECT_FALSE(state.live);
  EXPECT_EQ(metricTimeWindow(state, kChartNow).end, kChartNow - 100 * kChartSecond);
  // An end in the future of the service clock is drawn up to the present.
  state.end = kChartNow + kChartSecond;
  EXPECT_EQ(metricTimeWindow(state, kChartNow).end, kChartNow);
  // Going live and pausing again fixes the end at the moment of pausing.
  setMetricsLive(state, true, kChartNow);
  setMetricsLive(state, false, kChartNow - kChartSecond);
  EXPECT_EQ(state.end, kChartNow - kChartSecond);
}

TEST(MetricsTimeWindowTest, ZoomLandsOnTheSixLengthsAndTiesGoShorter) {
  struct Case {
    std::int64_t span;
    int direction;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {
      {300'000'000, -1, 300'000'000},       // below the first stays at 30 s
      {36'000'000'000, 1, 36'000'000'000},  // above the last stays at 60 min
      {3'000'000'000, 1, 9'000'000'000},    // 5 min out is 15 min
      {3'000'000'000, -1, 600'000'000},     // 5 min in is 1 min
      {450'000'000, 0, 300'000'000},        // 45 s lies between 30 s and 1 min: the shorter
      {1'000'000'000, 1, 3'000'000'000},    // 100 s is nearest to 1 min
  };
  for (const Case& c : cases) EXPECT_EQ(zoomedMetricSpan(c.span, c.direction), c.expected) << c.span;
}

TEST(MetricsTimeWindowTest, SpanOfPausedViewKeepsCursorInTheMiddleUnlessPastNow) {
  MetricsViewState state;
  state.live = false;
  state.end = kChartNow - 1000 * kChartSecond;
  state.cursor = kChartNow - 1200 * kChartSecond;
  setMetricsSpan(state, 60 * kChartSecond, kChartNow);
  EXPECT_EQ(state.span, 60 * kChartSecond);
  EXPECT_EQ(state.end, *state.cursor + 30 * kChartSecond);
  state.cursor = kChartNow - 10 * kChartSecond;
  setMetricsSpan(state, 600 * kChartSecond, kChartNow);
  EXPECT_EQ(state.end, kChartNow);
  // A live view changes only its span.
  MetricsViewState live;
  setMetricsSpan(live, 600 * kChartSecond, kChartNow);
  EXPECT_TRUE(live.live);
  EXPECT_EQ(live.end, 0);
}

TEST(MetricsTimeWindowTest, PanStopsAtOldestSampleAndGoesLiveAtThePresent) {
  MetricsViewState state;
  state.span = 60 * kChartSecond;
  const std::int64_t oldest = kChartNow - 600 * kChartSecond;
  panMetrics(state, -0.5, kChartNow, oldest);
  EXPECT_FALSE(state.live);
  EXPECT_EQ(state.end, kChartNow - 30 * kChartSecond);
  // Home: as far back as the data goes, the window starting at the oldest sample.
  panMetrics(state, -1e9, kChartNow, oldest);
  EXPECT_EQ(state.end, oldest + 60 * kChartSecond);
  panMetrics(state, 1e9, kChartNow, oldest);
  EXPECT_TRUE(state.live);
  // Home over an hour's window: span times the fraction is beyond 64-bit ticks and must not wrap.
  MetricsViewState hour;
  hour.span = 36'000'000'000;
  const std::int64_t longAgo = kChartNow - 2 * hour.span;
  panMetrics(hour, -1e9, kChartNow, longAgo);
  EXPECT_FALSE(hour.live);
  EXPECT_EQ(hour.end, longAgo + hour.span);
  // Without samples (oldest is now) the view cannot move into the past.
  MetricsViewState empty;
  empty.span = 60 * kChartSecond;
  panMetrics(empty, -0.5, kChartNow, kChartNow);
  EXPECT_EQ(metricTimeWindow(empty, kChartNow).end, kChartNow);
}

TEST(MetricValueAxisTest, AxesOfPercentBytesAndEmptyLanes) {
  MetricAxis percent = metricValueAxis(MetricUnit::Percent, 3, 3, true, false, 2);
  EXPECT_EQ(percent.bottom, 0);
  EXPECT_EQ(percent.top, 100);
  MetricAxis fitted = metricValueAxis(MetricUnit::Percent, 3, 3, true, true, 2);
  EXPECT_EQ(fitted.top, 4);
  EXPECT_EQ(fitted.step, 2);
  fitted = metricValueAxis(MetricUnit::Percent, 3, 3, true, true, 4);
  EXPECT_EQ(fitted.top, 3);
  EXPECT_EQ(fitted.step, 1);
  EXPECT_EQ(fitted.grid, (std::vector<double>{0, 1, 2, 3}));
  const MetricAxis bytes = metricValueAxis(MetricUnit::Bytes, 0, 3e9, true, false, 2);
  EXPECT_EQ(bytes.step, 2.0 * 1024 * 1024 * 1024);
  const MetricAxis counts = metricValueAxis(MetricUnit::Count, 0, 0.2, true, false, 2);
  EXPECT_EQ(counts.step, 1);
  const MetricAxis none = metricValueAxis(MetricUnit::Count, 0, 0, false, false, 2);
  EXPECT_EQ(none.top, 1);
  const MetricAxis negative = metricValueAxis(MetricUnit::Count, -8, -8, true, false, 2);
  EXPECT_LT(negative.bottom, negative.top);
  EXPECT_EQ(niceStep(0.3), 0.5);
  EXPECT_EQ(niceStep(-1), 1);
}

MetricDefinition chartMetric(std::u16string key, MetricUnit unit) {
  MetricDefinition metric;
  metric.key = std::move(key);
  metric.unit = unit;
  return metric;
}

TEST(MetricLanesTest, LanePerUnitSharesLanesAndKeepsAutoColoursApart) {
  std::vector<MetricDefinition> metrics;
  for (int i = 0; i < 9; ++i)
    metrics.push_back(chartMetric(u"m" + std::u16string(1, static_cast<char16_t>(u'a' + i)),
                                  i == 0 || i == 8 ? MetricUnit::Percent : MetricUnit::Bytes));
  const std::vector<MetricLane> own = buildMetricLanes(metrics, {u"mb"}, false);
  EXPECT_EQ(own.size(), 8u);
  const std::vector<MetricLane> shared = buildMetricLanes(metrics, {}, true);
  ASSERT_EQ(shared.size(), 2u);
  EXPECT_EQ(shared[0].series, (std::vector<std::size_t>{0, 8}));
  const auto& palette = metricAutoPalette(true);
  const std::vector<std::uint32_t> colors = assignSeriesColors(metrics, SeriesStyles{}, shared, palette);
  // Positions 0 and 8 would both take the first colour; in one lane the second moves on.
  EXPECT_EQ(colors[0], palette[0]);
  EXPECT_NE(colors[8], colors[0]);
  EXPECT_FALSE(colorsTooClose(colors[0], colors[8]));
  // An own colour stays and pushes an Auto series off a colour too close to it.
  SeriesStyles styles;
  styles.setColor(u"mi", palette[0]);
  const std::vector<std::uint32_t> withOwn = assignSeriesColors(metrics, styles, shared, palette);
  EXPECT_EQ(withOwn[8], palette[0]);
  EXPECT_NE(withOwn[0], palette[0]);
}

TEST(MetricLanesTest, ColoursCloseToTheBackgroundNeedAnOutline) {
  EXPECT_TRUE(needsOutline(0x202020, 0x1E1E1E));
  EXPECT_FALSE(needsOutline(0x4CC2FF, 0x1E1E1E));
  EXPECT_TRUE(needsOutline(0xF0F0F0, 0xFFFFFF));
  EXPECT_NEAR(relativeLuminance(0xFFFFFF), 1.0, 1e-9);
  EXPECT_NEAR(linearChannel(10), 10 / 255.0 / 12.92, 1e-12);
  EXPECT_TRUE(colorsTooClose(0x4CC2FF, 0x4CC2FE));
  EXPECT_FALSE(colorsTooClose(0x000000, 0xFFFFFF));
}

}  // namespace
}  // namespace qv::app
