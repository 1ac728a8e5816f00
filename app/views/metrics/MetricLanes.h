#pragma once
// How a Metrics View divides its series: the lanes (one per series, or one per unit), the series'
// colours, kept apart within a lane, and whether a colour needs an outline against the background.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv::app {

struct MetricLane {
  MetricUnit unit = MetricUnit::Count;
  std::vector<std::size_t> series;  // indexes into the document's metrics, in order
};

// The eight automatic colours for a dark or a light background.
const std::array<std::uint32_t, 8>& metricAutoPalette(bool darkBackground);
// Hidden series are left out; with one lane per unit a series joins the first lane of its unit.
std::vector<MetricLane> buildMetricLanes(const std::vector<MetricDefinition>& metrics,
                                         const std::vector<std::u16string>& hidden, bool lanePerUnit);
// One colour per metric (hidden ones too): own colours stay; an automatic colour moves along the
// palette until it is not too close to a colour already used in its lane.
std::vector<std::uint32_t> assignSeriesColors(const std::vector<MetricDefinition>& metrics,
                                              const SeriesStyles& styles,
                                              const std::vector<MetricLane>& lanes,
                                              const std::array<std::uint32_t, 8>& palette);
double linearChannel(std::uint8_t channel);
double relativeLuminance(std::uint32_t color);
// True when the contrast ratio against the background is below 2.
bool needsOutline(std::uint32_t color, std::uint32_t background);

}  // namespace qv::app
