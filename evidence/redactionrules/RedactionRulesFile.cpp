/*
 * Reads the user's redaction rules from JSON text or from a file, and returns either the complete
 * list or one sentence of refusal. The file's bytes become UTF-16 text, the text a parsed tree,
 * and the tree's elements one rule after another, each compared with those before it. The first
 * fault found is kept in the reader's FieldFaults and ends the reading, so a partly usable file
 * gives no rules.
 */
#include "evidence/redactionrules/RedactionRulesFile.h"

#include <algorithm>
#include <limits>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonRuleList.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::u16string_view kRedactionRulesKind = u"varnek.redactionRules";
constexpr std::uint64_t kRedactionRulesSchema = 1;
constexpr std::size_t kMaxRedactionRules = 100;
constexpr std::uint64_t kMaxRedactionRulesFileBytes = 4'194'304;
constexpr std::u16string_view kRedactionRulesMembers[] = {u"kind", u"schemaVersion", u"rules"};
constexpr JsonRuleListShape kRedactionRulesShape{kRedactionRulesKind,       kRedactionRulesSchema,
                                                 kRedactionRulesMembers,    u"redaction rules",
                                                 u"a redaction rules file", kMaxRedactionRules};
// The members a rule object is checked against. A member that readRuleMembers learns to read
// belongs here too.
constexpr std::u16string_view kRedactionRuleMembers[] = {u"id",        u"name",        u"version", u"pattern",
                                                         u"matchCase", u"replacement", u"text",    u"enabled",
                                                         u"scope",     u"scopeValue"};

// Two members that are words in the file and enumerators in the rule. They are held as text until
// readRule has checked them.
struct RuleWords {
  std::u16string replacement = u"marker";
  std::u16string scope = u"global";
};

bool readRuleVersion(const JsonNode& object, std::int32_t& version, json::FieldFaults& faults) {
  // Starts from the rule's present version, which therefore stands if the read leaves `value`
  // alone.
  std::uint64_t value = static_cast<std::uint64_t>(version);
  if (!faults.read(value, readJsonIntegerField(object, u"version"))) return false;
  // Tested before the cast: 2147483647 is the last version that fits, and 2147483648 would turn
  // negative.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return faults.noteFirstFieldError(u"\"version\" is too large");
  }
  version = static_cast<std::int32_t>(value);
  return true;
}

bool readRuleMembers(const JsonNode& object, RedactionRule& rule, RuleWords& words,
                     json::FieldFaults& faults) {
  // The chain stops at the first member that fails, so the order here decides which fault the user
  // sees. "id" comes first because readRule's later sentences name the rule by it.
  return faults.read(rule.id, requireJsonText(object, u"id", true)) &&
         faults.read(rule.name, requireJsonText(object, u"name", true)) &&
         readRuleVersion(object, rule.version, faults) &&
         faults.read(rule.pattern, requireJsonText(object, u"pattern", true)) &&
         faults.read(rule.matchCase, readJsonBoolField(object, u"matchCase")) &&
         faults.read(words.replacement, requireJsonText(object, u"replacement")) &&
         faults.read(rule.text, requireJsonText(object, u"text")) &&
         faults.read(rule.enabled, readJsonBoolField(object, u"enabled")) &&
         faults.read(words.scope, requireJsonText(object, u"scope")) &&
         faults.read(rule.scopeValue, requireJsonText(object, u"scopeValue"));
}

// The comparison is exact: "Global" is no scope. Nothing is returned for an unknown word, so that
// the caller can name the rule in its refusal.
std::optional<RedactionRule::Scope> scopeOfWord(std::u16string_view word) {
  if (word == u"global") return RedactionRule::Scope::Global;
  if (word == u"format") return RedactionRule::Scope::Format;
  if (word == u"source") return RedactionRule::Scope::Source;
  return std::nullopt;
}

class RedactionRulesReader {
 public:
  std::optional<std::vector<RedactionRule>> read(std::u16string_view text) {
    // The list points into the parsed tree, which must outlive it.
    const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
    const auto list = jsonRuleList(parsed, kRedactionRulesShape);
    if (!list) return fail(list.problem());
    std::vector<RedactionRule> rules;
    for (const JsonNode& element : (*list)->children) {
      auto rule = readRule(element, rules);
      // One bad rule ends the whole read. Skipping it would save packages without a redaction the
      // user believes is in force.
      if (!rule) return std::nullopt;
      rules.push_back(std::move(*rule));
    }
    return rules;
  }

  // Public because the caller takes the refusal from here after read() has returned nothing.
  json::FieldFaults faults;

 private:
  // Returns nullopt itself, so one call both records the problem and ends read() or readRule().
  std::nullopt_t fail(std::u16string problem) {
    faults.noteFirstFieldError(std::move(problem));
    return std::nullopt;
  }

  // `earlier` holds the rules already accepted from the same file; it serves the test for repeated
  // ids.
  std::optional<RedactionRule> readRule(const JsonNode& element, const std::vector<RedactionRule>& earlier) {
    if (!faults.pass(json::checkObjectMembers(element, kRedactionRuleMembers, u"rule"))) return std::nullopt;
    RedactionRule rule;
    RuleWords words;
    if (!readRuleMembers(element, rule, words, faults)) return std::nullopt;
    const std::u16string named = u"rule \"" + rule.id + u"\": ";
    if (words.replacement != u"marker" && words.replacement != u"fixed") {
      return fail(named + u"\"replacement\" is marker or fixed");
    }
    rule.replacement = words.replacement == u"fixed" ? RedactionRule::Replacement::Fixed
                                                     : RedactionRule::Replacement::Marker;
    const auto scope = scopeOfWord(words.scope);
    if (!scope) return fail(named + u"\"scope\" is global, format or source");
    rule.scope = *scope;
    // Runs after replacement and scope are set, as it judges the complete rule. `enabled` is not
    // asked, so a disabled rule with a fault also refuses the file.
    if (Checked<void> usable = checkRedactionRule(rule); !usable) return fail(named + usable.problem());
    if (std::any_of(earlier.begin(), earlier.end(),
                    [&](const RedactionRule& r) { return r.id == rule.id; })) {
      return fail(u"two rules have the id \"" + rule.id + u"\"");
    }
    return rule;
  }
};

}  // namespace

std::u16string redactionRulesFilePath(std::u16string_view dataFolder) {
  return std::u16string(dataFolder) + u"/" + std::u16string(kRedactionRulesFileName);
}

Checked<std::vector<RedactionRule>> readRedactionRulesFile(std::u16string_view text) {
  RedactionRulesReader reader;
  auto rules = reader.read(text);
  if (!rules) return reader.faults.refusal();
  return std::move(*rules);
}

// A missing file means that the user has no rules, and gives an empty list. Any other read error,
// such as a file over 4,194,304 bytes, is refused, so that rules which exist are not silently left
// out.
Checked<std::vector<RedactionRule>> loadEvidenceRedactionRules(std::u16string_view path) {
  auto bytes = readFileBytes(path, kMaxRedactionRulesFileBytes);
  if (!bytes) {
    if (bytes.error().kind == ErrorKind::NotFound) return std::vector<RedactionRule>{};
    return Refusal{std::u16string(path) + u" cannot be read: " + errorText(bytes.error())};
  }
  auto rules = readRedactionRulesFile(utf8ToUtf16(*bytes));
  if (!rules) return Refusal{std::u16string(path) + u": " + rules.problem()};
  return std::move(*rules);
}

}  // namespace qv
