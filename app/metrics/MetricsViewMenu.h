#pragma once
// The context menu of a Metrics View, built from what is true of the view. Each item carries its
// command id as the action's data; the main frame's dispatcher runs the chosen one.

#include <QMenu>

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

struct MetricsViewMenuFacts {
  bool live = true;
  std::int64_t span = 0;  // 100-ns ticks
  bool hasRange = false;
  bool hasCursor = false;
  bool overlay = false;  // one lane per unit
  bool fit = false;
  // The selected series' label; none when no series is selected.
  std::optional<std::u16string> selectedLabel;
  std::optional<std::uint32_t> selectedColor;  // the selected series' own colour
  bool anyStyle = false;                       // some series has a colour or a name of its own
  std::uint8_t nameDisplay = 0;
  bool anyHidden = false;
  std::size_t metricCount = 0;
  std::uint32_t intervalMs = 1000;
  bool fromSet = false;  // the document comes from a Metric Set
  bool fromBuiltinSet = false;
  std::u16string setName;  // the stored set's name, else the view's title
  bool setStored = false;  // the user's set is still in the store
  bool differsFromSet = false;
};

void buildMetricsViewMenu(QMenu& menu, const MetricsViewMenuFacts& facts);

}  // namespace qv::app
