#pragma once
// The time window of a Metrics View and the moves of it: live or paused, span, zoom and pan. Free
// functions over the view's saved state, so that the window computes them the same at every message.

#include <array>
#include <cstdint>

#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv::app {

// 30 s, 1 min, 5 min, 15 min, 30 min and 60 min in 100-ns ticks: the header buttons and zoom steps.
inline constexpr std::array<std::int64_t, 6> kMetricWindowLengths = {
    300'000'000, 600'000'000, 3'000'000'000, 9'000'000'000, 18'000'000'000, 36'000'000'000};
inline constexpr std::int64_t kMetricShortestSpan = 100'000'000;  // shorter spans are drawn as 10 s

struct MetricTimeWindow {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The right edge is now when live; a paused view's end when set and earlier than now, else now.
MetricTimeWindow metricTimeWindow(const MetricsViewState& state, std::int64_t now);
// Pausing a live view fixes its end at now; going live drops the cursor.
void setMetricsLive(MetricsViewState& state, bool live, std::int64_t now);
// A paused view keeps its middle (the cursor when there is one) unless that passes now.
void setMetricsSpan(MetricsViewState& state, std::int64_t span, std::int64_t now);
// The nearest window length (the shorter on a tie), moved by `direction` and kept within the six.
std::int64_t zoomedMetricSpan(std::int64_t span, int direction);
// Moves the window by a fraction of its span; reaching now goes live, and the window never starts
// before `oldest`, the oldest kept sample (now when there is none).
void panMetrics(MetricsViewState& state, double fraction, std::int64_t now, std::int64_t oldest);

}  // namespace qv::app
