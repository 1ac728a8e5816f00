#pragma once
// The tools that start and read searches for AI clients.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/search/SearchArguments.h"
#include "search/analysis/AnalysisRequest.h"
#include "search/definition/SearchDefinition.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// The name AI clients call the tool by.
inline constexpr std::string_view kAggregateTool = "varnek_aggregate";

inline constexpr std::uint32_t kEstimateBudgetMs = 10'000;

ToolStart search(std::string_view arguments, const InvestigationEnvironment& environment,
                 Workspace* workspace);
ToolStart getSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace);
ToolStart getSearchResults(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace);
ToolStart cancelSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                       Workspace* workspace);
ToolStart pinSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace);
ToolStart aggregate(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace);

// Starts an AI client's search (also of a saved search, with its id and version): busy while the
// service runs its most searches, closes the oldest finished unpinned AI searches beyond the AI
// clients' limit, then answers or waits.
ToolStart startAiSearch(SearchDefinition definition, std::u16string savedSearchId,
                        std::uint32_t savedSearchVersion, const PagingOptions& paging, std::uint32_t waitMs,
                        const InvestigationEnvironment& environment, Workspace& workspace,
                        const std::optional<AnalysisRequest>& analysis, std::u16string description);

}  // namespace qv::mcp::detail
