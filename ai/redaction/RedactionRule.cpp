/*
 * Builds the built-in redaction rules, decides which sources a rule covers, checks whether a rule
 * is usable and produces the text that replaces a match. The built-in list is made on first use
 * from the shared pattern table plus the one-line private key pattern, and the marker list is then
 * derived from it through the same function that names a rule's replacement. Both lists are
 * function statics, so the references handed out stay valid and later calls do no rebuilding.
 */
#include "ai/redaction/RedactionRule.h"

#include <algorithm>

#include "ai/redaction/BuiltinSecretPatterns.h"
#include "ai/redaction/RuleChecks.h"
#include "ai/redaction/SecretMatcher.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/Wildcard.h"

namespace qv {

namespace {

constexpr std::size_t kMaxSourceScopeLength = 1'000;

std::vector<RedactionRule> makeBuiltinEvidenceRules() {
  std::vector<RedactionRule> rules;
  for (const BuiltinSecretPattern& entry : builtinSecretPatterns()) {
    rules.push_back(builtinRuleFrom<RedactionRule>(entry));
  }
  // Lines pass one at a time here: the block's later lines are the set's own state.
  rules.push_back(builtinRuleFrom<RedactionRule>(kPrivateKeyLine));
  return rules;
}

bool sourceScopeMatches(std::u16string_view scopeValue, std::u16string_view path) {
  // Without a wildcard the whole path must be equal: "app.log" does not cover "C:\logs\app.log".
  if (!hasWildcards(scopeValue)) return equalsIgnoreCase(scopeValue, path);
  // The second try lets a pattern without folders work: "app*.log" fails on "C:\logs\app1.log" as
  // a whole but matches its file name "app1.log".
  return wildcardMatch(scopeValue, path) || wildcardMatch(scopeValue, fileNameOfPath(path));
}

}  // namespace

bool RedactionRule::appliesTo(std::u16string_view formatId, std::u16string_view path) const {
  switch (scope) {
    case Scope::Global:
      return true;
    case Scope::Format:
      return equalsIgnoreCase(scopeValue, formatId);
    case Scope::Source:
      return sourceScopeMatches(scopeValue, path);
  }
  return false;
}

const std::vector<RedactionRule>& builtinEvidenceRules() {
  static const std::vector<RedactionRule> rules = makeBuiltinEvidenceRules();
  return rules;
}

Checked<void> checkRedactionRule(const RedactionRule& rule) {
  // Built-in rules skip only this id check; their other fields are checked like those of any rule.
  if (!rule.builtin && !isValidRuleId(rule.id)) return Refusal{std::u16string(kRuleIdProblem)};
  if (!isValidRuleName(rule.name)) return Refusal{std::u16string(kRuleNameProblem)};
  // A version below 1 is refused as well as 0: the file's versions count from 1.
  if (rule.version < 1) return Refusal{u"The version must be 1 or more"};
  if (rule.pattern.empty() || rule.pattern.size() > kMaxRulePatternLength) {
    return Refusal{format(u"The pattern must be 1-{} characters", kMaxRulePatternLength)};
  }
  if (rule.replacement == RedactionRule::Replacement::Fixed && !isValidRuleReplacement(rule.text)) {
    return Refusal{u"A fixed replacement must be 1-64 characters without control characters"};
  }
  // The prefix is compared with case, unlike the id in appliesTo: "Builtin:iis" is refused here.
  if (rule.scope == RedactionRule::Scope::Format && !rule.scopeValue.starts_with(u"builtin:") &&
      !rule.scopeValue.starts_with(u"custom:")) {
    return Refusal{u"A format scope names a format by its id (\"builtin:iis\", \"custom:acme.billing\")"};
  }
  if (rule.scope == RedactionRule::Scope::Source &&
      (rule.scopeValue.empty() || rule.scopeValue.size() > kMaxSourceScopeLength)) {
    return Refusal{u"A source scope names a path or a wildcard (1-1000 characters)"};
  }
  // Compiling comes last, so an empty or overlong pattern never reaches the matcher.
  if (auto matcher = makeSecretMatcher(rule.pattern, rule.matchCase); !matcher) {
    return Refusal{matcher.problem().empty() ? u"The pattern cannot be compiled" : matcher.problem()};
  }
  return {};
}

std::u16string redactionMarker(const RedactionRule& rule) {
  if (rule.replacement == RedactionRule::Replacement::Fixed) return rule.text;
  return u"[REDACTED:" + std::u16string(ruleShortName(rule.id)) + u"]";
}

const std::vector<std::u16string>& builtinRedactionMarkers() {
  static const std::vector<std::u16string> markers = [] {
    // This marker belongs to no rule, so it has to be listed by hand.
    std::vector<std::u16string> list = {u"[REDACTED:unchecked-line]"};
    for (const RedactionRule& rule : builtinEvidenceRules()) list.push_back(redactionMarker(rule));
    return list;
  }();
  return markers;
}

bool isRedactionMarker(std::u16string_view text) {
  const std::vector<std::u16string>& markers = builtinRedactionMarkers();
  // The whole text must be equal: "[REDACTED:private-key] x" is no marker.
  return std::find(markers.begin(), markers.end(), text) != markers.end();
}

}  // namespace qv
