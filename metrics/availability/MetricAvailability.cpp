/*
 * Decides from a CatalogState alone whether a metric can be collected. metricAvailability narrows
 * step by step from object to counter to instance or process, and the first step that fails names
 * the answer. A step whose part of the snapshot has not been read yet gives Checking instead of a
 * negative answer. objectsToList finds objects with the same lookup and names those whose listing
 * would move a metric past that state.
 */
#include "metrics/availability/MetricAvailability.h"

#include <algorithm>

#include "core/text/find/CaseText.h"
#include "metrics/definition/ProcessNames.h"

namespace qv {
namespace {

CatalogEntry entryOf(const CatalogState::Object& object) {
  return CatalogEntry{object.name, object.englishName, {}};
}

}  // namespace

std::u16string_view metricAvailabilityText(MetricAvailability availability) {
  switch (availability) {
    case MetricAvailability::Checking:
      return u"checking";
    case MetricAvailability::Available:
      return u"available";
    case MetricAvailability::NotRunning:
      return u"not running now";
    case MetricAvailability::PinnedGone:
      return u"unresolved - the pinned process is gone";
    case MetricAvailability::NoInstance:
      return u"instance not on this computer";
    case MetricAvailability::NoCounter:
      return u"counter not on this computer";
    case MetricAvailability::NoObject:
      break;
  }
  return u"not on this computer";
}

bool catalogNameMatches(const CatalogEntry& entry, std::u16string_view text, bool localized) {
  // A definition with English names is still compared with the local name when the catalogue knows
  // no English one.
  if (localized || entry.englishName.empty()) return equalsIgnoreCase(entry.name, text);
  return equalsIgnoreCase(entry.englishName, text);
}

const CatalogState::Object* findCatalogObject(const MetricDefinition& definition,
                                              const CatalogState& snapshot) {
  for (const CatalogState::Object& object : snapshot.objects)
    if (catalogNameMatches(entryOf(object), definition.object, definition.localized)) return &object;
  return nullptr;
}

MetricAvailability metricAvailability(const MetricDefinition& definition, const CatalogState& snapshot) {
  if (!snapshot.ready) return MetricAvailability::Checking;
  const CatalogState::Object* object = findCatalogObject(definition, snapshot);
  if (object == nullptr) return MetricAvailability::NoObject;
  // Until the object is loaded its lists say nothing, so this must come before the counter test,
  // which would otherwise answer NoCounter.
  if (!object->loaded) return MetricAvailability::Checking;
  const bool hasCounter = std::any_of(
      object->counters.begin(), object->counters.end(),
      [&](const CatalogEntry& c) { return catalogNameMatches(c, definition.counter, definition.localized); });
  if (!hasCounter) return MetricAvailability::NoCounter;
  if (definition.policy == MetricPolicy::Fixed) {
    // An object that lists no instances fits a definition that names none; any named instance is
    // missing there.
    if (object->instances.empty())
      return definition.instance.empty() ? MetricAvailability::Available : MetricAvailability::NoInstance;
    const bool listed =
        std::any_of(object->instances.begin(), object->instances.end(),
                    [&](const std::u16string& i) { return equalsIgnoreCase(i, definition.instance); });
    return listed ? MetricAvailability::Available : MetricAvailability::NoInstance;
  }
  if (!snapshot.processesReady) return MetricAvailability::Checking;
  for (const ProcessEntry& process : snapshot.processes) {
    // The process side loses its instance number and the definition side does not, so
    // definition.instance has to hold the bare process name.
    if (!equalsIgnoreCase(stripInstanceNumber(process.name), definition.instance)) continue;
    // A pinned metric needs both name and pid to match, so a pid now held by a process of another
    // name does not count.
    if (definition.policy == MetricPolicy::FollowName || process.pid == definition.pid)
      return MetricAvailability::Available;
  }
  return definition.policy == MetricPolicy::FollowName ? MetricAvailability::NotRunning
                                                       : MetricAvailability::PinnedGone;
}

std::vector<std::u16string> objectsToList(const std::vector<MetricDefinition>& definitions,
                                          const CatalogState& snapshot) {
  std::vector<std::u16string> names;
  if (!snapshot.ready) return names;
  for (const MetricDefinition& definition : definitions) {
    const CatalogState::Object* object = findCatalogObject(definition, snapshot);
    // Several definitions may share an object; the search in names keeps the first mention and its
    // order.
    if (object != nullptr && !object->loaded &&
        std::find(names.begin(), names.end(), object->name) == names.end())
      names.push_back(object->name);
  }
  return names;
}

}  // namespace qv
