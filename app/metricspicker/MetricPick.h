#pragma once
// What the metric picker and the chooser hand back: the metrics for a view, its title, the series
// styles and the Metric Set they were loaded from.

#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/document/SavedSetState.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv::app {

struct MetricPick {
  std::u16string title;
  std::vector<MetricDefinition> metrics;
  SeriesStyles styles;
  SavedSetState origin;
};

}  // namespace qv::app
