#include "mcp/tools/search/AccessFilter.h"

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiPathRequest.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/search/SearchScope.h"

namespace qv::mcp::detail {

bool AccessFilter::mayRead(std::u16string_view path) const {
  // A file with another name is read by no AI search, as no AI tool opens one.
  return decideAiFileAccess(rules_, path, AiAllowRoots::ResolvedOnly).allowed && !hasOtherNames(path);
}

std::shared_ptr<const FileAccessFilter> AccessFilter::makeShared(std::vector<AiAccessRuleState> rules) {
  return std::make_shared<const AccessFilter>(std::move(rules));
}

std::shared_ptr<const FileAccessFilter> aiAccessFilter(const InvestigationEnvironment& environment) {
  return AccessFilter::makeShared(accessRulesInForce(environment) ? aiAccessRuleState(environment.accessRules)
                                                                  : std::vector<AiAccessRuleState>{});
}

}  // namespace qv::mcp::detail
