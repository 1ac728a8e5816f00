/*
 * Pairs each rule with what its path leads to now, then answers whether it covers a given file or
 * channel. aiAccessRuleState does the look-ups and returns one state per rule, in the same order.
 * A usable rule gets a resolvedPath, any other a problem text, and the cover tests work on text
 * alone.
 */
#include "ai/access/AiAccessRuleState.h"

#include <algorithm>

#include "ai/access/AccessMasks.h"
#include "ai/access/AiAccessPaths.h"
#include "core/text/find/CaseText.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

constexpr std::u16string_view kDisabledProblem = u"disabled by the user";

AiAccessRuleState stateOfPathRule(const AiAccessRule& rule) {
  // The written path is filled in before any check, so a disabled or unusable rule can still be
  // judged by it, as a Deny is in allowRuleCoveredByExclusion.
  AiAccessRuleState state{rule, {}, normalizeAccessPath(rule.path), {}};
  if (!rule.enabled) {
    state.problem = kDisabledProblem;
    return state;
  }
  const bool fileRule = rule.kind == AiAccessRule::Kind::File;
  auto found = canonicalPath(rule.path);
  if (!found) {
    state.problem = std::u16string(fileRule ? u"the file" : u"the folder") + u" cannot be used now: " +
                    errorText(found.error());
    return state;
  }
  if (fileRule && found->isDirectory) {
    state.problem = u"not a file";
  } else if (!fileRule && !found->isDirectory) {
    state.problem = u"not a folder";
  } else if (fileRule && found->isReparsePoint) {
    // Only a file rule is refused for being a link; a folder rule takes the path that was found.
    state.problem = u"a symbolic link - allow the file it leads to";
  } else {
    state.resolvedPath = std::move(found->path);
  }
  return state;
}

}  // namespace

bool AiAccessRuleState::coversFile(std::u16string_view path, std::u16string_view root) const {
  // An unusable rule has an empty resolvedPath, so passing that as the root covers nothing.
  if (root.empty() || path.empty() || rule.eventLog) return false;
  if (rule.kind == AiAccessRule::Kind::File) return path == root;
  if (!isPathWithin(path, root) || path.size() == root.size()) return false;
  // With the root /var/log, a rule that is not recursive takes /var/log/app.log but not
  // /var/log/app/a.log, whose parent is /var/log/app.
  if (!rule.recursive && accessParentFolder(path) != root) return false;
  if (rule.kind == AiAccessRule::Kind::Folder) return true;
  const std::u16string_view name = accessFileName(path);
  return std::any_of(rule.masks.begin(), rule.masks.end(),
                     [&](const std::u16string& mask) { return fileMaskMatches(mask, name); });
}

// Neither the enabled flag nor resolvedPath is looked at here, so the caller must leave out
// disabled rules itself.
bool AiAccessRuleState::coversChannel(std::u16string_view channel) const {
  if (!rule.eventLog || channel.empty()) return false;
  if (isChannelPattern(rule.path)) {
    // An Allow pattern such as "*" does not reach a security channel; an Allow has to name it in
    // full. A Deny pattern does cover it.
    if (!rule.deny && isSecurityChannel(channel)) return false;
    return fileMaskMatches(rule.path, channel);
  }
  return equalsIgnoreCase(channel, rule.path);
}

std::vector<AiAccessRuleState> aiAccessRuleState(const std::vector<AiAccessRule>& rules) {
  std::vector<AiAccessRuleState> states;
  states.reserve(rules.size());
  for (const AiAccessRule& rule : rules) {
    if (!rule.eventLog) {
      states.push_back(stateOfPathRule(rule));
      continue;
    }
    AiAccessRuleState state{rule, {}, rule.path, {}};
    if (rule.enabled) {
      state.resolvedPath = rule.path;
    } else {
      state.problem = kDisabledProblem;
    }
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace qv
