#pragma once
// Decisions over a list of rule states: may this file be read, what do the rules say of a file or
// folder (for the explorer's texts and the explanation), may this event-log channel be read. Default
// deny; a Deny anywhere in the list wins over every Allow.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/access/AiAccessOutcome.h"
#include "ai/access/AiAccessRuleState.h"

namespace qv {

// Which roots of Allow rules count: where they really lead only (what may be read), or also the path
// as written (what the rules say). Deny rules always count with both.
enum class AiAllowRoots : std::uint8_t { ResolvedOnly = 0, ResolvedAndWritten = 1 };

struct AiFileDecision {
  bool allowed = false;
  const AiAccessRuleState* allowingRule = nullptr;
  const AiAccessRuleState* excludingRule = nullptr;
};

enum class AiAccessStatus : std::uint8_t { None = 0, Allowed = 1, Inherited = 2, Excluded = 3 };

struct AiAccessDecision {
  AiAccessStatus status = AiAccessStatus::None;
  const AiAccessRuleState* exactRule = nullptr;
  const AiAccessRuleState* allowingRule = nullptr;
  const AiAccessRuleState* excludingRule = nullptr;
  bool filtered = false;
  bool containsAllowed = false;
};

struct AiChannelDecision {
  bool allowed = false;
  const AiAccessRuleState* allowingRule = nullptr;
  const AiAccessRuleState* excludingRule = nullptr;
};

AiFileDecision decideAiFileAccess(const std::vector<AiAccessRuleState>& rules, std::u16string_view path,
                                  AiAllowRoots roots);
// What the rules alone say of the path, the data folders not looked up: for a caller that has refused
// those itself.
AiFileDecision decideAiFileRules(const std::vector<AiAccessRuleState>& rules, std::u16string_view path,
                                 AiAllowRoots roots);
// Does the folder hold something a rule makes readable? The rule found goes to `found`.
bool containsAllowedItems(const std::vector<AiAccessRuleState>& rules, std::u16string_view folder,
                          AiAllowRoots roots, const AiAccessRuleState** found = nullptr);
AiAccessDecision decideAiAccess(const std::vector<AiAccessRuleState>& rules, std::u16string_view path,
                                bool isFolder);
AiChannelDecision decideEventLogAccess(const std::vector<AiAccessRuleState>& rules,
                                       std::u16string_view channel);

// "AI", "AI*", "AI-" or nothing.
std::u16string aiAccessBadge(const AiAccessDecision& decision, bool isFolder);
std::u16string aiAccessStateLine(const AiAccessDecision& decision, bool isFolder);

}  // namespace qv
