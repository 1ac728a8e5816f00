#include "ai/discovery/AllowCoverage.h"

#include "ai/access/AiAccessPaths.h"
#include "core/text/find/CaseText.h"

namespace qv {

namespace {

// A Deny counts with its root as written and where it really leads.
bool denyCoversRoot(const AiAccessRuleState& deny, const AiAccessRuleState& allow, std::u16string_view root) {
  if (root.empty()) return false;
  const AiAccessRule& allowRule = allow.rule;
  for (const std::u16string_view denyRoot :
       {std::u16string_view(deny.resolvedPath), std::u16string_view(deny.displayPath)}) {
    if (denyRoot.empty()) continue;
    if (allowRule.kind == AiAccessRule::Kind::File) {
      if (deny.coversFile(root, denyRoot)) return true;
      continue;
    }
    // A folder is wholly excluded only by a folder exclusion without masks that reaches all its depth.
    if (deny.rule.kind != AiAccessRule::Kind::Folder) continue;
    if (root == denyRoot && (deny.rule.recursive || !allowRule.recursive)) return true;
    if (deny.rule.recursive && isPathWithin(root, denyRoot)) return true;
  }
  return false;
}

}  // namespace

bool allowRuleCoveredByExclusion(const AiAccessRuleState& allow,
                                 const std::vector<AiAccessRuleState>& states) {
  if (allow.rule.deny) return false;
  for (const AiAccessRuleState& deny : states) {
    if (!deny.rule.deny || !deny.rule.enabled || deny.rule.eventLog != allow.rule.eventLog) continue;
    if (allow.rule.eventLog) {
      if (equalsIgnoreCase(deny.rule.path, allow.rule.path)) return true;
      if (!isChannelPattern(allow.rule.path) && deny.coversChannel(allow.rule.path)) return true;
      continue;
    }
    // What the rule leads to is what would be read; an unusable rule is judged by its path as written.
    const std::u16string& root = allow.resolvedPath.empty() ? allow.displayPath : allow.resolvedPath;
    if (denyCoversRoot(deny, allow, root)) return true;
  }
  return false;
}

}  // namespace qv
