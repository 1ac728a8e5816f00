#pragma once
// What a record an investigation event refers to is now, from a snapshot the window takes when a report
// is made: its jobs, its open searches and its hash requests by "kind:id", and the evidence store.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ai/trace/TraceRecords.h"

namespace qv {

struct ReferenceSnapshot {
  std::map<std::u16string, std::u16string> states;                    // "job:12" -> "Running (per Jobs)", ...
  std::function<bool(std::u16string_view packageId)> evidenceExists;  // none: no evidence store
  std::u16string instanceId;                                          // of this window's run
};

// Empty for kinds without a status ("source", "record").
std::u16string referenceStatusText(const ReferenceSnapshot& snapshot, const TraceEvent& event,
                                   const TraceRef& ref);
// The word of a search session's state number ("not run", ..., "incomplete"); empty for another value.
std::u16string_view searchStateWord(int state);

}  // namespace qv
