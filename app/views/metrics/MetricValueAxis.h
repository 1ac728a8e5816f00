#pragma once
// The value axis of a Metrics View lane and the ticks of its time axis.

#include <cstdint>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv::app {

struct MetricAxis {
  double bottom = 0;
  double top = 1;
  double step = 1;
  std::vector<double> grid;  // from the bottom up
};

// The smallest of 1, 2, 5 and 10 times a power of ten that is at least x; 1 for x <= 0 or not finite.
double niceStep(double x);
// `steps` is the wanted number of grid steps (4 in tall lanes, else 2). Percent lanes reach 100
// unless fitted; byte lanes step in binary units.
MetricAxis metricValueAxis(MetricUnit unit, double lo, double hi, bool hasData, bool fit, int steps);

struct MetricTimeTicks {
  std::int64_t stepSeconds = 1;
  std::vector<std::int64_t> ticks;  // 100-ns ticks
};

// The first step of 1 s ... 1 h that leaves at least `minSpacing` DIP between ticks over a plot of
// `plotWidth` DIP; the multiples of it within the window.
MetricTimeTicks metricTimeTicks(std::int64_t start, std::int64_t end, double plotWidth, double minSpacing);

}  // namespace qv::app
