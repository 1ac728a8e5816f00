#pragma once
// The sets of metrics that ship with the program: Host Basics, and Process Diagnostics, which
// observes one process chosen when it is applied.

#include <string_view>
#include <vector>

#include "metrics/sets/MetricSet.h"

namespace qv {

// "builtin:host": total CPU, available and committed memory, disk throughput.
MetricSet hostBasicsSet();
// "builtin:process": a process's CPU (a share of the machine), memory, threads, handles and I/O, with
// empty instances until the set is bound to a process.
MetricSet processDiagnosticsSet();
// The built-in sets in the order they are offered.
const std::vector<MetricSet>& builtinMetricSets();
// The built-in set with that id (exact case), or none.
const MetricSet* findMetricSet(std::u16string_view id);

}  // namespace qv
