/*
 * Translates the enums of the trace records to the names the journal stores and back, and gives
 * activity areas their display names. Both directions share one table per enum, indexed by the
 * enum's number, so a name that is written reads back as the same value. Access outcomes are
 * passed on to the functions of their own module.
 */
#include "ai/trace/TraceRecords.h"

#include <array>

namespace qv {
namespace {

// The position is the enum's value, so the order must match the declaration. The empty first name
// stands for an investigation that is still open.
constexpr std::array<std::u16string_view, 6> kEndReasonNames = {
    u"", u"idle", u"endedByUser", u"startedNew", u"varnekClosed", u"interrupted"};
constexpr std::array<std::u16string_view, 7> kStatusNames = {
    u"completed", u"running", u"incomplete", u"failed", u"denied", u"cancelled", u"timedOut"};
// Stored in journals: a renamed entry would no longer be recognised in journals already written.
// The fixed size rejects too many names at compile time, but too few would leave empty names at
// the end.
constexpr std::array<std::u16string_view, kTraceOperationCount> kOperationNames = {
    u"status",    u"sources",       u"context",    u"record",        u"search",   u"searchResults",
    u"aggregate", u"discovery",     u"archive",    u"history",       u"fileHash", u"processSample",
    u"metric",    u"alert",         u"occurrence", u"activation",    u"evidence", u"knowledge",
    u"format",    u"configuration", u"jobs",       u"investigation", u"eventLog", u"other"};
// In the same order as the names above, but for display only, so these texts can change without
// affecting journals.
constexpr std::array<std::u16string_view, kTraceOperationCount> kAreaNames = {
    u"Status",         u"Sources",        u"Current context", u"Record",  u"Search",
    u"Search results", u"Aggregate",      u"File discovery",  u"Archive", u"Log history",
    u"File SHA-256",   u"Process sample", u"Metrics",         u"Alert",   u"Alert occurrence",
    u"Activation",     u"Evidence",       u"AI knowledge",    u"Format",  u"Configuration",
    u"Jobs",           u"Investigation",  u"Event Log",       u"Other"};

// A value outside the table gives an empty name instead of reading past the end.
template <typename Enum, std::size_t N>
std::u16string_view nameIn(const std::array<std::u16string_view, N>& names, Enum value) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : std::u16string_view();
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueIn(const std::array<std::u16string_view, N>& names, std::u16string_view name) {
  // Without this check an empty name would match the empty first end reason and read back as
  // "open" instead of as unknown.
  if (name.empty()) return std::nullopt;
  // The position found becomes the value: "failed" is at index 3 and gives TraceStatus::failed.
  // The comparison is exact, including case.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  return std::nullopt;
}

}  // namespace

bool operator==(const TraceOrigin& a, const TraceOrigin& b) {
  return a.transport == b.transport && a.relayPid == b.relayPid && a.session == b.session &&
         a.client == b.client && a.nodeId == b.nodeId && a.instanceId == b.instanceId;
}

std::u16string_view endReasonName(InvestigationEndReason reason) {
  return nameIn(kEndReasonNames, reason);
}
std::u16string_view investigationOutcomeName(TraceStatus status) {
  return nameIn(kStatusNames, status);
}
std::u16string_view accessOutcomeName(AiAccessOutcome outcome) {
  return aiAccessOutcomeKey(outcome);
}
std::u16string_view activityKindName(ActivityKind operation) {
  return nameIn(kOperationNames, operation);
}

std::optional<InvestigationEndReason> endReasonByName(std::u16string_view name) {
  return valueIn<InvestigationEndReason>(kEndReasonNames, name);
}
std::optional<TraceStatus> traceStatusByName(std::u16string_view name) {
  return valueIn<TraceStatus>(kStatusNames, name);
}
std::optional<AiAccessOutcome> accessOutcomeByName(std::u16string_view name) {
  return aiAccessOutcomeByKey(name);
}
std::optional<ActivityKind> parseActivityKind(std::u16string_view name) {
  return valueIn<ActivityKind>(kOperationNames, name);
}

// Takes a plain number, so any value is allowed: 2 gives "Current context", and 24 or more falls
// back to the last entry.
std::u16string_view activityAreaName(std::size_t area) {
  return area < kAreaNames.size() ? kAreaNames[area] : kAreaNames.back();
}

}  // namespace qv
