#pragma once
// Scheduling priorities of the calling thread.

namespace qv::sys {

// Lowest CPU priority and the lowest best-effort I/O priority, for the calling thread only. Failures
// leave it at normal priority, which is harmless.
void enterBackgroundPriority();

}  // namespace qv::sys
