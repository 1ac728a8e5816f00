#pragma once
// The user's AI data protection rules in "ai-data-protection.json": the reader refuses the whole file at
// its first fault (nothing is used in part), the writer writes every member of every user rule.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiProtectionRule.h"
#include "core/base/Checked.h"

namespace qv {

inline constexpr std::u16string_view kAiProtectionRulesFileName = u"ai-data-protection.json";
inline constexpr std::uint64_t kMaxAiProtectionRulesFileBytes = 4'194'304;
inline constexpr std::size_t kMaxAiProtectionRules = 100;

// The rules, or one sentence that says why the file is refused.
Checked<std::vector<AiProtectionRule>> readAiProtectionRulesFile(std::u16string_view text);
// One line, no spaces; built-in rules are skipped.
std::u16string writeAiProtectionRulesText(const std::vector<AiProtectionRule>& rules);
// "field", "regex" or "literal".
std::u16string_view aiProtectionKindWord(AiProtectionRule::Kind kind);

std::u16string aiProtectionRulesFilePath(std::u16string_view dataFolder);
// The rules of the file at `path`: a missing file is no rules; a file that cannot be read or is refused
// gives the problem, which names the path first.
Checked<std::vector<AiProtectionRule>> loadAiProtectionRulesFrom(std::u16string_view path);

}  // namespace qv
