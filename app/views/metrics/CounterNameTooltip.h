#pragma once
// The names line of a metric's tooltip: the counter in English, and in the system's own language when
// that differs.

#include <string>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/provider/IMetricCatalog.h"
#include "metrics/provider/MetricReading.h"

namespace qv::app {

// `local` holds the system's own object and counter names when they are known (empty otherwise).
std::u16string counterNameTooltip(const MetricDefinition& metric, const CounterNames& local);
// The info tip of an object or a counter of the catalogue: its names, and its counter set when it has one.
std::u16string catalogItemTooltip(const CatalogEntry& entry);

}  // namespace qv::app
