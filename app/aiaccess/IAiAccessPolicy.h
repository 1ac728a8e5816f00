#pragma once
// The AI access policy in force, as the tool calls and their trace judge and record a call under it.

#include <optional>
#include <string>
#include <vector>

#include "ai/access/AiAccessRule.h"
#include "ai/access/AiAccessState.h"
#include "ai/protection/AiProtectionRule.h"
#include "core/base/Checked.h"

namespace qv::app {

class IAiAccessPolicy {
 public:
  virtual ~IAiAccessPolicy() = default;
  // What an AI client may access now, from the same state tool calls are judged under.
  virtual AiAccessState aiAccessStateNow() = 0;
  // The Deny rule that excluded one of a refused call's paths, by the rules in force; none when no
  // exclusion covers them.
  virtual std::optional<AiAccessRule> decidingDenyRule(const std::vector<std::u16string>& paths) = 0;
  // The user's data protection rules from the data folder; in a Forensic Mode session, as last saved.
  virtual Checked<std::vector<AiProtectionRule>> loadAiProtectionRules() = 0;
};

}  // namespace qv::app
