/*
 * Adds and removes rules in the caller's list and reports what that really changed: a rule already
 * there, rules made redundant, or another rule that still allows or excludes the path. Each
 * operation works out rule states from the list, compares by resolved and written paths, and edits
 * the list by id. Because a change makes earlier states outdated, they are computed again where
 * the answer depends on the new list. Warnings for overly broad folders are worked out separately,
 * from the mount table and the home folder.
 */
#include "ai/access/AiAccessRuleChange.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiAccessPaths.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

constexpr std::size_t kMaxHomeFolderLength = 1023;

// The result is a view into the state, so the state must outlive it.
std::u16string_view rootOf(const AiAccessRuleState& state) {
  return state.resolvedPath.empty() ? std::u16string_view(state.displayPath) : state.resolvedPath;
}

bool isPathRuleOf(const AiAccessRuleState& state, AiAccessRule::Kind kind) {
  return !state.rule.eventLog && state.rule.kind == kind;
}

// The first enabled Allow rule that already does what the new one would do.
const AiAccessRuleState* coveringAllow(const std::vector<AiAccessRuleState>& states,
                                       const AiAccessRuleState& added, std::u16string_view newPath) {
  for (const AiAccessRuleState& state : states) {
    const AiAccessRule& rule = state.rule;
    if (!rule.enabled || rule.deny || rule.eventLog) continue;
    // For a new file, any kind of Allow may already cover it, so both of its paths are tried
    // against both roots of each rule.
    if (added.rule.kind == AiAccessRule::Kind::File) {
      for (const std::u16string_view root :
           {std::u16string_view(state.resolvedPath), std::u16string_view(state.displayPath)}) {
        if (state.coversFile(newPath, root) || state.coversFile(added.displayPath, root)) return &state;
      }
      continue;
    }
    // A Filter rule is never taken to cover a new folder or filter, as its masks may let through
    // less than the new rule would.
    if (rule.kind != AiAccessRule::Kind::Folder) continue;
    const std::u16string_view root = rootOf(state);
    // An existing recursive Allow of /var/log makes a new Allow of /var/log/nginx needless. A
    // non-recursive one covers only the same folder, and only when the new rule is non-recursive
    // too.
    if (rule.recursive && isPathWithin(newPath, root)) return &state;
    if (!rule.recursive && !added.rule.recursive && root == newPath) return &state;
  }
  return nullptr;
}

const AiAccessRuleState* excludingDeny(const std::vector<AiAccessRuleState>& states,
                                       const AiAccessRuleState& added, std::u16string_view newPath) {
  const bool folderRule = added.rule.kind != AiAccessRule::Kind::File;
  for (const AiAccessRuleState& state : states) {
    const AiAccessRule& rule = state.rule;
    if (!rule.enabled || !rule.deny || rule.eventLog) continue;
    // This is wider than the access decision, because it only feeds a notice. For a new folder, a
    // Deny further down counts too: allowing /var while /var/log is denied names that Deny.
    if (isPathWithin(newPath, state.resolvedPath) || isPathWithin(newPath, state.displayPath) ||
        state.coversFile(newPath, state.resolvedPath) ||
        (folderRule && isPathWithin(state.resolvedPath, newPath))) {
      return &state;
    }
  }
  return nullptr;
}

void eraseById(std::vector<AiAccessRule>& rules, const std::vector<std::u16string>& ids) {
  std::erase_if(rules,
                [&](const AiAccessRule& r) { return std::find(ids.begin(), ids.end(), r.id) != ids.end(); });
}

// Read through the stream buffer, since files under /proc report no useful size; the text is empty
// when the table cannot be opened.
std::string processMountTable() {
  std::ifstream file("/proc/self/mountinfo");
  std::stringstream table;
  table << file.rdbuf();
  return table.str();
}

}  // namespace

// The order matters: look for the same rule, then for one that covers it, then take an id, and
// only then change the list. When an existing rule answers the request, the list stays as it was
// and existingRuleId names that rule.
AiAccessRuleChange addAiAccessRule(std::vector<AiAccessRule>& rules, AiAccessRule rule,
                                   std::uint64_t created) {
  AiAccessRuleChange change;
  for (const AiAccessRule& existing : rules) {
    if (sameAiAccessRule(existing, rule)) {
      change.existingRuleId = existing.id;
      return change;
    }
  }
  const std::vector<AiAccessRuleState> states = aiAccessRuleState(rules);
  // Built through the same function as the list's states, so that the new rule's paths have the
  // same form as those it is compared with.
  const AiAccessRuleState added = aiAccessRuleState({rule}).front();
  const std::u16string newPath = std::u16string(rootOf(added));
  // A Deny is never skipped as covered; it goes in unless the same rule already exists.
  if (!rule.deny) {
    if (const AiAccessRuleState* covering = coveringAllow(states, added, newPath)) {
      change.existingRuleId = covering->rule.id;
      return change;
    }
  }
  // Numbered before redundant rules are erased, so that a removed rule's id is not handed out
  // again: if "root-4" is the highest and about to go, the new rule becomes "root-5".
  rule.id = nextAiAccessRuleId(rules);
  rule.created = created;
  if (!rule.deny && rule.kind == AiAccessRule::Kind::Folder && rule.recursive) {
    std::vector<std::u16string> redundant;
    for (const AiAccessRuleState& state : states) {
      // Denies are kept, as they still cut pieces out of the new folder. Allow rules of any kind
      // at or below the new path go, including disabled ones.
      if (state.rule.deny || state.rule.eventLog || !isPathWithin(rootOf(state), newPath)) continue;
      change.removedAsRedundant.push_back(describeAiAccessRule(state.rule));
      redundant.push_back(state.rule.id);
    }
    // Erased only after the loop has gathered all the ids and descriptions.
    eraseById(rules, redundant);
  }
  change.added = true;
  change.id = rule.id;
  rules.push_back(rule);
  // The rule is added even when a Deny overrides it; the caller learns which one from
  // stillExcludedBy.
  if (!rule.deny) {
    if (const AiAccessRuleState* deny = excludingDeny(states, added, newPath)) {
      change.stillExcludedBy = describeAiAccessRule(deny->rule);
    }
  }
  return change;
}

AiAccessRuleChange addEventLogAccessRule(std::vector<AiAccessRule>& rules, bool deny,
                                         std::u16string_view channel, std::uint64_t created) {
  AiAccessRule rule;
  rule.eventLog = true;
  rule.deny = deny;
  rule.path = channel;
  // Kind and scope mean nothing for a channel, but sameAiAccessRule compares them, so every
  // channel rule must get the same fixed values for repeats to be found.
  rule.kind = AiAccessRule::Kind::File;
  rule.recursive = false;
  AiAccessRuleChange change;
  for (const AiAccessRule& existing : rules) {
    if (sameAiAccessRule(existing, rule)) {
      change.existingRuleId = existing.id;
      return change;
    }
  }
  rule.id = nextAiAccessRuleId(rules);
  rule.created = created;
  rules.push_back(rule);
  change.added = true;
  change.id = rule.id;
  if (!deny) {
    // Computed after the push, so that back() is the state of the new rule.
    const std::vector<AiAccessRuleState> states = aiAccessRuleState(rules);
    if (isBlockedByExclusion(states, states.back())) {
      for (const AiAccessRuleState& state : states) {
        if (state.rule.enabled && state.rule.deny && state.rule.eventLog) {
          change.stillExcludedBy = describeAiAccessRule(state.rule);
          break;
        }
      }
    }
  }
  return change;
}

// Removes the rules, Allow and Deny alike, that name exactly this path; rules on parent folders or
// on items inside stay, and may still decide its access.
AiAccessRemoval removeAiAccessRulesFor(std::vector<AiAccessRule>& rules, std::u16string_view path,
                                       bool isFolder) {
  AiAccessRemoval removal;
  const std::u16string normal = normalizeAccessPath(path);
  if (normal.empty()) return removal;
  std::vector<std::u16string> ids;
  for (const AiAccessRuleState& state : aiAccessRuleState(rules)) {
    const bool fits = isFolder ? (isPathRuleOf(state, AiAccessRule::Kind::Folder) ||
                                  isPathRuleOf(state, AiAccessRule::Kind::Filter))
                               : isPathRuleOf(state, AiAccessRule::Kind::File);
    // Matching either form lets a rule written through a symbolic link be removed by the link's
    // path or by its target.
    if (!fits || (state.resolvedPath != normal && state.displayPath != normal)) continue;
    removal.removed.push_back(describeAiAccessRule(state.rule));
    ids.push_back(state.rule.id);
  }
  eraseById(rules, ids);
  // The states must be rebuilt from the shortened list, or the removed rules would still take part
  // in the decision.
  const std::vector<AiAccessRuleState> remaining = aiAccessRuleState(rules);
  const AiAccessDecision decision = decideAiAccess(remaining, normal, isFolder);
  if ((decision.status == AiAccessStatus::Allowed || decision.status == AiAccessStatus::Inherited) &&
      decision.allowingRule != nullptr) {
    removal.stillAllowedBy = describeAiAccessRule(decision.allowingRule->rule);
  }
  return removal;
}

// Tells whether Deny rules leave an Allow rule without effect; a Deny rule itself is never
// blocked.
bool isBlockedByExclusion(const std::vector<AiAccessRuleState>& rules, const AiAccessRuleState& rule) {
  if (rule.rule.deny) return false;
  if (rule.rule.eventLog) {
    for (const AiAccessRuleState& deny : rules) {
      if (!deny.rule.enabled || !deny.rule.deny || !deny.rule.eventLog) continue;
      // A single channel is blocked by any Deny that covers it. A pattern is blocked only by "*"
      // or by the same pattern: Deny "System*" leaves Allow "Sys*" unblocked, because other
      // channels may still match it.
      if (!isChannelPattern(rule.rule.path)) {
        if (deny.coversChannel(rule.rule.path)) return true;
      } else if (deny.rule.path == u"*" || equalsIgnoreCase(deny.rule.path, rule.rule.path)) {
        return true;
      }
    }
    return false;
  }
  if (rule.rule.kind == AiAccessRule::Kind::File) {
    // Only excludingRule is read here, so an Allow that is missing or itself disabled does not
    // count as blocked.
    for (const std::u16string_view path :
         {std::u16string_view(rule.resolvedPath), std::u16string_view(rule.displayPath)}) {
      if (!path.empty() &&
          decideAiFileAccess(rules, path, AiAllowRoots::ResolvedAndWritten).excludingRule != nullptr) {
        return true;
      }
    }
    return false;
  }
  for (const AiAccessRuleState& deny : rules) {
    const AiAccessRule& d = deny.rule;
    // A folder or filter rule is blocked only by a recursive Deny of a whole folder around it; a
    // narrower Deny takes out some files and leaves the rule in force for the rest.
    if (!d.enabled || !d.deny || d.eventLog || !d.recursive || d.kind != AiAccessRule::Kind::Folder) continue;
    for (const std::u16string_view root :
         {std::u16string_view(deny.resolvedPath), std::u16string_view(deny.displayPath)}) {
      if (isPathWithin(rule.resolvedPath, root) || isPathWithin(rule.displayPath, root)) return true;
    }
  }
  return false;
}

std::optional<std::u16string> broadAccessWarning(std::u16string_view path, std::u16string_view homeFolder,
                                                 std::string_view mountTable) {
  const std::u16string normal = normalizeAccessPath(path);
  if (normal.empty()) return std::nullopt;
  // A path is a whole drive when it is its own mount point. With a drive mounted at /mnt/data,
  // that path is warned about, while /mnt/data/logs goes on to the home folder check.
  if (mountPointOfIn(normal, mountTable) == normal) {
    if (classifyPathLocationIn(normal, mountTable) == PathLocation::Network) {
      return normal +
             u" is a whole network share: AI clients could read every file on it your account can read.";
    }
    return format(
        u"{} is a whole drive: AI clients could read every file on it Varnek can read (logs, documents, "
        u"configuration).",
        normal);
  }
  // An unset, relative or over-long home folder becomes empty, and the profile check below is then
  // skipped.
  const std::u16string home =
      homeFolder.size() <= kMaxHomeFolderLength ? normalizeAccessPath(homeFolder) : u"";
  // Tests whether the home folder lies within the chosen path, not the reverse: with the home
  // /home/me, choosing /home gives the warning and /home/me/logs does not.
  if (!home.empty() && isPathWithin(home, normal)) {
    return format(u"{} contains {}: AI clients could read far more than logs.", normal,
                  u"your user profile (documents, browser data, keys)");
  }
  return std::nullopt;
}

std::optional<std::u16string> broadAccessWarning(std::u16string_view path) {
  // getenv returns null when HOME is not set; the empty text passed on then still leaves the mount
  // check working.
  const char* home = std::getenv("HOME");
  return broadAccessWarning(path, home != nullptr ? utf8ToUtf16(home) : std::u16string(),
                            processMountTable());
}

}  // namespace qv
