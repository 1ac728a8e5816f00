#pragma once
// Adding and removing the user's AI access rules: no duplicates, no Allow made unnecessary by a broader
// one, and the notes the user needs (still excluded, still allowed, dangerously broad).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/access/AiAccessRuleState.h"

namespace qv {

struct AiAccessRuleChange {
  bool added = false;
  std::u16string id;
  std::u16string existingRuleId;
  std::u16string stillExcludedBy;
  std::vector<std::u16string> removedAsRedundant;
};

struct AiAccessRemoval {
  std::vector<std::u16string> removed;
  std::u16string stillAllowedBy;
};

AiAccessRuleChange addAiAccessRule(std::vector<AiAccessRule>& rules, AiAccessRule rule,
                                   std::uint64_t created);
AiAccessRuleChange addEventLogAccessRule(std::vector<AiAccessRule>& rules, bool deny,
                                         std::u16string_view channel, std::uint64_t created);
AiAccessRemoval removeAiAccessRulesFor(std::vector<AiAccessRule>& rules, std::u16string_view path,
                                       bool isFolder);
bool isBlockedByExclusion(const std::vector<AiAccessRuleState>& rules, const AiAccessRuleState& rule);

// A whole mounted file system (local or network), or a folder holding the user's home folder. The home
// folder and the mount table (in the form of /proc/self/mountinfo) are given; the short form reads the
// process's own.
std::optional<std::u16string> broadAccessWarning(std::u16string_view path, std::u16string_view homeFolder,
                                                 std::string_view mountTable);
std::optional<std::u16string> broadAccessWarning(std::u16string_view path);

}  // namespace qv
