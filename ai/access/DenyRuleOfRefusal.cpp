/*
 * Finds the Deny rule behind a refusal by running the access decisions again over the named paths,
 * in order, until one reports an exclusion. The rule is returned as a copy, so it does not depend
 * on the states passed in.
 */
#include "ai/access/DenyRuleOfRefusal.h"

#include "ai/access/AiAccessDecision.h"

namespace qv {

std::optional<AiAccessRule> decidingDenyRule(const std::vector<AiAccessRuleState>& rules,
                                             const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) {
    // A text with no folder separator names an event-log channel, not a file.
    if (path.find_first_of(u"/\\") == std::u16string::npos) {
      const AiChannelDecision channel = decideEventLogAccess(rules, path);
      if (channel.excludingRule != nullptr) return channel.excludingRule->rule;
      continue;
    }
    for (const bool folder : {false, true}) {
      const AiAccessDecision decision = decideAiAccess(rules, path, folder);
      if (decision.status == AiAccessStatus::Excluded && decision.excludingRule != nullptr)
        return decision.excludingRule->rule;
    }
  }
  // Reached when no path met an exclusion, for example when the paths simply had no Allow.
  return std::nullopt;
}

}  // namespace qv
