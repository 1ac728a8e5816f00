#include "mcp/tools/search/AiRulesFileFilter.h"

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiPathRequest.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/search/SearchScope.h"

namespace qv::mcp::detail {

bool AiRulesFileFilter::mayRead(std::u16string_view path) const {
  // A file with another name is read by no AI search, as no AI tool opens one.
  return decideAiFileAccess(rules_, path, AiAllowRoots::ResolvedOnly).allowed && !hasOtherNames(path);
}

std::shared_ptr<const FileAccessFilter> aiAccessFilter(const InvestigationEnvironment& environment) {
  return std::make_shared<const AiRulesFileFilter>(accessRulesInForce(environment)
                                                       ? aiAccessRuleState(environment.accessRules)
                                                       : std::vector<AiAccessRuleState>{});
}

}  // namespace qv::mcp::detail
