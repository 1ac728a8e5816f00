#pragma once
// A named, saved selection of metrics: its counters in order, each series' colour and alias, and
// whether the series of one unit share a lane. Built-in sets may observe one process or one instance
// (a disk, an interface) chosen when they are applied; the user's sets keep theirs inside their metrics.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv {

struct MetricSet {
  std::u16string id;  // "builtin:" and a word for the sets that ship, "set-" and 16 hex digits for the user's
  std::u16string name;
  std::u16string description;
  std::vector<MetricDefinition> metrics;
  bool builtin = false;
  std::uint8_t binding = 0;  // 0 none, 1 one process, 2 one instance of bindingObject, chosen when applied
  std::u16string bindingObject;
  std::u16string defaultInstance;  // preselected in the chooser ("_Total" for disks)
  SeriesStyles styles;
};

inline constexpr std::size_t kMaxMetricSets = 256;
inline constexpr std::size_t kMaxSetDescription = 2000;
inline constexpr std::size_t kMaxSetName = 120;

// Whether the name (blanks at both ends set aside) can name a set, or why it cannot.
Checked<void> checkMetricSetName(std::u16string_view name);

}  // namespace qv
