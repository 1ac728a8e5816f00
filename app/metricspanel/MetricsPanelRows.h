#pragma once
// The rows of the METRICS panel: one per series the metric service holds, whoever collects it, with
// the five-minute statistics, in the panel's order (its own list first, then the collected series,
// then the stopped ones), and the texts of their cells and of the panel's status line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"

namespace qv {
class MetricService;
}

namespace qv::app {

struct MetricsPanelRow {
  MetricSeriesInfo info;
  bool onPanelList = false;
  MetricStatistics stats;  // the last five minutes
};

inline constexpr std::int64_t kPanelStatisticsTicks = 3'000'000'000;  // five minutes

// Rebuilt as a whole on every refresh: the snapshot of every series, sorted.
std::vector<MetricsPanelRow> buildMetricsPanelRows(const MetricService& service,
                                                   const std::vector<MetricDefinition>& ownList,
                                                   std::int64_t now);
// The State column; `live` false skips staleness.
std::u16string metricsPanelStateText(const MetricsPanelRow& row, std::int64_t now, bool live);
// The "Collected for" column: the consumers and the interval.
std::u16string metricsPanelCollectedText(const MetricsPanelRow& row);

struct MetricsPanelStatus {
  std::uint64_t series = 0;
  std::uint64_t collected = 0;
  std::size_t ownCount = 0;
  std::int64_t ownIntervalMs = 1000;
  std::uint32_t historyMinutes = 15;
  bool paused = false;
  // Seconds since the newest sample of a collected row; none without such a row.
  std::optional<double> updatedSecondsAgo;
};
std::u16string metricsPanelStatusLine(const MetricsPanelStatus& status);

}  // namespace qv::app
