#pragma once
// The records before and after an anchor, in the order they stand in the source, within counts, an
// optional window of seconds, a read budget and the answer's room.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/records/RecordAnchors.h"

namespace qv::mcp::detail {

inline constexpr std::uint64_t kAroundReadBudget = 8'388'608;
inline constexpr std::size_t kAroundListBytes = 237'568;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;

struct Request {
  std::uint32_t before = 5;
  std::uint32_t after = 5;
  ContextLimits limits{512, 8, 256};
  std::int64_t windowBefore = -1;  // ticks; negative without a window
  std::int64_t windowAfter = -1;

  bool hasWindow() const { return windowBefore >= 0 || windowAfter >= 0; }
};

// Adds members to the answer's "anchor" object.
using AnchorExtra = std::function<void(JsonOut& out)>;

ToolOutcome recordsAroundInFile(const InvestigationEnvironment& environment, Workspace& workspace,
                                const RecordAnchor& anchor, const Request& request, const AnchorExtra& extra);
ToolOutcome eventsAround(const InvestigationEnvironment& environment, Workspace& workspace,
                         const RecordAnchor& anchor, const Request& request, const AnchorExtra& extra);

// The window's bounds, from the anchor time minus the window before (included) to the anchor time plus
// the window after plus one tick (excluded), in UTC and in wall-clock form.
// A time in both forms: an instant keeps its ticks as UTC and gets its local wall clock; a wall-clock
// time keeps its ticks as local and gets its UTC by the local time zone. A form the zone cannot give is
// absent.
struct TimeBothForms {
  std::optional<std::int64_t> utc;
  std::optional<std::int64_t> local;
};
TimeBothForms timeBothForms(const RecordTime& time);

struct TimeWindow {
  std::optional<std::int64_t> utcFrom, utcTo;
  std::optional<std::int64_t> localFrom, localTo;
};
TimeWindow windowAround(const RecordTime& anchorTime, const Request& request);

struct JoinedRecords {
  std::string array;  // the JSON array text
  std::size_t takenBefore = 0;
  std::size_t takenAfter = 0;
  bool truncated = false;
};
// Takes one record before, then one after, alternately, until the list would pass its byte bound; the
// array runs from the farthest record before to the farthest after.
JoinedRecords joinAroundRecords(const std::string& anchor, const std::vector<std::string>& beforeNearestFirst,
                                const std::vector<std::string>& afterNearestFirst);

// "window" with its seconds and whether each side is complete; nothing when neither side has one.
void writeAroundWindow(JsonOut& out, const Request& request, bool completeBefore, bool completeAfter);

}  // namespace qv::mcp::detail
