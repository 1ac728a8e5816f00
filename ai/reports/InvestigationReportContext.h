#pragma once
// What an AI Investigation Report takes from the window at the moment it is made: when, by which build,
// under which access policy now, in which runtime, how times read, and what referenced records are now.
// Everything is a copy, so the writers may run on any thread.

#include <cstdint>
#include <functional>
#include <string>

#include "ai/trace/TraceRecords.h"

namespace qv {

struct InvestigationReportContext {
  std::int64_t generated = 0;
  std::u16string version;
  std::u16string commit;  // empty when the build does not know it
  std::function<std::u16string(std::int64_t)> formatTime;
  std::function<std::u16string(const TraceEvent&, const TraceRef&)> referenceStatus;
  std::u16string accessPolicyNow;
  std::u16string runtimeMode;      // "forensic" or empty
  std::u16string persistenceMode;  // in Forensic Mode: "memoryOnly", "restrictedOutput" or "normal"
};

}  // namespace qv
