#pragma once
// The user's Metric Sets in metric-sets.json of the data folder, with the built-in sets before them.
// Several windows may share the folder, so every change reads the file again under the configuration
// lock before it writes; a file that cannot be read is never overwritten.

#include <optional>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "metrics/sets/MetricSet.h"

namespace qv {

class MetricSetStore {
 public:
  // An empty path (safe mode) reads and saves nothing.
  explicit MetricSetStore(std::u16string path);

  void load();
  const std::u16string& path() const { return path_; }
  const std::vector<MetricSet>& sets() const { return sets_; }
  // Why the file could not be read; empty when it was read or is absent.
  const std::u16string& problem() const { return problem_; }
  std::optional<MetricSet> find(std::u16string_view id) const;
  std::vector<MetricSet> allSets() const;

  // Each change gives its result or the sentence that says why it was refused.
  Checked<MetricSet> add(std::u16string_view name, std::u16string_view description,
                         const std::vector<MetricDefinition>& metrics, const SeriesStyles& styles);
  // A copy of a set under a new name; a set that observes a process or an instance chosen when it is
  // applied is refused, as its metrics observe nothing until then.
  Checked<MetricSet> duplicate(std::u16string_view id, std::u16string_view name);
  Checked<void> rename(std::u16string_view id, std::u16string_view name, std::u16string_view description);
  // The stored set of that id becomes a copy of `set`, in its place.
  Checked<void> replace(const MetricSet& set);
  Checked<void> remove(std::u16string_view id);
  // Writes the list and adopts it.
  Checked<void> save(std::vector<MetricSet> sets);

 private:
  // Whether the name, description and metric count of a set may be stored, or why not; `except` is left
  // out of the name test and a rename, which keeps the metrics, gives no count.
  Checked<void> checkSetToStore(std::u16string_view name, std::u16string_view description,
                                std::optional<std::size_t> metrics, std::u16string_view except) const;

  std::u16string path_;
  std::vector<MetricSet> sets_;
  std::u16string problem_;
};

}  // namespace qv
