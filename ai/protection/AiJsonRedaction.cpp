// The JSON walk of the AI masking: field names that name secrets mask their values whole, the rest of the
// strings pass the text rules.

#include <algorithm>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiRedaction.h"

namespace qv {

namespace {

// Identifiers of the program's own objects: never secrets, and masking them would break the answer.
constexpr std::u16string_view kIdentifierMembers[] = {
    u"sourceId",      u"searchId",    u"packageId",  u"alertId",    u"occurrenceId", u"rootId",
    u"savedSearchId", u"metricSetId", u"formatId",   u"instanceId", u"nodeId",       u"uid",
    u"jobId",         u"incidentId",  u"evidenceId", u"sha256",     u"digest",       u"schemaVersion"};
// Members whose text may name a field, so that a sibling value of a secret field is masked whole.
constexpr std::u16string_view kNamingMembers[] = {u"name",    u"field",   u"fieldName",
                                                  u"fieldId", u"groupBy", u"column"};
constexpr std::u16string_view kValueMembers[] = {u"value",   u"values", u"text",      u"sample",  u"samples",
                                                 u"groups",  u"top",    u"topValues", u"example", u"examples",
                                                 u"preview", u"parsed", u"raw",       u"first",   u"last"};

template <std::size_t N>
bool isOneOf(const std::u16string_view (&names)[N], std::u16string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isStringMember(const JsonNode& node) {
  return node.kind == JsonKind::String;
}

class AiJsonWalk {
 public:
  AiJsonWalk(AiDataProtection& protection, ProtectionTally* tally, AiCallSecrets* secrets = nullptr,
             bool learning = false)
      : protection_(protection), tally_(tally), secrets_(secrets), learning_(learning) {}

  void walk(JsonNode& node, const AiProtectionRule* rule) {
    switch (node.kind) {
      case JsonKind::String:
      case JsonKind::Number:
        maskScalar(node, rule);
        return;
      case JsonKind::Boolean:
      case JsonKind::Null:
        return;
      case JsonKind::Array:
        for (JsonNode& element : node.children) walk(element, rule);
        return;
      case JsonKind::Object:
        walkObject(node, rule);
        return;
    }
  }

 private:
  void maskScalar(JsonNode& node, const AiProtectionRule* rule) {
    if (learning_) {
      learnScalar(node, rule);
      return;
    }
    if (rule != nullptr) {
      if (node.text.empty()) return;
      if (secrets_ != nullptr && !secrets_->countOnce(node.text)) {
        node.kind = JsonKind::String;
        node.text = rule->replacement;
        return;
      }
      // A number under a secret name becomes the replacement too: its digits may be the secret.
      node.kind = JsonKind::String;
      node.text = rule->replacement;
      if (tally_ != nullptr) tally_->add(*rule);
      return;
    }
    if (node.kind == JsonKind::Number) return;
    if (node.hasKey && isOneOf(kIdentifierMembers, node.key)) return;
    node.text = maskForAi(protection_, node.text, false, secrets_, tally_);
  }

  // The first walk keeps what the second must mask everywhere: the values under secret names, and what
  // the rules find in each string.
  void learnScalar(const JsonNode& node, const AiProtectionRule* rule) {
    if (node.text.empty()) return;
    if (rule != nullptr) {
      secrets_->add(node.text, static_cast<std::size_t>(rule - protection_.rules.data()));
      return;
    }
    if (node.kind == JsonKind::Number || (node.hasKey && isOneOf(kIdentifierMembers, node.key))) return;
    secrets_->learn(protection_, node.text);
  }

  // The group-by columns of an aggregation name the fields of each top value's keys, by position.
  void walkTopKeys(JsonNode& object) {
    const JsonNode* keys = JsonNode::member(object, u"keys");
    if (keys == nullptr || keys->kind != JsonKind::Array) return;
    std::vector<const AiProtectionRule*> columns;
    for (const JsonNode& key : keys->children) {
      columns.push_back(isStringMember(key) ? protection_.ruleForField(key.text) : nullptr);
    }
    if (std::none_of(columns.begin(), columns.end(), [](const AiProtectionRule* r) { return r != nullptr; }))
      return;
    for (JsonNode& top : object.children) {
      if (top.key != u"top" || top.kind != JsonKind::Array) continue;
      for (JsonNode& entry : top.children) {
        for (JsonNode& key : entry.children) {
          if (!key.hasKey || key.key != u"key" || key.kind != JsonKind::Array) continue;
          for (std::size_t i = 0; i < columns.size() && i < key.children.size(); ++i) {
            if (columns[i] != nullptr) walk(key.children[i], columns[i]);
          }
        }
      }
    }
  }

  void walkObject(JsonNode& object, const AiProtectionRule* rule) {
    walkTopKeys(object);
    const JsonNode* naming = nullptr;
    const AiProtectionRule* named = nullptr;
    JsonNode* matchMember = nullptr;
    JsonNode* previewMember = nullptr;
    for (JsonNode& member : object.children) {
      if (naming == nullptr && isOneOf(kNamingMembers, member.key) && isStringMember(member)) {
        if (const AiProtectionRule* found = protection_.ruleForField(member.text)) {
          naming = &member;
          named = found;
        }
      }
      if (!isStringMember(member)) continue;
      if (member.key == u"matchText") matchMember = &member;
      if (member.key == u"preview" || member.key == u"text" || member.key == u"lineText")
        previewMember = &member;
    }
    const bool matchAndPreview = matchMember != nullptr && previewMember != nullptr;
    const std::u16string matchBefore = matchAndPreview ? matchMember->text : std::u16string();
    const std::u16string previewBefore = matchAndPreview ? previewMember->text : std::u16string();
    for (JsonNode& member : object.children) {
      const AiProtectionRule* memberRule = rule;
      if (memberRule == nullptr) memberRule = protection_.ruleForField(member.key);
      if (memberRule == nullptr && naming != nullptr && naming != &member &&
          isOneOf(kValueMembers, member.key)) {
        memberRule = named;
      }
      walk(member, memberRule);
    }
    // A match text that the masked preview no longer shows would give the secret away on its own.
    if (!learning_ && matchAndPreview && !matchBefore.empty() &&
        previewBefore.find(matchBefore) != std::u16string::npos &&
        previewMember->text.find(matchBefore) == std::u16string::npos && matchMember->text == matchBefore) {
      const AiProtectionRule& first = protection_.rules.front();
      matchMember->text = first.replacement;
      if (tally_ != nullptr) tally_->add(first);
    }
  }

  AiDataProtection& protection_;
  ProtectionTally* tally_;
  AiCallSecrets* secrets_;
  bool learning_;
};

}  // namespace

void redactJsonForAi(AiDataProtection& protection, JsonNode& node, const AiProtectionRule* rule,
                     ProtectionTally* tally) {
  AiJsonWalk(protection, tally).walk(node, rule);
}

void redactJsonForAiWith(AiDataProtection& protection, JsonNode& node, AiCallSecrets& secrets,
                         ProtectionTally* tally) {
  // A string the rules could not finish is withheld whole by the second walk, as it fails there again.
  AiJsonWalk(protection, tally, &secrets, true).walk(node, nullptr);
  AiJsonWalk(protection, tally, &secrets).walk(node, nullptr);
}

}  // namespace qv
