/*
 * Keeps two states side by side: the metrics and styles being edited, and a saved copy of them as
 * the loaded set had them. Loading, saving and reverting bring the two together, and isChanged
 * compares them. An empty set id means that no set is loaded. Operations that can be refused
 * change the members only after the store has agreed, so a refusal leaves selection and set as
 * they were.
 */
#include "app/metricsets/MetricSelection.h"

#include <algorithm>

#include "app/metricsets/MetricsTitle.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/sets/MetricSetStore.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kGoneSet = u"The set is no longer saved (deleted in another window?).";

}  // namespace

// Each metric is compared with the growing selection, so a key repeated inside `metrics` is added
// once too. With 63 selected and three new ones given, one is added and the loop stops at the
// limit.
std::size_t MetricSelection::add(const std::vector<MetricDefinition>& metrics) {
  std::size_t added = 0;
  for (const MetricDefinition& metric : metrics) {
    if (metrics_.size() >= kMaxMetricsPerList) break;
    if (std::any_of(metrics_.begin(), metrics_.end(),
                    [&](const MetricDefinition& selected) { return selected.key == metric.key; }))
      continue;
    metrics_.push_back(metric);
    ++added;
  }
  return added;
}

void MetricSelection::removeAt(std::vector<std::size_t> positions) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // Erasing from the back keeps the smaller positions valid. With four metrics and positions 5, 1,
  // 1 the list becomes 1, 5; 5 is out of range and skipped, then 1 is erased.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    if (*it < metrics_.size()) metrics_.erase(metrics_.begin() + static_cast<std::ptrdiff_t>(*it));
  styles_.keepOnly(metrics_);
}

void MetricSelection::clear() {
  metrics_.clear();
  styles_.keepOnly(metrics_);
}

bool MetricSelection::replaceAt(std::size_t position, const MetricDefinition& metric) {
  if (position >= metrics_.size()) return false;
  for (std::size_t i = 0; i < metrics_.size(); ++i)
    if (i != position && metrics_[i].key == metric.key) return false;
  // The style is copied before the old key is cleared. Clearing comes before setting so that a
  // replacement with the same key keeps its style; the other order would wipe it.
  const SeriesStyle style = styles_.get(metrics_[position].key);
  styles_.set(metrics_[position].key, {});
  styles_.set(metric.key, style);
  metrics_[position] = metric;
  return true;
}

void MetricSelection::setSeriesName(std::size_t position, std::u16string_view name) {
  if (position < metrics_.size()) styles_.setAlias(metrics_[position].key, name);
}

std::vector<MetricSet> MetricSelection::sets() {
  store_->load();
  return store_->allSets();
}

Checked<void> MetricSelection::load(std::u16string_view setId, const MetricSetBinding& binding) {
  store_->load();
  const std::optional<MetricSet> set = store_->find(setId);
  if (!set) return Refusal{std::u16string(kGoneSet)};
  // The last step that can refuse; no member of the selection is assigned before it.
  Checked<std::vector<MetricDefinition>> bound = checkProcessChoice(*set, binding);
  if (!bound) return bound.refusal();
  metrics_ = std::move(*bound);
  // Carries the styles from the set's stored metrics over to the bound ones, so metrics_ must
  // already hold the new list.
  styles_ = set->styles.remap(set->metrics, metrics_);
  // The saved copy is the bound list, not the stored one, so a set bound to a process does not
  // count as changed right after loading.
  savedMetrics_ = metrics_;
  savedStyles_ = styles_;
  setId_ = set->id;
  setTitle_ = processInstanceLabel(*set, binding);
  builtIn_ = set->builtin;
  return {};
}

// Only the tie to the set is cut; metrics_ and styles_ stay, and from then on count as an unsaved
// selection.
void MetricSelection::unload() {
  setId_.clear();
  setTitle_.clear();
  savedMetrics_.clear();
  savedStyles_ = SeriesStyles();
  builtIn_ = false;
}

// Without a set any selected metric counts as a change. With one, metrics are compared position by
// position, so removing a metric and adding it again at the end is a change as well.
bool MetricSelection::isChanged() const {
  if (!hasSet()) return !metrics_.empty();
  if (metrics_.size() != savedMetrics_.size() || !(styles_ == savedStyles_)) return true;
  for (std::size_t i = 0; i < metrics_.size(); ++i)
    if (!(metrics_[i] == savedMetrics_[i])) return true;
  return false;
}

// One key in common with the saved copy is enough. Once none is left, pickTitle names the view
// after its metrics and savedState returns an empty state.
bool MetricSelection::relatesToSet() const {
  return hasSet() && std::any_of(metrics_.begin(), metrics_.end(), [&](const MetricDefinition& metric) {
           return std::any_of(savedMetrics_.begin(), savedMetrics_.end(),
                              [&](const MetricDefinition& saved) { return saved.key == metric.key; });
         });
}

std::u16string MetricSelection::title() const {
  if (!hasSet()) return u"Selection";
  return isChanged() ? setTitle_ + u" *" : setTitle_;
}

std::u16string MetricSelection::pickTitle() const {
  return relatesToSet() ? setTitle_ : metricsTitle(metrics_);
}

SavedSetState MetricSelection::savedState() const {
  SavedSetState state;
  if (!relatesToSet()) return state;
  state.setId = setId_;
  state.builtIn = builtIn_;
  state.metrics = savedMetrics_;
  state.styles = savedStyles_;
  return state;
}

Checked<void> MetricSelection::save() {
  if (!hasSet()) return Refusal{u"No saved set is loaded - use Save As."};
  if (builtIn_)
    return Refusal{u"A built-in set cannot be changed - use Save As to keep this selection as your own set."};
  store_->load();
  std::optional<MetricSet> stored = store_->find(setId_);
  if (!stored) return Refusal{u"The set is no longer saved (deleted in another window?) - use Save As."};
  // Only metrics and styles are overwritten in the copy just read, so a name given to the set
  // elsewhere survives and becomes the title below.
  stored->metrics = metrics_;
  stored->styles = styles_;
  if (auto replaced = store_->replace(*stored); !replaced) return replaced;
  // The saved copy moves on only after the store took the set; after a refusal the selection still
  // shows as changed.
  savedMetrics_ = metrics_;
  savedStyles_ = styles_;
  setTitle_ = stored->name;
  return {};
}

Checked<MetricSet> MetricSelection::saveAs(std::u16string_view name, std::u16string_view description) {
  Checked<MetricSet> stored = store_->add(name, description, metrics_, styles_);
  if (!stored) return stored;
  // The selection now belongs to the new set. Clearing builtIn_ is what lets a later save()
  // through when the selection came from a built-in set.
  setId_ = stored->id;
  setTitle_ = stored->name;
  savedMetrics_ = metrics_;
  savedStyles_ = stored->styles;
  builtIn_ = false;
  return stored;
}

bool MetricSelection::revert() {
  if (!hasSet()) return false;
  store_->load();
  // A set that asks for a process or an instance, a built-in one or one that is gone goes back to
  // the copy kept when it was loaded.
  if (const std::optional<MetricSet> stored = store_->find(setId_);
      stored && !stored->builtin && stored->binding == 0) {
    savedMetrics_ = stored->metrics;
    savedStyles_ = stored->styles;
    setTitle_ = stored->name;
  }
  // Both ways end here: the saved copy, refreshed from the store or not, replaces the edited
  // state.
  metrics_ = savedMetrics_;
  styles_ = savedStyles_;
  return true;
}

Checked<void> MetricSelection::rename(std::u16string_view setId, std::u16string_view name,
                                      std::u16string_view description) {
  if (auto renamed = store_->rename(setId, name, description); !renamed) return renamed;
  // Only the loaded set has a title to update, and it is read back from the store.
  if (setId == setId_) {
    if (const std::optional<MetricSet> stored = store_->find(setId)) setTitle_ = stored->name;
  }
  return {};
}

Checked<MetricSet> MetricSelection::duplicate(std::u16string_view setId, std::u16string_view name) {
  return store_->duplicate(setId, name);
}

Checked<void> MetricSelection::deleteSet(std::u16string_view setId) {
  if (auto removed = store_->remove(setId); !removed) return removed;
  // Deleting the loaded set keeps its metrics selected; they just no longer belong to a set.
  if (setId == setId_) unload();
  return {};
}

}  // namespace qv::app
