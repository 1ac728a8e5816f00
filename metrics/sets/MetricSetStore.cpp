/*
 * Keeps the user's sets in memory and in one JSON file, and answers lookups over them together
 * with the built-in sets. A change asks for the configuration lock, loads the file again, checks
 * the request against that fresh list, edits a copy and passes the copy to save, which adopts it
 * only once it is written. A failed load leaves an empty list and a problem text, and that text
 * blocks saving.
 */
#include "metrics/sets/MetricSetStore.h"

#include <algorithm>
#include <random>

#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/settings/ConfigLock.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetsJson.h"

namespace qv {
namespace {

constexpr std::uint32_t kLockWaitMs = 2000;

std::u16string trimBlanks(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return std::u16string(text);
}

// Each draw is padded to eight hex digits, so the two together always give the 16 digits after
// "set-".
std::u16string newMetricSetId() {
  std::random_device random;
  return format(u"set-{:08x}{:08x}", random(), random());
}

// The styles are taken by value, so the caller's own stay as they were while those of metrics
// outside the list are dropped from the copy.
SeriesStyles stylesOfMetrics(SeriesStyles styles, const std::vector<MetricDefinition>& metrics) {
  styles.keepOnly(metrics);
  return styles;
}

}  // namespace

MetricSetStore::MetricSetStore(std::u16string path) : path_(std::move(path)) {
  load();
}

// Both members are cleared first, so after any early return the list is empty and the problem
// describes this attempt alone. References into sets() do not survive a call.
void MetricSetStore::load() {
  sets_.clear();
  problem_.clear();
  if (path_.empty()) return;
  // Reading one byte past the limit tells a file of exactly the greatest size, which is accepted,
  // from a larger one, which would otherwise arrive cut off.
  auto bytes = readFileBytes(path_, kMaxMetricSetsFileBytes + 1);
  if (!bytes) {
    // A file that does not exist yet is no problem: the list stays empty and the first save may
    // create it.
    if (bytes.error().kind != ErrorKind::NotFound) problem_ = u"metric-sets.json could not be read";
    return;
  }
  if (bytes->size() > kMaxMetricSetsFileBytes) {
    problem_ = u"metric-sets.json is larger than 1 MB";
    return;
  }
  auto sets = parseMetricSets(utf8ToUtf16(*bytes));
  if (!sets) {
    problem_ = u"metric-sets.json: " + sets.problem();
    return;
  }
  sets_ = std::move(*sets);
}

// Built-in sets are looked up first. The result is a copy, so a later load, which replaces the
// list, cannot leave the caller with a dangling pointer.
std::optional<MetricSet> MetricSetStore::find(std::u16string_view id) const {
  if (const MetricSet* builtin = findMetricSet(id)) return *builtin;
  for (const MetricSet& set : sets_)
    if (set.id == id) return set;
  return std::nullopt;
}

std::vector<MetricSet> MetricSetStore::allSets() const {
  std::vector<MetricSet> all = builtinMetricSets();
  all.insert(all.end(), sets_.begin(), sets_.end());
  return all;
}

// Names are compared after trimming and without case, so " network " is refused as the name of the
// built-in "Network". The order of the tests decides which reason the user sees when several
// apply.
Checked<void> MetricSetStore::checkSetToStore(std::u16string_view name, std::u16string_view description,
                                              std::optional<std::size_t> metrics,
                                              std::u16string_view except) const {
  if (const Checked<void> rule = checkMetricSetName(name); !rule) return Refusal{rule.problem() + u"."};
  const std::u16string trimmed = trimBlanks(name);
  for (const MetricSet& builtin : builtinMetricSets())
    if (equalsIgnoreCase(builtin.name, trimmed))
      return Refusal{u"\"" + trimmed + u"\" is a built-in set - choose another name."};
  for (const MetricSet& set : sets_)
    if (set.id != except && equalsIgnoreCase(set.name, trimmed))
      return Refusal{u"A set named \"" + trimmed + u"\" exists already."};
  if (description.size() > kMaxSetDescription)
    return Refusal{format(u"A description has at most {} characters.", kMaxSetDescription)};
  if (metrics && (*metrics == 0 || *metrics > kMaxMetricsPerList))
    return Refusal{format(u"A set has 1 to {} metrics.", kMaxMetricsPerList)};
  return {};
}

Checked<MetricSet> MetricSetStore::add(std::u16string_view name, std::u16string_view description,
                                       const std::vector<MetricDefinition>& metrics,
                                       const SeriesStyles& styles) {
  const HeldMutex lock = acquireConfigLock(kLockWaitMs, kProductName);
  // Loading again brings in sets that another window saved; without it the write below would drop
  // them from the file.
  load();
  if (Checked<void> storable = checkSetToStore(name, description, metrics.size(), {}); !storable)
    return storable.refusal();
  if (sets_.size() >= kMaxMetricSets) return Refusal{format(u"At most {} sets.", kMaxMetricSets)};
  MetricSet set;
  set.id = newMetricSetId();
  set.name = trimBlanks(name);
  set.description = description;
  set.metrics = metrics;
  set.styles = stylesOfMetrics(styles, metrics);
  // The edit is made on a copy, so a failed save leaves the list in memory as it was loaded.
  std::vector<MetricSet> changed = sets_;
  changed.push_back(set);
  if (auto saved = save(std::move(changed)); !saved) return saved.refusal();
  return set;
}

Checked<void> MetricSetStore::replace(const MetricSet& set) {
  if (findMetricSet(set.id) != nullptr)
    return Refusal{u"A built-in set cannot be changed - save it as a new set."};
  const HeldMutex lock = acquireConfigLock(kLockWaitMs, kProductName);
  load();
  const auto stored =
      std::find_if(sets_.begin(), sets_.end(), [&](const MetricSet& s) { return s.id == set.id; });
  if (stored == sets_.end())
    return Refusal{u"The set is no longer saved (deleted in another window?) - save it as a new set."};
  // Passing the set's own id leaves it out of the name test; otherwise saving it under its present
  // name would collide with itself.
  if (Checked<void> storable = checkSetToStore(set.name, set.description, set.metrics.size(), set.id);
      !storable)
    return storable;
  std::vector<MetricSet> changed = sets_;
  // The iterator belongs to sets_, so its offset is used to reach the same place in the copy.
  MetricSet& target = changed[static_cast<std::size_t>(stored - sets_.begin())];
  target = set;
  target.styles = stylesOfMetrics(set.styles, set.metrics);
  // The caller may pass a set derived from a built-in one. With the flag still on, metricSetsJson
  // would skip it and it would vanish from the file; the binding fields are not written at all, so
  // they are cleared to match what a reload gives.
  target.builtin = false;
  target.binding = 0;
  target.bindingObject.clear();
  target.defaultInstance.clear();
  return save(std::move(changed));
}

// The inner block ends the hold on the lock before add asks for it again. The source is a copy, so
// it outlives the reload that add makes.
Checked<MetricSet> MetricSetStore::duplicate(std::u16string_view id, std::u16string_view name) {
  std::optional<MetricSet> source;
  {
    const HeldMutex lock = acquireConfigLock(kLockWaitMs, kProductName);
    load();
    source = find(id);
  }
  if (!source) return Refusal{u"The set is no longer saved."};
  if (source->binding != 0)
    return Refusal{u"\"" + source->name +
                   u"\" observes a process or an instance chosen when it is applied - apply it, then "
                   u"save the selection as a new set."};
  return add(name, source->description, source->metrics, source->styles);
}

Checked<void> MetricSetStore::rename(std::u16string_view id, std::u16string_view name,
                                     std::u16string_view description) {
  if (findMetricSet(id) != nullptr)
    return Refusal{u"A built-in set keeps its name - duplicate it to name a copy."};
  const HeldMutex lock = acquireConfigLock(kLockWaitMs, kProductName);
  load();
  const auto stored =
      std::find_if(sets_.begin(), sets_.end(), [&](const MetricSet& s) { return s.id == id; });
  if (stored == sets_.end()) return Refusal{u"The set is no longer saved."};
  const std::u16string trimmed = trimBlanks(name);
  // No count is given because the metrics stay as they are, and the set's own id is left out so
  // that a change of case alone is allowed.
  if (Checked<void> storable = checkSetToStore(trimmed, description, std::nullopt, id); !storable)
    return storable;
  std::vector<MetricSet> changed = sets_;
  MetricSet& target = changed[static_cast<std::size_t>(stored - sets_.begin())];
  target.name = trimmed;
  target.description = description;
  return save(std::move(changed));
}

Checked<void> MetricSetStore::remove(std::u16string_view id) {
  if (findMetricSet(id) != nullptr) return Refusal{u"Built-in sets cannot be deleted."};
  const HeldMutex lock = acquireConfigLock(kLockWaitMs, kProductName);
  load();
  std::vector<MetricSet> changed = sets_;
  const auto erased =
      std::remove_if(changed.begin(), changed.end(), [&](const MetricSet& s) { return s.id == id; });
  // remove_if returns the end when nothing matched, which means that the id is gone from the file
  // just read.
  if (erased == changed.end()) return Refusal{u"The set is no longer saved."};
  changed.erase(erased, changed.end());
  return save(std::move(changed));
}

// This neither locks nor loads, so a caller changing single sets must do both first, as the
// methods above do.
Checked<void> MetricSetStore::save(std::vector<MetricSet> sets) {
  // After a failed load the list is empty, so writing now would replace all the sets in the unread
  // file with just the new one.
  if (!problem_.empty()) return Refusal{problem_ + u" - fix or move the file first"};
  if (path_.empty()) return Refusal{u"Metric Sets are not saved in this mode (safe mode)."};
  if (Status written = writeFileAtomic(path_, utf16ToUtf8(metricSetsJson(sets))); !written)
    return Refusal{u"metric-sets.json could not be written"};
  // Only a finished write reaches this line, so a refusal leaves sets_ unchanged.
  sets_ = std::move(sets);
  return {};
}

}  // namespace qv
