#pragma once
// What a metrics document keeps of the Metric Set it was opened from, so that it can tell whether its
// metrics or their styles have moved away from the set as saved.

#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv {

struct SavedSetState {
  std::u16string setId;  // empty: the document belongs to no Metric Set
  bool builtIn = false;
  std::vector<MetricDefinition> metrics;  // the set's metrics as saved, in order
  SeriesStyles styles;                    // the set's styles as saved, with its one-lane-per-unit flag

  bool hasSet() const { return !setId.empty(); }
};

}  // namespace qv
