#pragma once
// Scheduling priorities of the calling thread.

namespace qv::sys {

// The idle CPU policy (the lowest nice value where it is refused) and the lowest best-effort I/O
// priority, for the calling thread only: it runs while the window's threads do not need the core.
// Failures leave it at normal priority, which is harmless.
void enterBackgroundPriority();

// One step below normal (nice kBelowNormalNice) for the calling thread only: a reader that must keep
// up with a live source yields to the window's threads but is never starved like background work.
inline constexpr int kBelowNormalNice = 2;
void enterBelowNormalPriority();

}  // namespace qv::sys
