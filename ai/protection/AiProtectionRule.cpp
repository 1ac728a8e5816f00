/*
 * Supplies the built-in protection rules, decides whether a rule can be used, and holds the
 * field-name helpers that checking and compiling share. A rule passes the checks common to all
 * kinds first, then those of its own kind. The characters allowed in a field name, the way names
 * are normalised and the pattern built from them depend on each other and have to change together.
 */
#include "ai/protection/AiProtectionRule.h"

#include <algorithm>

#include "ai/redaction/BuiltinSecretPatterns.h"
#include "ai/redaction/RuleChecks.h"
#include "ai/redaction/SecretMatcher.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/lists/SplitList.h"

namespace qv {

namespace {

constexpr std::size_t kMaxFieldNameLength = 64;
constexpr std::size_t kMinLiteralLength = 3;

// The order matters: lookups take the first rule that fits, and the JSON masking borrows the
// replacement of the front rule for a match text its preview no longer shows.
std::vector<AiProtectionRule> makeBuiltinProtectionRules() {
  std::vector<AiProtectionRule> rules;
  AiProtectionRule fields = builtinRuleFrom<AiProtectionRule>(
      {u"secret-fields", u"Password, secret, token, key, authorization and cookie fields",
       kBuiltinSecretFieldNames, false});
  fields.kind = AiProtectionRule::Kind::FieldNames;
  rules.push_back(std::move(fields));
  for (const BuiltinSecretPattern& entry : builtinSecretPatterns()) {
    rules.push_back(builtinRuleFrom<AiProtectionRule>(entry));
  }
  // A text sent to a client is whole, so the block is found across its lines.
  rules.push_back(builtinRuleFrom<AiProtectionRule>(kPrivateKeyBlock));
  return rules;
}

Checked<void> checkFieldNames(std::u16string_view pattern) {
  const std::vector<std::u16string> names = splitNameList(pattern);
  if (names.empty()) return Refusal{u"Give at least one field name (\"password; api_key\")"};
  for (const std::u16string& name : names) {
    // Names arrive trimmed, so a space that reaches this test is inside the name, as in "api key".
    if (name.size() > kMaxFieldNameLength || !std::all_of(name.begin(), name.end(), isFieldNameChar)) {
      return Refusal{
          u"\"" + name +
          u"\" is not a field name - letters, digits, '_', '-', '.' and spaces, at most 64 characters"};
    }
  }
  return {};
}

Checked<void> checkKindRules(const AiProtectionRule& rule) {
  switch (rule.kind) {
    case AiProtectionRule::Kind::FieldNames:
      return checkFieldNames(rule.pattern);
    case AiProtectionRule::Kind::ValuePattern: {
      // Compiled only to learn whether it can be; the matcher is dropped here and built anew when
      // the rule is added to the protection.
      const auto matcher = makeSecretMatcher(rule.pattern, rule.matchCase);
      if (matcher) return {};
      return Refusal{u"The pattern does not compile: " +
                     (matcher.problem().empty() ? u"not a Varnek Regex v1 pattern" : matcher.problem())};
    }
    case AiProtectionRule::Kind::Literal:
      // Counted in UTF-16 units: "ab" is refused, "abc" passes.
      if (rule.pattern.size() < kMinLiteralLength) {
        return Refusal{u"A literal must be at least 3 characters (shorter text would match too much)"};
      }
      // Tabs and line breaks fall below 0x20 too, so a literal stays within one line.
      if (std::any_of(rule.pattern.begin(), rule.pattern.end(), [](char16_t c) { return c < 0x20; })) {
        return Refusal{u"A literal has no control characters"};
      }
      return {};
  }
  return {};
}

}  // namespace

const std::vector<AiProtectionRule>& builtinRedactionRules() {
  static const std::vector<AiProtectionRule> rules = makeBuiltinProtectionRules();
  return rules;
}

Checked<void> checkAiProtectionRule(const AiProtectionRule& rule) {
  if (!rule.builtin && !isValidRuleId(rule.id)) return Refusal{std::u16string(kRuleIdProblem)};
  if (!isValidRuleName(rule.name)) return Refusal{std::u16string(kRuleNameProblem)};
  if (!isValidRuleReplacement(rule.replacement)) {
    return Refusal{u"The replacement must be 1-64 characters without control characters"};
  }
  // Comes before the kind checks, so an overlong pattern is never compiled. For field names the
  // limit covers the whole list, separators included.
  if (rule.pattern.empty() || rule.pattern.size() > kMaxRulePatternLength) {
    const bool names = rule.kind == AiProtectionRule::Kind::FieldNames;
    return Refusal{format(u"The {} must be 1-{} characters", names ? u"field names" : u"pattern",
                          kMaxRulePatternLength)};
  }
  return checkKindRules(rule);
}

// fieldAssignmentPattern escapes just the characters allowed here that need it; a new one with a
// meaning in patterns must be escaped there as well.
bool isFieldNameChar(char16_t c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == u' ' || c == u'-' || c == u'.' || c == u'_';
}

std::vector<std::u16string> splitNameList(std::u16string_view list) {
  return splitTrimmedList(list, u";,", [](char16_t c) { return c == u' '; });
}

// Drops the same four separators that isFieldNameChar allows: "API-Key", "api_key" and "api key"
// all give "apikey".
std::u16string normalizeFieldName(std::u16string_view name) {
  std::u16string key;
  key.reserve(name.size());
  for (const char16_t c : name) {
    if (c != u' ' && c != u'-' && c != u'.' && c != u'_') key.push_back(toLowerUnit(c));
  }
  return key;
}

std::u16string fieldAssignmentPattern(const std::vector<std::u16string>& names) {
  std::u16string joined;
  for (const std::u16string& name : names) {
    // The names "api key" and "x-id" join as "api\skey|x\-id".
    if (!joined.empty()) joined += u'|';
    for (const char16_t c : name) {
      if (c == u' ') {
        joined += uR"(\s)";
      } else {
        if (c == u'-' || c == u'.') joined += u'\\';
        joined += c;
      }
    }
  }
  // The group around the names makes the word boundaries and the separator apply to each of them.
  // The optional quote after the name lets a JSON key match: "token": "abc" yields abc. The value
  // is tried as double-quoted text with backslash escapes, then as single-quoted text, then bare
  // up to a space or delimiter, so token=abc;x yields abc. Each form captures into "secret", which
  // leaves the name and quotes outside the captured value.
  return uR"(\b(?:)" + joined +
         uR"re()\b["']?\s*[:=]\s*(?:"(?<secret>(?:[^"\\\r\n]|\\.)*)"|'(?<secret>[^'\r\n]*)'|(?<secret>[^\s"',;&}\]<>]+)))re";
}

}  // namespace qv
