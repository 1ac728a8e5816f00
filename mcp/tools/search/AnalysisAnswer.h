#pragma once
// Counting, grouping and summing a search's results inside Varnek: the varnek_aggregate tool, the wait
// for a running analysis, and the JSON of an analysis that the search answers share.

#include <cstdint>
#include <optional>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/pending/PendingTool.h"
#include "search/analysis/AnalysisSnapshot.h"
#include "search/analysis/NumberSummary.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// Groups stop once the answer passes this many bytes, buckets at the list bound.
inline constexpr std::size_t kAnalysisGroupBytes = 212'992;
inline constexpr std::size_t kAnalysisBucketBytes = 245'760;
inline constexpr std::uint64_t kAnalysisKeyBound = 10'000;
inline constexpr std::uint64_t kAnalysisBucketBound = 10'000;

// The analysis members into an open object. `allMatches`: the analysis ran while the search ran
// (`snapshot.id` is then the search's number); otherwise it read the stored results of `searchId`.
void writeAnalysis(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                   const AnalysisSnapshot& snapshot, bool allMatches, std::uint64_t searchId = 0);
// {"analysisId", "searchId", <analysis members>}.
void writeAnalysisAnswer(ToolOutcome& outcome, const InvestigationEnvironment& environment,
                         Workspace& workspace, const AnalysisSnapshot& snapshot, std::uint64_t searchId);
// The member "number".
void writeNumberSummary(JsonOut& out, const NumberSummary& summary);

class PendingAnalysis final : public PendingTool {
 public:
  PendingAnalysis(InvestigationEnvironment environment, std::uint64_t analysis, std::uint32_t waitMs);
  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  // Only the wait ends: the analysis runs on in the window (its Jobs entry stops it) and the client
  // reads it by its number; the next poll answers its state now.
  void cancel() override;

 private:
  InvestigationEnvironment environment_;
  std::uint64_t analysis_;
  bool stopWaiting_ = false;
};

}  // namespace qv::mcp::detail
