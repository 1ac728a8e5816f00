#pragma once
// How many cores the process may run on.

namespace qv::sys {

// The cores the process is allowed to run on (its affinity), at least 1. A process pinned to fewer
// cores than the machine has gets nothing from more threads than that.
unsigned usableCores();

}  // namespace qv::sys
