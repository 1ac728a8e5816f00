#pragma once
// Which Deny rule refused a call: the first path the call named that an exclusion covers, judged as an
// event-log channel when it names no folder, else as a file and then as a folder.

#include <optional>
#include <string>
#include <vector>

#include "ai/access/AiAccessRule.h"
#include "ai/access/AiAccessRuleState.h"

namespace qv {

std::optional<AiAccessRule> decidingDenyRule(const std::vector<AiAccessRuleState>& rules,
                                             const std::vector<std::u16string>& paths);

}  // namespace qv
