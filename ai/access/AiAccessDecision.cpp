/*
 * Walks the rule states in list order and turns them into one decision for a file, a folder or a
 * channel, then into the explorer's badge and state line. decideAiFileRules is the core:
 * decideAiFileAccess adds the data-folder refusal, and decideAiAccess builds its answer for a file
 * on that. Folders take a separate path, because a folder can be allowed, inherited, excluded or
 * merely contain something allowed. The decisions hold pointers into the caller's rule vector, so
 * that vector must stay alive and unchanged while a decision is used.
 */
#include "ai/access/AiAccessDecision.h"

#include <array>

#include "ai/access/AiAccessPaths.h"
#include "ai/access/VarnekDataFolders.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"

namespace qv {

namespace {

// A Filter rule counts as a folder rule because its path names a folder; the masks only choose
// files in it.
bool isFolderKind(const AiAccessRule& rule) {
  return rule.kind == AiAccessRule::Kind::Folder || rule.kind == AiAccessRule::Kind::Filter;
}

// An empty resolvedPath stands for no resolved location and must not take part in the comparison.
bool rootEquals(const AiAccessRuleState& state, std::u16string_view path) {
  return (!state.resolvedPath.empty() && state.resolvedPath == path) || state.displayPath == path;
}

bool withinEitherRoot(const AiAccessRuleState& state, std::u16string_view path) {
  return isPathWithin(path, state.resolvedPath) || isPathWithin(path, state.displayPath);
}

bool coversWithRoots(const AiAccessRuleState& state, std::u16string_view path, bool withWritten) {
  return state.coversFile(path, state.resolvedPath) ||
         (withWritten && state.coversFile(path, state.displayPath));
}

// An enabled recursive Deny of a whole folder that holds the path.
const AiAccessRuleState* excludingFolderRule(const std::vector<AiAccessRuleState>& rules,
                                             std::u16string_view path) {
  for (const AiAccessRuleState& state : rules) {
    // Non-recursive and Filter denies are passed over here, because they leave parts of the folder
    // that another rule may still open.
    const AiAccessRule& rule = state.rule;
    if (rule.enabled && rule.deny && !rule.eventLog && rule.recursive &&
        rule.kind == AiAccessRule::Kind::Folder && withinEitherRoot(state, path)) {
      return &state;
    }
  }
  return nullptr;
}

// Does the Allow rule reach into the folder with this root?
bool reachesInto(const AiAccessRuleState& state, std::u16string_view root, std::u16string_view folder) {
  // Without this, a rule that has no resolved path would be compared by an empty root.
  if (root.empty()) return false;
  const AiAccessRule& rule = state.rule;
  // A file has nothing below it, so its path must lie strictly inside the folder: the file
  // /var/log/syslog reaches into /var/log, but not into itself.
  if (rule.kind == AiAccessRule::Kind::File) return isPathWithin(root, folder) && root != folder;
  // The reach goes both ways. For the folder /var, a rule on /var/log lies inside it; for
  // /var/log/nginx, a rule on /var/log reaches down only when it is recursive.
  return isPathWithin(root, folder) || (rule.recursive && isPathWithin(folder, root)) ||
         (!rule.recursive && root == folder);
}

}  // namespace

// Keeps the first matching rule of each sense and does not stop at an Allow, since a Deny further
// down the list must still be found.
AiFileDecision decideAiFileRules(const std::vector<AiAccessRuleState>& rules, std::u16string_view path,
                                 AiAllowRoots roots) {
  AiFileDecision decision;
  for (const AiAccessRuleState& state : rules) {
    if (!state.rule.enabled || state.rule.eventLog) continue;
    // Denies are tested against the resolved and the written path, so naming a file through either
    // form is enough to exclude it. An Allow without a resolved path never counts, not even with
    // ResolvedAndWritten.
    if (state.rule.deny) {
      if (decision.excludingRule == nullptr && coversWithRoots(state, path, true))
        decision.excludingRule = &state;
    } else if (decision.allowingRule == nullptr && !state.resolvedPath.empty() &&
               coversWithRoots(state, path, roots == AiAllowRoots::ResolvedAndWritten)) {
      decision.allowingRule = &state;
    }
  }
  decision.allowed = decision.allowingRule != nullptr && decision.excludingRule == nullptr;
  return decision;
}

// The data-folder check clears only `allowed` and leaves allowingRule set, so a caller deciding on
// a read must test `allowed`, not the pointer. It runs for ResolvedOnly alone; with
// ResolvedAndWritten the answer is purely what the rules say.
AiFileDecision decideAiFileAccess(const std::vector<AiAccessRuleState>& rules, std::u16string_view path,
                                  AiAllowRoots roots) {
  AiFileDecision decision = decideAiFileRules(rules, path, roots);
  // What may be read never includes a Varnek data folder (settings, stores, token), this copy's or
  // another's, whatever a rule covers: discovery, folder searches and opening all ask here.
  if (roots == AiAllowRoots::ResolvedOnly && decision.allowed &&
      (isInDataFolder(path) || liesInVarnekDataFolder(path)))
    decision.allowed = false;
  return decision;
}

bool containsAllowedItems(const std::vector<AiAccessRuleState>& rules, std::u16string_view folder,
                          AiAllowRoots roots, const AiAccessRuleState** found) {
  // Only a Deny of the whole folder tree settles the question. Narrower denies inside it are not
  // weighed, so true means that an Allow rule reaches in, not that every file it covers is
  // readable.
  if (excludingFolderRule(rules, folder) != nullptr) return false;
  for (const AiAccessRuleState& state : rules) {
    const AiAccessRule& rule = state.rule;
    if (!rule.enabled || rule.deny || rule.eventLog || state.resolvedPath.empty()) continue;
    if (reachesInto(state, state.resolvedPath, folder) ||
        (roots == AiAllowRoots::ResolvedAndWritten && reachesInto(state, state.displayPath, folder))) {
      // `found` is written only on success; on false the caller's pointer keeps its old value.
      if (found != nullptr) *found = &state;
      return true;
    }
  }
  return false;
}

// Tells what the rules say of a path, for display; a path that normalizeAccessPath rejects keeps
// the status None and no rule pointers.
AiAccessDecision decideAiAccess(const std::vector<AiAccessRuleState>& rules, std::u16string_view path,
                                bool isFolder) {
  AiAccessDecision decision;
  const std::u16string normal = normalizeAccessPath(path);
  if (normal.empty()) return decision;
  // The exact rule may be an Allow or a Deny, and is reported besides the status: a path can have
  // its own Allow and still come out as Excluded. Comparing the kinds keeps a File rule from being
  // taken as the rule of a folder at the same path.
  for (const AiAccessRuleState& state : rules) {
    if (state.rule.enabled && !state.rule.eventLog && isFolderKind(state.rule) == isFolder &&
        rootEquals(state, normal)) {
      decision.exactRule = &state;
      break;
    }
  }
  if (!isFolder) {
    const AiFileDecision file = decideAiFileAccess(rules, normal, AiAllowRoots::ResolvedAndWritten);
    if (file.excludingRule != nullptr) {
      decision.status = AiAccessStatus::Excluded;
      decision.excludingRule = file.excludingRule;
    } else if (file.allowingRule != nullptr) {
      decision.allowingRule = file.allowingRule;
      const AiAccessRule::Kind kind = file.allowingRule->rule.kind;
      // A file counts as Allowed only when a File rule was the first to cover it. With Allow
      // /var/log ahead of Allow /var/log/syslog in the list, syslog shows as Inherited.
      decision.status =
          kind == AiAccessRule::Kind::File ? AiAccessStatus::Allowed : AiAccessStatus::Inherited;
      decision.filtered = kind == AiAccessRule::Kind::Filter;
    }
    return decision;
  }
  if (rules.empty()) return decision;
  // This must come before both Allow loops, or a folder's own Allow would hide the Deny that
  // overrides it.
  if (const AiAccessRuleState* excluding = excludingFolderRule(rules, normal)) {
    decision.status = AiAccessStatus::Excluded;
    decision.excludingRule = excluding;
    return decision;
  }
  // A separate pass ahead of the inherited one, so that a folder's own rule wins over a parent's
  // rule even when the parent's stands earlier in the list.
  for (const AiAccessRuleState& state : rules) {
    if (state.rule.enabled && !state.rule.deny && !state.rule.eventLog && isFolderKind(state.rule) &&
        rootEquals(state, normal)) {
      decision.status = AiAccessStatus::Allowed;
      decision.allowingRule = &state;
      decision.filtered = state.rule.kind == AiAccessRule::Kind::Filter;
      return decision;
    }
  }
  // Filter rules are left out, since they open only matching files; a subfolder of a recursive
  // Filter shows up through containsAllowed instead.
  for (const AiAccessRuleState& state : rules) {
    const AiAccessRule& rule = state.rule;
    if (rule.enabled && !rule.deny && !rule.eventLog && rule.recursive &&
        rule.kind == AiAccessRule::Kind::Folder && withinEitherRoot(state, normal)) {
      decision.status = AiAccessStatus::Inherited;
      decision.allowingRule = &state;
      return decision;
    }
  }
  // Filled in only when no rule gives the folder a status of its own; for the other statuses it
  // stays false.
  decision.containsAllowed = containsAllowedItems(rules, normal, AiAllowRoots::ResolvedAndWritten);
  return decision;
}

// Works like the file decision, with coversChannel as the test: the first match of each sense is
// kept, and one Deny outweighs any Allow.
AiChannelDecision decideEventLogAccess(const std::vector<AiAccessRuleState>& rules,
                                       std::u16string_view channel) {
  AiChannelDecision decision;
  for (const AiAccessRuleState& state : rules) {
    if (!state.rule.enabled || !state.coversChannel(channel)) continue;
    if (state.rule.deny) {
      if (decision.excludingRule == nullptr) decision.excludingRule = &state;
    } else if (decision.allowingRule == nullptr) {
      decision.allowingRule = &state;
    }
  }
  decision.allowed = decision.allowingRule != nullptr && decision.excludingRule == nullptr;
  return decision;
}

std::u16string aiAccessBadge(const AiAccessDecision& decision, bool isFolder) {
  switch (decision.status) {
    case AiAccessStatus::Allowed:
      return decision.filtered ? u"AI*" : u"AI";
    case AiAccessStatus::Inherited:
      // Inherited items mostly carry no badge, so that a tree below an allowed folder is not
      // marked throughout. Only a file let in by a Filter gets one, because its neighbours may not
      // be.
      return !isFolder && decision.filtered ? u"AI*" : u"";
    case AiAccessStatus::Excluded:
      return u"AI-";
    case AiAccessStatus::None:
      break;
  }
  return {};
}

std::u16string aiAccessStateLine(const AiAccessDecision& decision, bool isFolder) {
  const AiAccessRule* allowing = decision.allowingRule != nullptr ? &decision.allowingRule->rule : nullptr;
  switch (decision.status) {
    case AiAccessStatus::Allowed:
      if (!isFolder) return u"AI access: this file";
      // A null rule is caught here, because the filtered text below reads the masks and the
      // recursive flag through the pointer.
      if (!decision.filtered || allowing == nullptr) {
        return allowing != nullptr && allowing->recursive ? u"AI access: whole folder (with subfolders)"
                                                          : u"AI access: the files directly in this folder";
      }
      return format(u"AI access: filtered ({}{})", joinWithSemicolons(allowing->masks),
                    allowing->recursive ? u", with subfolders" : u"");
    case AiAccessStatus::Inherited:
      if (allowing == nullptr) return u"AI access";
      return format(u"AI access through {}{}", allowing->path,
                    decision.filtered ? u" - only " + joinWithSemicolons(allowing->masks) : std::u16string());
    case AiAccessStatus::Excluded:
      return u"Excluded from AI access (" +
             (decision.excludingRule != nullptr ? describeAiAccessRule(decision.excludingRule->rule) : u"") +
             u")";
    // None leaves the switch for the last return, where containsAllowed chooses the wording.
    case AiAccessStatus::None:
      break;
  }
  return decision.containsAllowed ? u"No AI access (some files or folders inside are allowed)"
                                  : u"No AI access";
}

}  // namespace qv
