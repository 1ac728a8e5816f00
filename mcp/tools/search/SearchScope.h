#pragma once
// What an AI client may search: what the window has open and, while the user's AI access rules are in
// force, the files, folders, log histories and archives they allow. A refusal says what to do instead.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/access/AiPathRequest.h"
#include "core/base/Checked.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "search/definition/SearchDefinition.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// Folders, histories and archives are read from disk only while this holds (not in safe mode).
bool accessRulesInForce(const InvestigationEnvironment& environment);
// The path of the open source a sourceId or path names; none with `outcome` filled.
std::optional<std::u16string> checkSearchScope(std::u16string_view pathOrSourceId,
                                               const InvestigationEnvironment& environment,
                                               Workspace* workspace, ToolOutcome& outcome);
// The checks of a definition an AI client runs; disk sources get their decided paths.
bool checkAiScope(SearchDefinition& definition, const InvestigationEnvironment& environment,
                  Workspace* workspace, ToolOutcome& outcome);
// A history or archive source; on success its path is the allowed one.
bool checkDiskScope(SearchSource& source, const std::vector<AiAccessRuleState>& rules, bool rulesInForce,
                    AiPathGrant& decision, ToolOutcome& outcome);
// The checks of a definition to save; `paths` gets every path it reads beyond the open sources, once.
bool checkSavedScope(SearchDefinition& definition, const InvestigationEnvironment& environment,
                     Workspace* workspace, bool allowMetrics, std::vector<std::u16string>& paths,
                     ToolOutcome& outcome);
// Whether an AI client may run a saved definition as far as its folders go, or why not.
Checked<void> folderRefusal(const SearchDefinition& definition, const InvestigationEnvironment& environment);

}  // namespace qv::mcp::detail
