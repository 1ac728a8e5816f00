/*
 * Checks a rule's id, name and replacement text without keeping state, and cuts a built-in id to
 * its short form.
 */
#include "ai/redaction/RuleChecks.h"

#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMinRuleIdLength = 3;
constexpr std::size_t kMaxRuleIdLength = 64;

bool isRuleIdChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'.' || c == u'_' || c == u'-';
}

}  // namespace

bool isValidRuleId(std::u16string_view id) {
  if (id.size() < kMinRuleIdLength || id.size() > kMaxRuleIdLength) return false;
  // The length test above has turned away an empty id, so id[0] exists.
  if (id[0] < u'a' || id[0] > u'z' || id.starts_with(u"builtin")) return false;
  for (const char16_t c : id) {
    if (!isRuleIdChar(c)) return false;
  }
  return true;
}

bool isValidRuleName(std::u16string_view name) {
  // Lengths count UTF-16 units: a character outside the BMP takes two of the 100.
  return !name.empty() && name.size() <= kMaxRuleNameLength;
}

bool isValidRuleReplacement(std::u16string_view text) {
  if (text.empty() || text.size() > kMaxRuleReplacementLength) return false;
  for (const char16_t c : text) {
    if (c < 0x20) return false;
  }
  return true;
}

// The result views the caller's text and must not outlive it: "builtin:private-key" gives
// "private-key".
std::u16string_view ruleShortName(std::u16string_view id) {
  return id.starts_with(kBuiltinRuleIdPrefix) ? id.substr(kBuiltinRuleIdPrefix.size()) : id;
}

}  // namespace qv
