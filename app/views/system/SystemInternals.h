#pragma once
// The program's own counts that the System view shows beside the process figures; the main frame
// fills them when the view asks.

#include <cstdint>

namespace qv::app {

struct SystemInternals {
  std::uint64_t openDocuments = 0;
  std::uint64_t cacheBytes = 0;  // the documents' caches and line indexes
  std::uint64_t monitoredFiles = 0;
  std::uint64_t runningTerminals = 0;
  std::uint64_t runningJobs = 0;
};

}  // namespace qv::app
