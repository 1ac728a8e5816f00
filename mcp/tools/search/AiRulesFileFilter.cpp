#include "mcp/tools/search/AiRulesFileFilter.h"

#include "ai/access/AiAccessDecision.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/search/SearchScope.h"

namespace qv::mcp::detail {

bool AiRulesFileFilter::mayRead(std::u16string_view path) const {
  return decideAiFileAccess(rules_, path, AiAllowRoots::ResolvedOnly).allowed;
}

std::shared_ptr<const FileAccessFilter> aiAccessFilter(const InvestigationEnvironment& environment) {
  return std::make_shared<const AiRulesFileFilter>(accessRulesInForce(environment)
                                                       ? aiAccessRuleState(environment.accessRules)
                                                       : std::vector<AiAccessRuleState>{});
}

}  // namespace qv::mcp::detail
