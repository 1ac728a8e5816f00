#pragma once
// What both forms of the AI Investigation Report share: the events a report shows, the view that
// shortens paths in their texts, the summary of all events, and the texts for people of decisions.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ai/reports/InvestigationReportOptions.h"
#include "ai/trace/TraceRecords.h"

namespace qv {

// Visits events in seq order until the visitor returns false; true when every event could be visited.
using TraceEventSource = std::function<bool(const std::function<bool(const TraceEvent&)>&)>;

struct ReportSummary {
  std::uint64_t toolCalls = 0;
  std::uint64_t shown = 0;
  std::uint64_t denied = 0;
  std::uint64_t failed = 0;
  std::uint64_t cancelled = 0;
  std::uint64_t timedOut = 0;
  std::uint64_t incomplete = 0;
  std::int64_t firstActivity = 0;
  std::int64_t lastActivity = 0;
  std::map<std::u16string, std::uint64_t> operations;  // by the area's display name
  std::map<std::u16string, std::uint64_t> denials;     // by the decision's wire name
  std::vector<std::u16string> scopes;
  std::uint64_t scopesNotShown = 0;
  std::vector<std::u16string> artifacts;
  std::uint64_t artifactsNotShown = 0;
  std::vector<std::u16string> problems;
  std::uint64_t problemsNotShown = 0;
};

bool isEventShown(const TraceEvent& event, const InvestigationReportOptions& options);
// Without exactPaths, each event's texts name its paths by their short form (the paths list itself stays).
TraceEventSource reportView(TraceEventSource source, const InvestigationReportOptions& options);
ReportSummary summarize(const TraceEventSource& view, const InvestigationReportOptions& options,
                        bool& traceReadWhole);

std::u16string_view accessDecisionText(AiAccessOutcome decision);
// "{id}/{seq}".
std::u16string investigationEventId(const TraceEvent& event);
std::u16string_view operationDisplayName(ActivityKind operation);

}  // namespace qv
