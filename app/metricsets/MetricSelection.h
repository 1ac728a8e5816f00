#pragma once
// The picker's editable selection of metrics with their series styles, and the Metric Set loaded into
// it: loading, whether the selection moved away from the set, and Save, Save As, Revert, Rename,
// Duplicate and Delete. Every operation reads the store again, so a set another window changed or
// deleted is seen at once.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "metrics/document/SavedSetState.h"
#include "metrics/sets/MetricSet.h"
#include "metrics/sets/MetricSetBinding.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv {
class MetricSetStore;
}

namespace qv::app {

class MetricSelection {
 public:
  explicit MetricSelection(MetricSetStore& store) : store_(&store) {}

  const std::vector<MetricDefinition>& metrics() const { return metrics_; }
  SeriesStyles& styles() { return styles_; }
  const SeriesStyles& styles() const { return styles_; }
  const std::u16string& setId() const { return setId_; }
  const std::u16string& setTitle() const { return setTitle_; }
  bool builtIn() const { return builtIn_; }
  bool hasSet() const { return !setId_.empty(); }

  // Appends the metrics not selected yet, in order, up to 64 in all; returns how many were added.
  std::size_t add(const std::vector<MetricDefinition>& metrics);
  // Positions may be in any order and repeat; the styles of metrics no longer selected go too.
  void removeAt(std::vector<std::size_t> positions);
  void clear();
  // The style follows the new id; refused for a bad position or an id selected elsewhere.
  bool replaceAt(std::size_t position, const MetricDefinition& metric);
  void setSeriesName(std::size_t position, std::u16string_view name);

  // The built-in sets, then the user's.
  std::vector<MetricSet> sets();
  // The set's metrics, bound to `binding` when it asks for a process or an instance, become the
  // selection; a refusal leaves everything as it was and says why.
  Checked<void> load(std::u16string_view setId, const MetricSetBinding& binding);
  void unload();
  bool isChanged() const;
  bool relatesToSet() const;
  // "Selection" or the set's title, with " *" when changed.
  std::u16string title() const;
  // The title of a view of the selection.
  std::u16string pickTitle() const;
  SavedSetState savedState() const;

  Checked<void> save();
  Checked<MetricSet> saveAs(std::u16string_view name, std::u16string_view description);
  bool revert();
  Checked<void> rename(std::u16string_view setId, std::u16string_view name, std::u16string_view description);
  Checked<MetricSet> duplicate(std::u16string_view setId, std::u16string_view name);
  Checked<void> deleteSet(std::u16string_view setId);

 private:
  MetricSetStore* store_;
  std::vector<MetricDefinition> metrics_;
  SeriesStyles styles_;
  std::vector<MetricDefinition> savedMetrics_;
  SeriesStyles savedStyles_;
  std::u16string setId_;
  std::u16string setTitle_;
  bool builtIn_ = false;
};

}  // namespace qv::app
