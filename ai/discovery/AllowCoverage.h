#pragma once
// Whether an Allow rule still allows anything: an enabled exclusion that wholly covers it leaves it
// nothing, so AI clients are neither shown it nor let to use its id.

#include <vector>

#include "ai/access/AiAccessRuleState.h"

namespace qv {

bool allowRuleCoveredByExclusion(const AiAccessRuleState& allow,
                                 const std::vector<AiAccessRuleState>& states);

}  // namespace qv
