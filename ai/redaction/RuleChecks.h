#pragma once
// What the redaction rules and the AI data protection rules check alike: the id, the name and the
// pattern's length, with the sentences both show.

#include <cstddef>
#include <string_view>

namespace qv {

inline constexpr std::size_t kMaxRuleNameLength = 100;
inline constexpr std::size_t kMaxRulePatternLength = 2'000;
inline constexpr std::size_t kMaxRuleReplacementLength = 64;
inline constexpr std::u16string_view kBuiltinRuleIdPrefix = u"builtin:";

inline constexpr std::u16string_view kRuleIdProblem =
    u"The id must be 3-64 characters: a lowercase letter first, then letters, digits, '.', '_' or '-' (not "
    u"\"builtin...\")";
inline constexpr std::u16string_view kRuleNameProblem = u"The name must be 1-100 characters";

// 3 to 64 characters, a-z first, then a-z, 0-9, '.', '_' or '-'; never starting with "builtin", which
// is kept for the program's own rules.
bool isValidRuleId(std::u16string_view id);
bool isValidRuleName(std::u16string_view name);
// 1 to 64 characters, none below U+0020.
bool isValidRuleReplacement(std::u16string_view text);
// The id without a leading "builtin:".
std::u16string_view ruleShortName(std::u16string_view id);

}  // namespace qv
