#pragma once
// The ids of this process and its user, and whether another process is alive.

#include <cstdint>

namespace qv::sys {

std::uint64_t currentProcessId();
std::uint32_t currentUserId();
// True when a process with this id exists, ours or another user's. An id that cannot be a process
// id is not alive.
bool processExists(std::uint64_t pid);

}  // namespace qv::sys
