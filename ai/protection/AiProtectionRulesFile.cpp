#include "ai/protection/AiProtectionRulesFile.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonEscape.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonRuleList.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::u16string_view kProtectionFileKind = u"varnek.aiDataProtection";
constexpr std::uint64_t kProtectionFileSchema = 1;
constexpr std::u16string_view kProtectionFileMembers[] = {u"kind", u"schemaVersion", u"rules"};
constexpr JsonRuleListShape kProtectionFileShape{kProtectionFileKind,           kProtectionFileSchema,
                                                 kProtectionFileMembers,        u"AI data protection rules",
                                                 u"an AI data protection file", kMaxAiProtectionRules};
constexpr std::u16string_view kProtectionRuleMembers[] = {u"id",          u"name",      u"kind",   u"pattern",
                                                          u"replacement", u"matchCase", u"enabled"};

std::optional<AiProtectionRule::Kind> kindOfWord(std::u16string_view word) {
  if (word == u"field") return AiProtectionRule::Kind::FieldNames;
  if (word == u"regex") return AiProtectionRule::Kind::ValuePattern;
  if (word == u"literal") return AiProtectionRule::Kind::Literal;
  return std::nullopt;
}

class ProtectionRulesReader {
 public:
  std::optional<std::vector<AiProtectionRule>> read(std::u16string_view text) {
    // The list points into the parsed tree, which must outlive it.
    const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
    const auto list = jsonRuleList(parsed, kProtectionFileShape);
    if (!list) return fail(list.problem());
    std::vector<AiProtectionRule> rules;
    for (const JsonNode& element : (*list)->children) {
      auto rule = readRule(element, rules);
      if (!rule) return std::nullopt;
      rules.push_back(std::move(*rule));
    }
    return rules;
  }

  json::FieldFaults faults;

 private:
  std::nullopt_t fail(std::u16string problem) {
    faults.noteFirstFieldError(std::move(problem));
    return std::nullopt;
  }

  std::optional<AiProtectionRule> readRule(const JsonNode& element,
                                           const std::vector<AiProtectionRule>& earlier) {
    if (!faults.pass(json::checkObjectMembers(element, kProtectionRuleMembers, u"rule"))) return std::nullopt;
    AiProtectionRule rule;
    std::u16string kindWord;
    if (!faults.read(rule.id, requireJsonText(element, u"id", true)) ||
        !faults.read(rule.name, requireJsonText(element, u"name", true)) ||
        !faults.read(kindWord, requireJsonText(element, u"kind", true)) ||
        !faults.read(rule.pattern, requireJsonText(element, u"pattern", true)) ||
        !faults.read(rule.replacement, requireJsonText(element, u"replacement")) ||
        !faults.read(rule.matchCase, readJsonBoolField(element, u"matchCase")) ||
        !faults.read(rule.enabled, readJsonBoolField(element, u"enabled"))) {
      return std::nullopt;
    }
    const std::u16string named = u"rule \"" + rule.id + u"\": ";
    const auto kind = kindOfWord(kindWord);
    if (!kind) return fail(named + u"\"kind\" is field, regex or literal");
    rule.kind = *kind;
    if (Checked<void> usable = checkAiProtectionRule(rule); !usable) return fail(named + usable.problem());
    if (std::any_of(earlier.begin(), earlier.end(),
                    [&](const AiProtectionRule& r) { return r.id == rule.id; })) {
      return fail(u"two rules have the id \"" + rule.id + u"\"");
    }
    return rule;
  }
};

void appendMember(std::u16string& out, std::u16string_view name, std::u16string_view value) {
  out += u"\"";
  out += name;
  out += u"\":\"";
  json::appendEscapedUtf16(out, value, json::kStoredTextEscapes);
  out += u"\"";
}

}  // namespace

std::u16string_view aiProtectionKindWord(AiProtectionRule::Kind kind) {
  switch (kind) {
    case AiProtectionRule::Kind::FieldNames:
      return u"field";
    case AiProtectionRule::Kind::Literal:
      return u"literal";
    case AiProtectionRule::Kind::ValuePattern:
      break;
  }
  return u"regex";
}

Checked<std::vector<AiProtectionRule>> readAiProtectionRulesFile(std::u16string_view text) {
  ProtectionRulesReader reader;
  auto rules = reader.read(text);
  if (!rules) return reader.faults.refusal();
  return std::move(*rules);
}

std::u16string writeAiProtectionRulesText(const std::vector<AiProtectionRule>& rules) {
  std::u16string out = u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":1,\"rules\":[";
  bool first = true;
  for (const AiProtectionRule& rule : rules) {
    if (rule.builtin) continue;
    if (!first) out += u",";
    first = false;
    out += u"{";
    appendMember(out, u"id", rule.id);
    out += u",";
    appendMember(out, u"name", rule.name);
    out += u",";
    appendMember(out, u"kind", aiProtectionKindWord(rule.kind));
    out += u",";
    appendMember(out, u"pattern", rule.pattern);
    out += u",";
    appendMember(out, u"replacement", rule.replacement);
    out += rule.matchCase ? u",\"matchCase\":true" : u",\"matchCase\":false";
    out += rule.enabled ? u",\"enabled\":true}" : u",\"enabled\":false}";
  }
  out += u"]}";
  return out;
}

std::u16string aiProtectionRulesFilePath(std::u16string_view dataFolder) {
  return std::u16string(dataFolder) + u"/" + std::u16string(kAiProtectionRulesFileName);
}

Checked<std::vector<AiProtectionRule>> loadAiProtectionRulesFrom(std::u16string_view path) {
  auto bytes = readFileBytes(path, kMaxAiProtectionRulesFileBytes);
  if (!bytes) {
    if (bytes.error().kind == ErrorKind::NotFound) return std::vector<AiProtectionRule>{};
    return Refusal{std::u16string(path) + u" cannot be read: " + errorText(bytes.error())};
  }
  auto rules = readAiProtectionRulesFile(utf8ToUtf16(*bytes));
  if (!rules) return Refusal{std::u16string(path) + u": " + rules.problem()};
  return std::move(*rules);
}

}  // namespace qv
