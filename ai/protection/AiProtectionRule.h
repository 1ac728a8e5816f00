#pragma once
// One rule of the AI data protection: what is masked before anything leaves for an AI client. The
// built-in rules always apply; the user's rules come after them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

struct AiProtectionRule {
  enum class Kind : std::uint8_t { FieldNames = 0, ValuePattern = 1, Literal = 2 };

  std::u16string id;  // built-in rules carry "builtin:" and a short name
  std::u16string name;
  Kind kind = Kind::ValuePattern;
  std::u16string pattern;  // field names separated by ';' or ',', a regular expression, or literal text
  std::u16string replacement = u"***";
  bool matchCase = false;  // patterns and literals only
  bool enabled = true;
  bool builtin = false;  // never stored, never edited
};

// The twelve built-in rules, built once.
const std::vector<AiProtectionRule>& builtinRedactionRules();

// Whether the rule can be used; a refusal names its first problem as one sentence. A value pattern is
// compiled.
Checked<void> checkAiProtectionRule(const AiProtectionRule& rule);

// ASCII letters, digits, space, '-', '.' and '_'.
bool isFieldNameChar(char16_t c);
// Cut at ';' and ',', spaces trimmed at both ends, empty pieces dropped.
std::vector<std::u16string> splitNameList(std::u16string_view list);
// Without spaces, '-', '.' and '_', lower case: X-Api-Key and x_api_key are one key.
std::u16string normalizeFieldName(std::u16string_view name);
// The pattern of a value written after one of the names and ':' or '=': the value is the secret.
std::u16string fieldAssignmentPattern(const std::vector<std::u16string>& names);

}  // namespace qv
