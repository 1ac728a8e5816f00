#pragma once
// The value axis of a Metrics View lane.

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

}  // namespace qv::app
