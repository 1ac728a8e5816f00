#include "app/views/metrics/MetricsTimeWindow.h"

#include <algorithm>
#include <cstdlib>

namespace qv::app {

MetricTimeWindow metricTimeWindow(const MetricsViewState& state, std::int64_t now) {
  std::int64_t end = now;
  if (!state.live && state.end > 0 && state.end < now) end = state.end;
  return MetricTimeWindow{end - std::max(state.span, kMetricShortestSpan), end};
}

void setMetricsLive(MetricsViewState& state, bool live, std::int64_t now) {
  if (state.live && !live) state.end = now;
  // Going live follows the present: a cursor left in the past would keep the labels on its time,
  // reading no sample there while the chart shows the newest values.
  if (live) state.cursor.reset();
  state.live = live;
}

void setMetricsSpan(MetricsViewState& state, std::int64_t span, std::int64_t now) {
  if (!state.live) {
    const MetricTimeWindow window = metricTimeWindow(state, now);
    const std::int64_t middle = state.cursor ? *state.cursor : window.start + (window.end - window.start) / 2;
    state.end = std::min(now, middle + span / 2);
  }
  state.span = span;
}

std::int64_t zoomedMetricSpan(std::int64_t span, int direction) {
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < kMetricWindowLengths.size(); ++i)
    if (std::llabs(span - kMetricWindowLengths[i]) < std::llabs(span - kMetricWindowLengths[nearest]))
      nearest = i;
  const auto last = static_cast<std::int64_t>(kMetricWindowLengths.size()) - 1;
  const std::int64_t position =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(nearest) + direction, 0, last);
  return kMetricWindowLengths[static_cast<std::size_t>(position)];
}

void panMetrics(MetricsViewState& state, double fraction, std::int64_t now, std::int64_t oldest) {
  const MetricTimeWindow window = metricTimeWindow(state, now);
  const std::int64_t span = window.end - window.start;
  const double shift = static_cast<double>(span) * fraction;
  // A huge fraction (Home) must not overflow: anything before the oldest data lands on it.
  const double wantedEdge = static_cast<double>(window.end) + shift;
  if (wantedEdge >= static_cast<double>(now)) {
    state.live = true;
    return;
  }
  const std::int64_t floorEdge = std::min(now, oldest + span);
  const std::int64_t wanted = wantedEdge <= static_cast<double>(floorEdge)
                                  ? floorEdge
                                  : window.end + static_cast<std::int64_t>(shift);
  state.live = false;
  state.end = std::max(wanted, floorEdge);
}

}  // namespace qv::app
