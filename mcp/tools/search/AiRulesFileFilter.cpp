#include "mcp/tools/search/AiRulesFileFilter.h"

#include "ai/access/AiAccessDecision.h"

namespace qv::mcp::detail {

bool AiRulesFileFilter::mayRead(std::u16string_view path) const {
  return decideAiFileAccess(rules_, path, AiAllowRoots::ResolvedOnly).allowed;
}

}  // namespace qv::mcp::detail
