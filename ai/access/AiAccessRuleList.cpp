/*
 * Turns stored rules into the list that access decisions use, and writes rule lists back in stored
 * form. Loading and storing both go through sanitizeAiAccessRules, so the same limits and repairs
 * apply both ways. effectiveAiAccessRules then withholds all rules, or just the event-log ones,
 * while values that could not be read remain in the settings.
 */
#include "ai/access/AiAccessRuleList.h"

#include <algorithm>

#include "ai/access/AccessMasks.h"
#include "core/settings/Settings.h"

namespace qv {

namespace {

constexpr std::size_t kMaxRulePathLength = 1024;

// Deny rules that cannot be used as written are made broader; the caller drops an Allow that fails.
bool cleanEventLogRule(AiAccessRule& rule) {
  rule.kind = AiAccessRule::Kind::File;
  rule.recursive = false;
  rule.masks.clear();
  if (auto channel = checkEventChannelName(rule.path)) {
    rule.path = std::move(*channel);
    return true;
  }
  if (!rule.deny) return false;
  rule.path = u"*";
  return true;
}

bool cleanFilterRule(AiAccessRule& rule) {
  // The masks are joined and parsed again as one text; a different count means the parser sees
  // other masks than the list holds. A Deny then becomes a folder rule, which covers every file
  // name, and keeps its recursive flag.
  const auto parsed = parseFileMasks(joinWithSemicolons(rule.masks));
  if (parsed && parsed->size() == rule.masks.size() && parsed->size() <= kMaxFileMasks) return true;
  if (!rule.deny) return false;
  rule.kind = AiAccessRule::Kind::Folder;
  rule.masks.clear();
  return true;
}

}  // namespace

std::vector<AiAccessRule> sanitizeAiAccessRules(const std::vector<AiAccessRule>& rules) {
  std::vector<AiAccessRule> result;
  std::size_t allowCount = 0;
  std::size_t denyCount = 0;
  for (AiAccessRule rule : rules) {
    if (rule.path.empty() || rule.path.size() > kMaxRulePathLength) continue;
    // Allow and Deny are counted apart, so a long run of Allows cannot crowd out a Deny. The count
    // goes up only when a rule is kept, so dropped rules use up no room.
    std::size_t& senseCount = rule.deny ? denyCount : allowCount;
    if (senseCount >= kMaxAiAccessRulesPerSense) continue;
    if (rule.label.size() > kMaxAiAccessRuleLabel) rule.label.resize(kMaxAiAccessRuleLabel);
    if (rule.eventLog) {
      if (!cleanEventLogRule(rule)) continue;
    } else if (rule.kind == AiAccessRule::Kind::Filter) {
      if (!cleanFilterRule(rule)) continue;
    }
    if (rule.kind == AiAccessRule::Kind::Folder) rule.masks.clear();
    if (rule.kind == AiAccessRule::Kind::File) {
      rule.masks.clear();
      rule.recursive = false;
    }
    // Duplicates are sought after the repairs, because different stored rules can end up alike:
    // two event-log Denies with unusable channel names both get the path "*".
    if (std::any_of(result.begin(), result.end(),
                    [&](const AiAccessRule& r) { return sameAiAccessRule(r, rule); })) {
      continue;
    }
    if (!isAiAccessRuleId(rule.id) || findAiAccessRuleById(result, rule) != nullptr) {
      if (!rule.deny) continue;
      std::vector<AiAccessRule> taken = result;
      // The input rules are added so that the new id can also avoid ids not reached yet; a later
      // Allow whose id was already taken here would be dropped.
      taken.insert(taken.end(), rules.begin(), rules.end());
      rule.id = nextAiAccessRuleId(taken);
    }
    ++senseCount;
    result.push_back(std::move(rule));
  }
  return result;
}

std::vector<AiAccessRule> aiAccessRulesFromSettings(const Settings& settings) {
  std::vector<AiAccessRule> rules;
  rules.reserve(settings.mcp.accessRules.size());
  for (const StoredAiAccessRule& stored : settings.mcp.accessRules)
    rules.push_back(aiAccessRuleFromStored(stored));
  return sanitizeAiAccessRules(rules);
}

std::vector<AiAccessRule> effectiveAiAccessRules(const Settings& settings) {
  // The unread value may have been a Deny, and using the remaining Allows without it could open
  // what it closed.
  if (!settings.mcp.unreadAccessRules.empty()) return {};
  std::vector<AiAccessRule> rules = aiAccessRulesFromSettings(settings);
  if (!settings.mcp.unreadEventLogAccessRules.empty()) {
    std::erase_if(rules, [](const AiAccessRule& rule) { return rule.eventLog; });
  }
  return rules;
}

// Rules that the cleaning drops are gone from the settings afterwards. The unread values are not
// touched, so effectiveAiAccessRules goes on withholding rules while they remain.
void storeAiAccessRules(Settings& settings, const std::vector<AiAccessRule>& rules) {
  std::vector<StoredAiAccessRule> stored;
  for (const AiAccessRule& rule : sanitizeAiAccessRules(rules))
    stored.push_back(storedFromAiAccessRule(rule));
  settings.mcp.accessRules = std::move(stored);
}

}  // namespace qv
