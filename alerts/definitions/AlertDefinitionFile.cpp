/*
 * Reads an alert definition from its JSON text and writes it back. Reading parses the text into a
 * tree, settles the schema version, checks the member names allowed for that version and then
 * fills the definition member by member, stopping at the first problem. The condition, the
 * activation and the onFire list are handed to their own parsers as pieces of the original text.
 * Writing picks the lower schema version whenever the definition uses nothing that needs the
 * higher one, and leaves out members whose absence the reader turns into the same value.
 */
#include "alerts/definitions/AlertDefinitionFile.h"

#include <optional>

#include "alerts/activation/ActivationJson.h"
#include "alerts/definitions/AlertJson.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/definitions/WireNames.h"
#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonWriter.h"
#include "core/time/TimeText.h"
#include "search/definition/ConditionIds.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/saved/SavedSearchRules.h"

namespace qv {

namespace {

constexpr std::u16string_view kAlertKind = u"varnek.alert";
constexpr JsonLimits kAlertJsonLimits{540'672, 24, 100'000};
constexpr int kOldestAlertSchema = 1;
constexpr int kNewestAlertSchema = 2;
// Nine digits reach 999,999,999, which fits 32 bits, so the casts after reading lose nothing.
constexpr std::size_t kMaxAlertNumberDigits = 9;
constexpr std::size_t kMaxSeqDigits = 4;
// Eight digits still allow 99,999,999, so the value is also compared with kMaxCooldownMs.
constexpr std::size_t kMaxCooldownDigits = 8;
constexpr std::uint64_t kMaxCooldownMs = 86'400'000;
// Seven digits allow up to 9,999,999, so the interval's own bounds are checked separately.
constexpr std::size_t kMaxIntervalDigits = 7;
constexpr std::size_t kMaxProvenanceRoots = 32;
constexpr std::size_t kMaxRootIdLength = 64;
// Search definitions of this schema version hold features only alert schema 2 may carry.
constexpr int kFirstDefinitionSchemaOfAlertV2 = 4;

// Has no conditionSeq, groupSeq, activation or onFire. The writer must choose version 2 as soon as
// it writes one of these, or the reader would not accept its file.
constexpr std::u16string_view kAlertV1Members[] = {
    u"kind",      u"schemaVersion", u"id",      u"number",  u"version", u"name",    u"enabled",   u"severity",
    u"condition", u"evaluation",    u"trigger", u"actions", u"detail",  u"capture", u"provenance"};
constexpr std::u16string_view kAlertV2Members[] = {
    u"kind",         u"schemaVersion", u"id",         u"number",  u"version",   u"name",   u"enabled",
    u"severity",     u"condition",     u"evaluation", u"trigger", u"actions",   u"detail", u"capture",
    u"conditionSeq", u"groupSeq",      u"activation", u"onFire",  u"provenance"};
constexpr std::u16string_view kEvaluationMembers[] = {u"mode"};
constexpr std::u16string_view kTriggerMembers[] = {u"kind", u"intervalMs", u"cooldownMs"};
constexpr std::u16string_view kProvenanceMembers[] = {u"savedSearchId", u"savedSearchVersion", u"pinnedUtc",
                                                      u"author", u"roots"};

// A reading that stops at the first problem; `problem` holds its message.
struct AlertReading {
  // Must be the very text that `root` was parsed from, because the nodes' offsets index into it.
  // Both are only referred to and have to outlive the reading.
  std::u16string_view text;
  const JsonNode& root;
  AlertDefinition definition;
  std::u16string problem;

  // Returns false so that a reader can record its message and give up in one statement.
  bool fail(std::u16string message) {
    problem = std::move(message);
    return false;
  }

  const JsonNode* member(std::u16string_view name) const { return JsonNode::find(&root, name); }

  // The member value's own characters in the file, for the readers of embedded documents.
  std::optional<std::u16string_view> sourceOf(const JsonNode& value) const {
    // Checked before the cut: substr() throws for a start beyond the end of the text, and a
    // reversed range would wrap around to a huge length.
    if (value.valueStart > value.valueEnd || value.valueEnd > text.size()) return std::nullopt;
    return text.substr(value.valueStart, value.valueEnd - value.valueStart);
  }

  // Takes only a JSON number whose text is 1 or 2; the string "1" is refused. Version 3 gets the
  // message about a newer program, while 0, a missing member or a number too long to read gets the
  // general one.
  bool schemaVersion(int& version) {
    const JsonNode* node = member(u"schemaVersion");
    const bool isNumber = node != nullptr && node->kind == JsonKind::Number;
    if (isNumber && (node->text == u"1" || node->text == u"2")) {
      version = node->text == u"1" ? 1 : 2;
      return true;
    }
    const std::u16string shown = node != nullptr ? JsonNode::textOf(node) : u"(none)";
    const auto value = isNumber ? digitsNumberOf(node, kMaxAlertNumberDigits) : std::nullopt;
    if (value && *value > static_cast<std::uint64_t>(kNewestAlertSchema)) {
      return fail(
          format(u"alert schema version {} was written by a newer Varnek (this one reads versions {} to {}) "
                 u"- not run, the file is kept as it is",
                 shown, kOldestAlertSchema, kNewestAlertSchema));
    }
    return fail(
        format(u"alert schema version {} is not supported by this Varnek (it reads versions {} to {})", shown,
               kOldestAlertSchema, kNewestAlertSchema));
  }

  bool members(std::span<const std::u16string_view> allowed, const JsonNode& object,
               std::u16string_view context) {
    if (auto checked = checkJsonMembers(object, allowed, context); !checked) return fail(checked.problem());
    return true;
  }

  // "activation" and "onFire" are read again from their own characters, under their readers' limits.
  bool embedded(std::u16string_view name) {
    // An absent member is fine and leaves the default: an alert that always runs, or one that
    // activates nothing.
    const JsonNode* node = member(name);
    if (node == nullptr) return true;
    const auto source = sourceOf(*node);
    if (!source) return fail(format(u"\"{}\" is unreadable", name));
    if (name == u"activation") {
      auto read = parseActivationText(*source);
      if (!read) return fail(read.problem());
      definition.activation = std::move(*read);
      return true;
    }
    auto read = parseOnFireList(*source);
    if (!read) return fail(read.problem());
    definition.onFire = std::move(*read);
    return true;
  }

  bool sequenceNumber(std::u16string_view name, std::uint32_t& out) {
    const JsonNode* node = member(name);
    // Absent means the counter stays at 0, as in every version 1 file.
    if (node == nullptr) return true;
    const auto value = digitsNumberOf(node, kMaxSeqDigits);
    if (!value) return fail(format(u"\"{}\" must be 0 .. 9999", name));
    out = static_cast<std::uint32_t>(*value);
    return true;
  }

  // The id, name and enabled flag are required. Number, version and severity may be missing and
  // then keep their defaults of 0, 1 and warning, but a value that is present and unreadable still
  // refuses the file.
  bool identity() {
    const JsonNode* id = jsonTextMember(root, u"id");
    const JsonNode* name = jsonTextMember(root, u"name");
    const JsonNode* enabled = member(u"enabled");
    if (id == nullptr || name == nullptr || enabled == nullptr || enabled->kind != JsonKind::Boolean) {
      return fail(u"\"id\", \"name\" and \"enabled\" are required");
    }
    definition.id = id->text;
    definition.name = name->text;
    definition.enabled = enabled->text == u"true";
    // Each name is paired with the address of the field it fills, so both numbers share one set of
    // checks.
    for (const auto& [memberName, field] :
         {std::pair{std::u16string_view(u"number"), &definition.number},
          std::pair{std::u16string_view(u"version"), &definition.version}}) {
      const JsonNode* node = member(memberName);
      if (node == nullptr) continue;
      const auto value = digitsNumberOf(node, kMaxAlertNumberDigits);
      if (!value) return fail(format(u"\"{}\" must be a whole number", memberName));
      *field = static_cast<std::uint32_t>(*value);
    }
    // Only a written 0 gets here, since an absent version keeps its default of 1.
    if (definition.version == 0) return fail(u"\"version\" starts at 1");
    if (const JsonNode* severity = member(u"severity")) {
      const auto value = severity->kind == JsonKind::String
                             ? wireValueOf<AlertSeverity>(kSeverityNames, severity->text)
                             : std::nullopt;
      if (!value) return fail(u"unknown \"severity\"");
      definition.severity = *value;
    }
    return true;
  }

  // The search definition has its own format and parser, so it gets the member's original
  // characters instead of the tree already parsed. Its message is prefixed to show which part of
  // the alert failed.
  bool condition() {
    const JsonNode* node = member(u"condition");
    if (node == nullptr || node->kind != JsonKind::Object) return fail(u"no \"condition\"");
    const auto source = sourceOf(*node);
    if (!source) return fail(u"\"condition\" is unreadable");
    auto parsed = parseSearchDefinition(*source);
    if (!parsed) return fail(u"condition: " + parsed.problem());
    definition.condition = std::move(*parsed);
    return true;
  }

  bool evaluation() {
    const JsonNode* node = member(u"evaluation");
    if (node == nullptr || node->kind != JsonKind::Object) return fail(u"no \"evaluation\"");
    if (!members(kEvaluationMembers, *node, u"evaluation")) return false;
    const JsonNode* mode = jsonTextMember(*node, u"mode");
    // There is a single mode so far; another name is refused instead of being read as newData.
    if (mode == nullptr || mode->text != u"newData") return fail(u"evaluation: unknown \"mode\"");
    definition.evaluationMode = EvaluationMode::newData;
    return true;
  }

  bool trigger() {
    const JsonNode* node = member(u"trigger");
    if (node == nullptr || node->kind != JsonKind::Object) return fail(u"no \"trigger\"");
    if (!members(kTriggerMembers, *node, u"trigger")) return false;
    // The cooldown may be absent and is then 60,000 ms. The limit is tested on the wide value,
    // before the cast to 32 bits.
    if (const JsonNode* cooldown = JsonNode::find(node, u"cooldownMs")) {
      const auto value = digitsNumberOf(cooldown, kMaxCooldownDigits);
      if (!value || *value > kMaxCooldownMs) return fail(u"trigger: \"cooldownMs\" must be 0 .. 86,400,000");
      definition.cooldownMs = static_cast<std::uint32_t>(*value);
    }
    const JsonNode* kind = jsonTextMember(*node, u"kind");
    const auto kindValue =
        kind != nullptr ? wireValueOf<TriggerKind>(kTriggerKindNames, kind->text) : std::nullopt;
    if (!kindValue) return fail(u"trigger: unknown \"kind\"");
    definition.triggerKind = *kindValue;
    const auto interval = digitsNumberOf(JsonNode::find(node, u"intervalMs"), kMaxIntervalDigits);
    if (!interval) return fail(u"trigger: \"intervalMs\" must be a number");
    // The same inclusive bounds as in validateAlertDefinition(), so an interval that passes that
    // check can be read back.
    if (*interval < kMinAlertIntervalMs || *interval > kMaxAlertIntervalMs) {
      return fail(u"trigger: \"intervalMs\" must be 100 .. 3,600,000");
    }
    definition.intervalMs = static_cast<std::uint32_t>(*interval);
    return true;
  }

  bool actions() {
    const JsonNode* node = member(u"actions");
    if (node == nullptr || node->kind != JsonKind::Array) return fail(u"no \"actions\"");
    // Removes the default notify and tray, so that an empty list in the file means no actions at
    // all.
    definition.actions.clear();
    for (const JsonNode& entry : node->children) {
      const bool isText = entry.kind == JsonKind::String;
      const auto action = isText ? wireValueOf<AlertActionKind>(kActionNames, entry.text) : std::nullopt;
      // One unknown action refuses the whole alert; skipping it would run the alert with fewer
      // actions than its file asks for.
      if (!action) {
        return fail(format(u"actions: unknown action {} - nothing is run that this Varnek does not know",
                           isText ? u"\"" + entry.text + u"\"" : std::u16string(u"(not text)")));
      }
      definition.actions.push_back(*action);
    }
    return true;
  }

  // Required, unlike severity: a missing member gets the same refusal as an unknown name.
  bool detail() {
    const JsonNode* node = jsonTextMember(root, u"detail");
    const auto value =
        node != nullptr ? wireValueOf<NotificationDetail>(kDetailNames, node->text) : std::nullopt;
    if (!value) return fail(u"\"detail\" must be \"matchingText\" or \"ruleNameOnly\"");
    definition.detail = *value;
    return true;
  }

  bool capture() {
    const JsonNode* node = member(u"capture");
    // An absent policy leaves the capture list empty.
    if (node == nullptr) return true;
    auto items = parseCapturePolicy(*node);
    if (!items) return fail(items.problem());
    definition.capture = std::move(*items);
    return true;
  }

  // Optional as a whole, and made of three independent parts: the saved search, the author and the
  // roots.
  bool provenance() {
    const JsonNode* node = member(u"provenance");
    if (node == nullptr) return true;
    if (node->kind != JsonKind::Object) return fail(u"\"provenance\" must be an object");
    if (!members(kProvenanceMembers, *node, u"provenance")) return false;
    AlertProvenance& out = definition.provenance;
    const JsonNode* searchId = JsonNode::find(node, u"savedSearchId");
    const JsonNode* searchVersion = JsonNode::find(node, u"savedSearchVersion");
    const JsonNode* pinned = JsonNode::find(node, u"pinnedUtc");
    // Any one of the three makes all of them required. A file with only pinnedUtc is refused,
    // which keeps the rule that these fields are set together or not at all.
    if (searchId != nullptr || searchVersion != nullptr || pinned != nullptr) {
      const auto version = digitsNumberOf(searchVersion, kMaxAlertNumberDigits);
      if (searchId == nullptr || searchId->kind != JsonKind::String || !isSavedSearchId(searchId->text) ||
          !version || pinned == nullptr || pinned->kind != JsonKind::String) {
        return fail(
            u"provenance: \"savedSearchId\", \"savedSearchVersion\" and \"pinnedUtc\" are required together");
      }
      // The time is kept as ticks and written back as ISO text by writeProvenance().
      const auto ticks = parseUtcTimeText(pinned->text);
      if (!ticks) return fail(u"provenance: \"pinnedUtc\" is not a UTC time");
      out.savedSearchId = searchId->text;
      out.savedSearchVersion = static_cast<std::uint32_t>(*version);
      out.pinnedUtc = *ticks;
    }
    if (const JsonNode* author = JsonNode::find(node, u"author")) {
      // An empty author is refused as well; the writer leaves the member out in that case.
      if (author->kind != JsonKind::String || author->text != u"ai") {
        return fail(u"provenance: \"author\" is \"ai\" (an AI client saved it) or absent");
      }
      out.author = author->text;
    }
    if (const JsonNode* roots = JsonNode::find(node, u"roots")) {
      // The count is checked before any id is copied; an empty list is allowed and gives no roots.
      if (roots->kind != JsonKind::Array || roots->children.size() > kMaxProvenanceRoots) {
        return fail(u"provenance: \"roots\" is a list of at most 32 Investigation Root ids");
      }
      for (const JsonNode& rootId : roots->children) {
        if (rootId.kind != JsonKind::String || rootId.text.empty() || rootId.text.size() > kMaxRootIdLength) {
          return fail(u"provenance: \"roots\" holds Investigation Root ids (1 to 64 characters)");
        }
        out.roots.push_back(rootId.text);
      }
    }
    return true;
  }

  // The order decides which message people see. The kind comes first, so a foreign file is named
  // as such. The version comes before the member names, so a file of a newer schema is reported as
  // newer and not as having unknown members.
  bool read() {
    if (root.kind != JsonKind::Object) return fail(u"not an alert definition (a JSON object expected)");
    const JsonNode* kind = jsonTextMember(root, u"kind");
    if (kind == nullptr || kind->text != kAlertKind) {
      return fail(u"not an alert definition (\"kind\" is not \"varnek.alert\")");
    }
    int version = 0;
    if (!schemaVersion(version)) return false;
    if (!members(version == 1 ? std::span<const std::u16string_view>(kAlertV1Members)
                              : std::span<const std::u16string_view>(kAlertV2Members),
                 root, u"alert")) {
      return false;
    }
    // The chain stops at the first reader that returns false, so `problem` keeps the first
    // message. The definition may be half filled by then and must not be used.
    return embedded(u"activation") && embedded(u"onFire") &&
           sequenceNumber(u"conditionSeq", definition.conditionSeq) &&
           sequenceNumber(u"groupSeq", definition.groupSeq) && identity() && condition() && evaluation() &&
           trigger() && actions() && detail() && capture() && provenance();
  }
};

// Looks at groups as well as conditions, since both can carry an id.
bool hasAnyConditionId(const PredicateNode& node) {
  if (!node.id.empty()) return true;
  for (const PredicateNode& child : node.children) {
    if (hasAnyConditionId(child)) return true;
  }
  return false;
}

// Ids that a fresh numbering gives back need not be written: the store numbers the tree again on load.
bool conditionIdsAreImplicit(const AlertDefinition& definition) {
  // Numbers a bare copy from zero and compares both the tree and the counters. If three conditions
  // were numbered and one was removed, the fresh numbering counts two while conditionSeq is still
  // 3. The ids are then written, as otherwise the removed number could be given out again after
  // loading.
  PredicateNode renumbered = withoutConditionIds(definition.condition.predicate);
  std::uint32_t conditions = 0;
  std::uint32_t groups = 0;
  assignConditionIds(renumbered, conditions, groups);
  if (renumbered == definition.condition.predicate && conditions == definition.conditionSeq &&
      groups == definition.groupSeq) {
    return true;
  }
  // The other implicit case is a tree that was never numbered: no ids and both counters at 0.
  return definition.conditionSeq == 0 && definition.groupSeq == 0 &&
         !hasAnyConditionId(definition.condition.predicate);
}

void writeProvenance(JsonWriter& out, const AlertProvenance& provenance) {
  // Writes no member at all when there is nothing to say. The saved search's id stands for its
  // version and time too, as the three are set together.
  if (provenance.savedSearchId.empty() && provenance.author.empty() && provenance.roots.empty()) return;
  out.key(u"provenance");
  out.text += u'{';
  // Inside the new object the next member is the first again and takes no comma; after the closing
  // brace the flag is cleared, so that the outer object goes on with one.
  out.first = true;
  if (!provenance.savedSearchId.empty()) {
    out.member(u"savedSearchId", provenance.savedSearchId);
    out.numberMember(u"savedSearchVersion", provenance.savedSearchVersion);
    out.member(u"pinnedUtc", formatRecordTimeIso(provenance.pinnedUtc));
  }
  out.memberIfNotEmpty(u"author", provenance.author);
  out.stringArrayMember(u"roots", provenance.roots);
  out.text += u'}';
  out.first = false;
}

}  // namespace

// The refusal carries the first problem found. Text that does not parse as JSON, or breaks the
// limits, gets the general message set here.
Checked<AlertDefinition> parseAlertDefinition(std::u16string_view text) {
  const JsonParseResult parsed = parseJson(text, kAlertJsonLimits);
  std::u16string problem = u"not an alert definition (a JSON object expected)";
  if (parsed.node) {
    // The reading refers to `text` and to the parsed tree, both of which live until this function
    // returns; the definition itself is moved out.
    AlertReading reading{text, *parsed.node, {}, {}};
    if (reading.read()) return std::move(reading.definition);
    problem = std::move(reading.problem);
  }
  return Refusal{std::move(problem)};
}

std::u16string writeAlertDefinitionJson(const AlertDefinition& definition) {
  // Decided once and used three times: for the schema version, for stripping the ids and for
  // leaving out the counters. These must agree, because a version 1 file has no place for the
  // counters.
  const bool implicitIds = conditionIdsAreImplicit(definition);
  // A schedule without windows is not written, so only what the activation object would say counts.
  const bool defaultActivation = activationJson(definition.activation) == activationJson(Activation{});
  // Version 1 needs all four: ids that can be left out, default activation, an empty onFire list
  // and a condition whose own schema is below 4. A single onFire entry is enough for version 2.
  const bool version1 = implicitIds && defaultActivation && definition.onFire.empty() &&
                        definitionSchemaVersion(definition.condition) < kFirstDefinitionSchemaOfAlertV2;
  JsonWriter out;
  out.text = u"{";
  out.member(u"kind", kAlertKind);
  out.numberMember(u"schemaVersion", version1 ? 1 : 2);
  out.member(u"id", definition.id);
  out.numberMember(u"number", definition.number);
  out.numberMember(u"version", definition.version);
  out.member(u"name", definition.name);
  out.boolMemberText(u"enabled", definition.enabled);
  out.member(u"severity", wireNameOf<AlertSeverity>(kSeverityNames, definition.severity, u"info"));
  // A copy, so that stripping the ids does not touch the caller's definition.
  SearchDefinition condition = definition.condition;
  if (implicitIds) condition.predicate = withoutConditionIds(std::move(condition.predicate));
  out.key(u"condition");
  out.text += writeSearchDefinitionJson(condition);
  out.key(u"evaluation");
  // Fixed text, as newData is the only evaluation mode; a second mode would have to be written
  // here and accepted in evaluation().
  out.text += u"{\"mode\":\"newData\"}";
  out.key(u"trigger");
  out.text += u'{';
  out.first = true;
  out.member(u"kind", wireNameOf<TriggerKind>(kTriggerKindNames, definition.triggerKind, u"everyMatch"));
  out.numberMember(u"intervalMs", definition.intervalMs);
  out.numberMember(u"cooldownMs", definition.cooldownMs);
  out.text += u'}';
  out.first = false;
  // Written even when empty, because the reader requires the member.
  out.key(u"actions");
  out.text += u'[';
  for (std::size_t i = 0; i < definition.actions.size(); ++i) {
    if (i > 0) out.text += u',';
    json::appendQuoted(out.text, wireNameOf<AlertActionKind>(kActionNames, definition.actions[i], u"notify"));
  }
  out.text += u']';
  out.member(u"detail",
             definition.detail == NotificationDetail::ruleNameOnly ? u"ruleNameOnly" : u"matchingText");
  out.key(u"capture");
  out.text += writeCapturePolicyJson(definition.capture);
  // The counters go along with the ids, so that numbers of removed conditions stay taken after
  // loading.
  if (!implicitIds) {
    out.numberMember(u"conditionSeq", definition.conditionSeq);
    out.numberMember(u"groupSeq", definition.groupSeq);
  }
  // Left out when default, which the reader restores by leaving its fresh definition unchanged;
  // the same holds for an empty onFire list.
  if (!defaultActivation) writeActivationMember(out, definition.activation);
  if (!definition.onFire.empty()) {
    out.key(u"onFire");
    out.text += writeOnFireList(definition.onFire);
  }
  writeProvenance(out, definition.provenance);
  out.text += u'}';
  return std::move(out.text);
}

}  // namespace qv
