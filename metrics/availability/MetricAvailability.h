#pragma once
// Whether this computer can collect a metric, decided from a snapshot of the counter catalogue before
// anything is collected: a set made on another computer says at once what it will not find here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/provider/IMetricCatalog.h"

namespace qv {

// What the pickers know of the catalogue so far.
struct CatalogState {
  struct Object {
    std::u16string name;         // as this system shows it
    std::u16string englishName;  // empty when none is known
    bool loaded = false;         // its counters and instances were listed
    std::vector<CatalogEntry> counters;
    std::vector<std::u16string> instances;
  };
  bool ready = false;  // the object list was read
  std::vector<Object> objects;
  bool processesReady = false;
  std::vector<ProcessEntry> processes;
};

enum class MetricAvailability : std::uint8_t {
  Checking = 0,
  Available = 1,
  NotRunning = 2,
  PinnedGone = 3,
  NoInstance = 4,
  NoCounter = 5,
  NoObject = 6,
};

std::u16string_view metricAvailabilityText(MetricAvailability availability);
bool catalogNameMatches(const CatalogEntry& entry, std::u16string_view text, bool localized);
const CatalogState::Object* findCatalogObject(const MetricDefinition& definition,
                                              const CatalogState& snapshot);
MetricAvailability metricAvailability(const MetricDefinition& definition, const CatalogState& snapshot);
// The local names of the objects whose counters and instances must still be listed, each once.
std::vector<std::u16string> objectsToList(const std::vector<MetricDefinition>& definitions,
                                          const CatalogState& snapshot);

}  // namespace qv
