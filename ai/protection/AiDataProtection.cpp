/*
 * Compiles the built-in and the enabled user rules into two tables: matchers for free text and
 * normalised names for fields. Entries of both refer to their rule by its index in the rule list,
 * so that list is filled before the first rule is compiled and must keep its order afterwards. A
 * field lookup reads only the name table and returns a pointer into the same list.
 */
#include "ai/protection/AiDataProtection.h"

#include "ai/redaction/StructuredSecretMatcher.h"
#include "core/base/Format.h"

namespace qv {

namespace {

constexpr std::size_t kMaxLookedUpFieldName = 128;

// Adds the rule's entries, or says why the rule cannot be compiled.
Checked<void> addProtectionRule(AiDataProtection& protection, std::size_t index) {
  const AiProtectionRule& rule = protection.rules[index];
  if (Checked<void> usable = checkAiProtectionRule(rule); !usable) return usable;
  switch (rule.kind) {
    case AiProtectionRule::Kind::ValuePattern: {
      auto matcher = makeRuleMatcher(rule.id, rule.builtin, rule.pattern, rule.matchCase);
      if (!matcher) return Refusal{matcher.problem().empty() ? u"it does not compile" : matcher.problem()};
      protection.matchers.push_back({index, std::move(*matcher), {}});
      return {};
    }
    case AiProtectionRule::Kind::Literal:
      protection.matchers.push_back({index, nullptr, rule.pattern});
      return {};
    case AiProtectionRule::Kind::FieldNames: {
      const std::vector<std::u16string> names = splitNameList(rule.pattern);
      // Built-in and user names share this table, so a field lookup treats them alike; "Api-Key"
      // and "api_key" are both stored as "apikey".
      for (const std::u16string& name : names)
        protection.fieldNames.push_back({normalizeFieldName(name), index});
      // In free text the built-in value patterns already cover the built-in names.
      if (rule.builtin) return {};
      // The pattern ignores letter case, as the lower-cased name table does.
      auto matcher = makeSecretMatcher(fieldAssignmentPattern(names), false);
      if (!matcher)
        return Refusal{matcher.problem().empty() ? u"its names make no pattern" : matcher.problem()};
      protection.matchers.push_back({index, std::move(*matcher), {}});
      return {};
    }
  }
  return {};
}

}  // namespace

std::size_t AiDataProtection::builtinCount() const {
  std::size_t count = 0;
  for (const AiProtectionRule& rule : rules) count += rule.builtin ? 1 : 0;
  return count;
}

const AiProtectionRule* AiDataProtection::ruleForField(std::u16string_view name) const {
  if (name.empty() || name.size() > kMaxLookedUpFieldName) return nullptr;
  const auto find = [this](std::u16string_view text) -> const AiProtectionRule* {
    const std::u16string key = normalizeFieldName(text);
    for (const FieldName& entry : fieldNames) {
      // The first entry wins, so a name held by both a built-in and a user rule gets the built-in
      // one, which comes earlier.
      if (entry.name == key) return &rules[entry.rule];
    }
    return nullptr;
  };
  // The whole name goes first because its separators vanish in normalising: "api.key" is looked up
  // as "apikey", while its last step alone would be just "key".
  if (const AiProtectionRule* rule = find(name)) return rule;
  // A nested field ("headers.Authorization", "items[2].token") is a secret by its own name.
  const std::u16string_view own = ownFieldName(name);
  // An equal length means there was no path to cut, and a second lookup would repeat the first.
  return own.empty() || own.size() == name.size() ? nullptr : find(own);
}

std::u16string_view ownFieldName(std::u16string_view path) {
  // Trailing subscripts go before the cut, one per round: "keys[0][1]" becomes "keys[0]", then
  // "keys". Otherwise a dot inside the brackets would be taken for a path step.
  while (!path.empty() && path.back() == u']') {
    const std::size_t open = path.rfind(u'[');
    if (open == std::u16string_view::npos) break;
    path = path.substr(0, open);
  }
  const std::size_t cut = path.find_last_of(u"./");
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

Checked<std::shared_ptr<AiDataProtection>> compileAiDataProtection(
    const std::vector<AiProtectionRule>& userRules) {
  auto protection = std::make_shared<AiDataProtection>();
  protection->rules = builtinRedactionRules();
  for (const AiProtectionRule& rule : userRules) {
    // Built-in entries are skipped because the list already starts with them. A disabled rule is
    // not even checked, so a broken one refuses nothing.
    if (!rule.builtin && rule.enabled) protection->rules.push_back(rule);
  }
  for (std::size_t i = 0; i < protection->rules.size(); ++i) {
    const Checked<void> added = addProtectionRule(*protection, i);
    if (added) continue;
    const AiProtectionRule& rule = protection->rules[i];
    // Returning here drops the half-filled object, so a caller never gets part of the rules.
    return Refusal{format(u"the AI data protection rule \"{}\" ({}) cannot be used: {}", rule.name, rule.id,
                          added.problem())};
  }
  return protection;
}

std::shared_ptr<AiDataProtection> builtinProtectionRules() {
  // Initialised once even when several threads arrive together; a failed compile is kept as null
  // and not tried again. All callers share this object and its mutex.
  static const std::shared_ptr<AiDataProtection> protection = [] {
    auto compiled = compileAiDataProtection({});
    return compiled ? std::move(*compiled) : nullptr;
  }();
  return protection;
}

}  // namespace qv
