/*
 * Turns a metric list into lanes and colours without keeping state between calls. Lanes hold
 * indexes into the metric list, so colours must be assigned with the same list, in the same order,
 * that the lanes were built from. The luminance functions then judge a colour's contrast with its
 * background.
 */
#include "app/views/metrics/MetricLanes.h"

#include <algorithm>
#include <cmath>

#include "metrics/styles/SeriesColors.h"

namespace qv::app {

const std::array<std::uint32_t, 8>& metricAutoPalette(bool darkBackground) {
  static constexpr std::array<std::uint32_t, 8> dark = {0x4CC2FF, 0xF08CEB, 0x5FD0E6, 0xFF9C5B,
                                                        0x8CD45E, 0xB79CF0, 0xE8C25A, 0xFF7A7F};
  static constexpr std::array<std::uint32_t, 8> light = {0x0063B1, 0xC239B3, 0x2D7D9A, 0xCA5010,
                                                         0x498205, 0x8764B8, 0x986F0B, 0xD13438};
  return darkBackground ? dark : light;
}

std::vector<MetricLane> buildMetricLanes(const std::vector<MetricDefinition>& metrics,
                                         const std::vector<std::u16string>& hidden, bool lanePerUnit) {
  std::vector<MetricLane> lanes;
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    // Skipped before any lane is made, so a unit whose metrics are all hidden gets no lane.
    if (std::find(hidden.begin(), hidden.end(), metrics[i].key) != hidden.end()) continue;
    if (lanePerUnit) {
      const auto lane = std::find_if(lanes.begin(), lanes.end(),
                                     [&](const MetricLane& l) { return l.unit == metrics[i].unit; });
      if (lane != lanes.end()) {
        lane->series.push_back(i);
        continue;
      }
    }
    lanes.push_back(MetricLane{metrics[i].unit, {i}});
  }
  return lanes;
}

std::vector<std::uint32_t> assignSeriesColors(const std::vector<MetricDefinition>& metrics,
                                              const SeriesStyles& styles,
                                              const std::vector<MetricLane>& lanes,
                                              const std::array<std::uint32_t, 8>& palette) {
  std::vector<std::uint32_t> colors(metrics.size());
  std::vector<bool> own(metrics.size());
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    const SeriesStyle style = styles.get(metrics[i].key);
    own[i] = style.hasColor;
    // The index counts hidden metrics too, so hiding one leaves the others' starting colours in
    // place. Metric 9 starts at entry 9 % 8 = 1.
    colors[i] = style.hasColor ? (style.color & 0xFFFFFFu) : palette[i % palette.size()];
  }
  for (const MetricLane& lane : lanes) {
    // Own colours are gathered before any automatic one is chosen, so an automatic series gives
    // way even to an own colour later in the lane.
    std::vector<std::uint32_t> used;
    for (std::size_t i : lane.series)
      if (own[i]) used.push_back(colors[i]);
    for (std::size_t i : lane.series) {
      if (own[i]) continue;
      // Metric 9 tries entries 1, 2 and so on, wrapping round to 0. If all eight are too close, it
      // keeps its starting colour.
      for (std::size_t k = 0; k < palette.size(); ++k) {
        const std::uint32_t candidate = palette[(i + k) % palette.size()];
        const bool close = std::any_of(used.begin(), used.end(),
                                       [&](std::uint32_t other) { return colorsTooClose(candidate, other); });
        if (!close) {
          colors[i] = candidate;
          break;
        }
      }
      used.push_back(colors[i]);
    }
  }
  return colors;
}

double linearChannel(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(std::uint32_t color) {
  // The casts keep the low byte after each shift, so bits above the red channel are ignored.
  return 0.2126 * linearChannel(static_cast<std::uint8_t>(color >> 16)) +
         0.7152 * linearChannel(static_cast<std::uint8_t>(color >> 8)) +
         0.0722 * linearChannel(static_cast<std::uint8_t>(color));
}

bool needsOutline(std::uint32_t color, std::uint32_t background) {
  const double a = relativeLuminance(color);
  const double b = relativeLuminance(background);
  // Adding 0.05 keeps the divisor above zero for black. Luminance 0.04 on black gives 0.09 / 0.05
  // = 1.8, so it needs an outline.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) < 2.0;
}

}  // namespace qv::app
