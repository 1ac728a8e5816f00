#pragma once
// What this process uses: CPU time, memory, open handles and threads, read from the process clock
// and /proc/self.

#include <cstdint>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

struct ProcessStatistics {
  std::uint64_t cpuTime = 0;       // kernel + user, 100-ns ticks
  std::uint64_t privateBytes = 0;  // anonymous memory of this process, resident or swapped out
  std::uint64_t workingSet = 0;    // resident bytes
  std::uint32_t handles = 0;       // open file descriptors; 0 when they cannot be counted
};

// The error's context is "GetProcessTimes" when the CPU time cannot be read, "GetProcessMemoryInfo"
// when the memory figures cannot.
Result<ProcessStatistics> readProcessStatistics();

// Private bytes and working set from the text of /proc/<pid>/status; fails with "GetProcessMemoryInfo".
Status processMemoryFromStatus(std::string_view status, ProcessStatistics& stats);

// The number of threads of this process. A status text without the count fails with the kind not
// found and the context "readThreadCount: this process".
Result<std::uint32_t> readThreadCount();
Result<std::uint32_t> threadCountFromStatus(std::string_view status);

}  // namespace qv
