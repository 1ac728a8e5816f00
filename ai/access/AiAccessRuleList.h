#pragma once
// The rule list as the settings keep it, cleaned before any decision uses it: what cannot be used is
// dropped (an Allow) or made broader (a Deny), so damaged rule data never widens access.

#include <string_view>
#include <vector>

#include "ai/access/AiAccessRule.h"

namespace qv {

struct Settings;

inline constexpr std::u16string_view kAccessRulesBlockedText =
    u"An AI access rule in Varnek's settings could not be read, so none is used: nothing is read from disk "
    u"until the user reviews the rules in Varnek (Tools > AI Access Rules...).";
inline constexpr std::u16string_view kEventLogRulesBlockedText =
    u"An AI access rule for the systemd journal in Varnek's settings could not be read, so no Event Log rule "
    u"is used: AI clients read no event log by rule until the user reviews the rules in Varnek (Tools > AI "
    u"Access Rules...).";

std::vector<AiAccessRule> sanitizeAiAccessRules(const std::vector<AiAccessRule>& rules);
std::vector<AiAccessRule> aiAccessRulesFromSettings(const Settings& settings);
// No rule at all while an unreadable path-rule value waits for review; no event-log rule while an
// unreadable event-log value does.
std::vector<AiAccessRule> effectiveAiAccessRules(const Settings& settings);
// Replaces the settings' rule list with the cleaned list in its stored form.
void storeAiAccessRules(Settings& settings, const std::vector<AiAccessRule>& rules);

}  // namespace qv
