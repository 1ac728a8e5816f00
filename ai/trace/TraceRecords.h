#pragma once
// The records of an investigation: what one AI client did through the program in one session, and each
// tool call it made.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/access/AiAccessOutcome.h"
#include "core/ids/TraceOrigin.h"

namespace qv {

enum class InvestigationEndReason : std::uint8_t {
  none = 0,  // open
  idle = 1,
  endedByUser = 2,
  startedNew = 3,
  varnekClosed = 4,
  interrupted = 5,
};

enum class TraceStatus : std::uint8_t {
  completed = 0,
  running = 1,
  incomplete = 2,
  failed = 3,
  denied = 4,
  cancelled = 5,
  timedOut = 6,
};

// 24 activity areas, in the order of their numbers.
enum class ActivityKind : std::uint8_t {
  status = 0,
  sources,
  context,
  record,
  search,
  searchResults,
  aggregate,
  discovery,
  archive,
  history,
  fileHash,
  processSample,
  metric,
  alert,
  occurrence,
  activation,
  evidence,
  knowledge,
  format,
  configuration,
  jobs,
  investigation,
  eventLog,
  other,
};
inline constexpr std::size_t kTraceOperationCount = 24;

// Field by field; the journal and the reports compare origins as values.
bool operator==(const TraceOrigin& a, const TraceOrigin& b);

using TracePairs = std::vector<std::pair<std::u16string, std::u16string>>;

struct TraceRef {
  std::u16string kind;  // "search", "job", "hash", "evidence", ...
  std::u16string id;
  std::u16string label;
  std::u16string role;  // "started", ...

  friend bool operator==(const TraceRef&, const TraceRef&) = default;
};

struct TraceEvent {
  std::uint64_t seq = 0;
  std::u16string investigationId;
  std::int64_t started = 0;
  std::int64_t finished = 0;
  TraceOrigin origin;  // the investigation's; never stored in event lines
  std::u16string tool;
  ActivityKind operation = ActivityKind::other;
  std::u16string activity;
  std::u16string phase;
  TraceStatus status = TraceStatus::completed;
  std::u16string category;
  AiAccessOutcome decision = AiAccessOutcome::Allowed;
  std::u16string decisionDetail;
  std::u16string accessPolicy;
  std::u16string resourceClass;
  std::u16string summary;
  std::u16string scope;
  TracePairs args;
  TracePairs results;
  std::vector<TraceRef> refs;
  std::vector<std::u16string> paths;
  std::vector<std::u16string> excerpts;
  std::vector<std::u16string> warnings;
  std::u16string error;

  friend bool operator==(const TraceEvent&, const TraceEvent&) = default;
};

struct InvestigationInfo {
  std::u16string id;  // "inv-" and 16 lower-case hex digits
  std::u16string title;
  std::int64_t started = 0;
  std::int64_t lastActivity = 0;
  std::int64_t ended = 0;  // 0 while open
  InvestigationEndReason reason = InvestigationEndReason::none;
  TraceOrigin origin;
  std::u16string accessPolicy;
  std::uint64_t events = 0;
  std::uint64_t dropped = 0;
  std::uint64_t denied = 0;
  std::uint64_t failed = 0;
  std::uint64_t bytes = 0;

  bool isOpen() const { return reason == InvestigationEndReason::none; }
  friend bool operator==(const InvestigationInfo&, const InvestigationInfo&) = default;
};

// The wire names every journal line stores; a number never is.
std::u16string_view endReasonName(InvestigationEndReason reason);
std::u16string_view investigationOutcomeName(TraceStatus status);
std::u16string_view accessOutcomeName(AiAccessOutcome outcome);
std::u16string_view activityKindName(ActivityKind operation);
// The names read back; an unknown name gives nothing.
std::optional<InvestigationEndReason> endReasonByName(std::u16string_view name);
std::optional<TraceStatus> traceStatusByName(std::u16string_view name);
std::optional<AiAccessOutcome> accessOutcomeByName(std::u16string_view name);
std::optional<ActivityKind> parseActivityKind(std::u16string_view name);

// The display name of an activity area ("Current context"); "Other" from 23 on.
std::u16string_view activityAreaName(std::size_t area);

}  // namespace qv
