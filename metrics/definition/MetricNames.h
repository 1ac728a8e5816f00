#pragma once
// The names a metric is shown by: its display name, its label under the user's choice of counter-name
// language, and the process it measures.

#include <string>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/definition/MetricNameDisplay.h"

namespace qv {

// The system's own names of a definition's object and counter, as the counter catalogue knows them;
// empty when unknown.
struct CatalogEntry;

struct MetricLocalNames {
  std::u16string object;
  std::u16string counter;
};

// The counter text alone without an instance; "process counter" (with " [PID n]" when pinned) for a
// Process metric; otherwise "counter (instance)".
std::u16string metricDisplayName(const MetricDefinition& definition, std::u16string_view counterText);
// The instance; a pinned process's numbered instance ("chrome#3") is cut at its "#".
std::u16string metricProcessName(const MetricDefinition& definition);
// One counter name under a mode; whichever name exists when only one does or both are equal.
std::u16string counterNameText(std::u16string_view englishName, std::u16string_view localName,
                               MetricNameDisplay mode);
// The label of an object or a counter of the catalogue under a mode.
std::u16string catalogEntryLabel(const CatalogEntry& entry, MetricNameDisplay mode);
// The alias, else a name the user gave, else the display name in the chosen language.
std::u16string metricLabel(const MetricDefinition& definition, std::u16string_view alias,
                           const MetricLocalNames& localNames, MetricNameDisplay mode);

}  // namespace qv
