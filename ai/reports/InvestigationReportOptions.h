#pragma once
// What an AI Investigation Report shows, by level: Summary, Standard and Full audit; Custom starts from
// Standard.

#include <cstdint>
#include <string_view>

namespace qv {

enum class InvestigationReportLevel : std::uint8_t { Summary = 0, Standard = 1, FullAudit = 2, Custom = 3 };

struct InvestigationReportOptions {
  InvestigationReportLevel level = InvestigationReportLevel::Standard;
  bool timeline = true;
  bool toolCalls = true;
  bool parameters = false;
  bool includeSearches = true;
  bool includeReadsAndScopes = true;
  bool includeDecisions = true;
  bool includeMetrics = true;
  bool includeAlerts = true;
  bool includeActivations = true;
  bool includeJobs = true;
  bool includeEvidence = true;
  bool includeKnowledge = true;
  bool includeResourceClasses = true;
  bool includeProblems = true;
  bool excerpts = false;
  bool exactPaths = false;
  bool nodeIds = false;
  bool pollEvents = false;
};

InvestigationReportOptions reportOptionsForLevel(InvestigationReportLevel level);
// "summary", "standard", "fullAudit", "custom"; "standard" for any other value.
std::u16string_view reportLevelName(InvestigationReportLevel level);

}  // namespace qv
