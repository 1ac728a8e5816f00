/*
 * Turns a FormatDefinition into a tree of JsonValue and that tree into text. definitionToJson
 * builds the root from top to bottom: the write helpers add their own members to it, while the
 * ToJson helpers return a value for the caller to place. Most members are tested before they are
 * set, so that absent or default values leave no trace. The text functions then go from JsonValue
 * to JsonNode, to UTF-16 and last to UTF-8, and nothing is kept between calls.
 */
#include "formats/profile/ProfileWriter.h"

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/profile/ProfileKeys.h"

namespace qv {

namespace {

JsonValue textList(const std::vector<std::u16string>& texts) {
  JsonValue list = JsonValue::ofArray();
  for (const auto& text : texts) list.elements.push_back(JsonValue::ofText(text));
  return list;
}

// The kind is set by hand so that an empty list of pairs still comes out as an object, since the
// loop would then set no member.
JsonValue textMap(const TextPairs& pairs) {
  JsonValue map;
  map.kind = JsonValueKind::Object;
  for (const auto& [key, text] : pairs) map.setMember(key, JsonValue::ofText(text));
  return map;
}

// An empty text counts as not given and its member is left out. Where an empty text has a meaning
// of its own, as for the quote in writeFraming, setMember is called directly.
void setTextIfAny(JsonValue& object, std::u16string_view name, const std::u16string& text) {
  if (!text.empty()) object.setMember(std::u16string(name), JsonValue::ofText(text));
}

void setListIfAny(JsonValue& object, std::u16string_view name, const std::vector<std::u16string>& texts) {
  if (!texts.empty()) object.setMember(std::u16string(name), textList(texts));
}

void writeFileMatch(JsonValue& root, const FileMatch& match) {
  JsonValue object;
  setListIfAny(object, u"extensions", match.extensions);
  setListIfAny(object, u"names", match.names);
  setTextIfAny(object, u"content", match.content);
  if (match.minLines != 1) object.setMember(u"minLines", JsonValue::ofInteger(match.minLines));
  // A fresh JsonValue is no object until its first setMember, so the kind tells whether one of the
  // tests above wrote something. With empty lists, no content and minLines 1, root gets no
  // fileMatch; with minLines 3 alone it gets {"minLines": 3}.
  if (object.kind == JsonValueKind::Object) root.setMember(u"fileMatch", std::move(object));
}

void writeFraming(JsonValue& root, const Framing& framing) {
  // The returned reference is the member inside root, so what is set on it below lands there
  // without a copy.
  JsonValue& object = root.setMember(u"framing", {});
  object.setMember(u"kind", JsonValue::ofText(std::u16string(framingKindName(framing.kind))));
  setTextIfAny(object, u"recordStart", framing.recordStart);
  setTextIfAny(object, u"continuation", framing.continuation);
  // The limits are written for multi-line framing and the separators for delimited framing; under
  // another kind they are dropped even if the definition holds values for them. recordStart and
  // continuation above are written for any kind as long as they are not empty.
  if (framing.kind == FramingKind::Multiline) {
    object.setMember(u"maxLines", JsonValue::ofInteger(framing.maxLines));
    object.setMember(u"maxBytes", JsonValue::ofInteger(framing.maxBytes));
  } else if (framing.kind == FramingKind::Delimited) {
    object.setMember(u"delimiter", JsonValue::ofText(std::u16string(1, framing.delimiter)));
    // Zero means no quote character and is written as an empty text, because a string made of it
    // would put a NUL into the file. With delimiter ';' and quote 0 the members are "delimiter":
    // ";" and "quote": "".
    object.setMember(u"quote", JsonValue::ofText(framing.quote == 0 ? std::u16string()
                                                                    : std::u16string(1, framing.quote)));
    object.setMember(u"escape", JsonValue::ofText(std::u16string(escapeModeName(framing.escape))));
    object.setMember(u"header", JsonValue::ofBool(framing.header == HeaderMode::FirstLine));
  }
}

JsonValue fieldToJson(const FieldDefinition& field) {
  JsonValue object;
  object.setMember(u"id", JsonValue::ofText(field.id));
  // The JSON type tells the two ways of naming a group apart: group number 2 gives the integer 2,
  // while a negative number with the group name "host" gives the text "host". Number 0 counts as a
  // number.
  object.setMember(u"group", field.groupNumber >= 0 ? JsonValue::ofInteger(field.groupNumber)
                                                    : JsonValue::ofText(field.groupName));
  if (field.type != FieldType::Text) {
    object.setMember(u"type", JsonValue::ofText(std::u16string(fieldTypeName(field.type))));
  }
  if (field.role != SemanticRole::None) {
    object.setMember(u"role", JsonValue::ofText(std::u16string(semanticRoleKey(field.role))));
  }
  if (!field.values.empty()) object.setMember(u"values", textMap(field.values));
  // The two flags are written only when set, so a missing member stands for false.
  if (field.optional) object.setMember(u"optional", JsonValue::ofBool(true));
  setTextIfAny(object, u"when", field.when);
  if (field.override) object.setMember(u"override", JsonValue::ofBool(true));
  return object;
}

JsonValue fieldListToJson(const std::vector<FieldDefinition>& fields) {
  JsonValue list = JsonValue::ofArray();
  for (const auto& field : fields) list.elements.push_back(fieldToJson(field));
  return list;
}

// withPredicate is true for a match and false for an extraction, whose predicate is not written.
// The kind is set first because all members can be absent: a source on the whole record without a
// pattern still becomes {}, which differs from having no source.
JsonValue patternSourceToJson(const PatternSource& source, bool withPredicate) {
  JsonValue object;
  object.kind = JsonValueKind::Object;
  if (source.field != kWholeRecordField) object.setMember(u"field", JsonValue::ofText(source.field));
  setTextIfAny(object, u"pattern", source.pattern);
  if (withPredicate) setTextIfAny(object, u"predicate", source.predicate);
  return object;
}

JsonValue recordTypeToJson(const RecordTypeDefinition& type) {
  JsonValue object;
  object.setMember(u"id", JsonValue::ofText(type.id));
  setTextIfAny(object, u"name", type.name);
  // Priority 0 is left out here, whereas definitionToJson writes the definition's own priority
  // whatever its value.
  if (type.priority != 0) object.setMember(u"priority", JsonValue::ofInteger(type.priority));
  if (type.fallback) object.setMember(u"fallback", JsonValue::ofBool(true));
  if (type.match) object.setMember(u"match", patternSourceToJson(*type.match, true));
  if (type.extract) object.setMember(u"extract", patternSourceToJson(*type.extract, false));
  if (!type.fields.empty()) object.setMember(u"fields", fieldListToJson(type.fields));
  setTextIfAny(object, u"severityClass", type.severityClass);
  return object;
}

void writePresentation(JsonValue& root, const SummaryLayout& summary) {
  JsonValue object;
  setTextIfAny(object, u"status", summary.status);
  setListIfAny(object, u"title", summary.title);
  setTextIfAny(object, u"headline", summary.headline);
  setListIfAny(object, u"rows", summary.rows);
  setListIfAny(object, u"secondary", summary.secondary);
  // As in writeFileMatch, an untouched value means that nothing was set, and then neither
  // presentation nor the summary within it is created.
  if (object.kind == JsonValueKind::Object)
    root.setMember(u"presentation", {}).setMember(u"summary", std::move(object));
}

void writeTail(JsonValue& root, const FormatDefinition& d) {
  // The first setMember creates the outer object and returns it, the second fills it, which gives
  // "semantics": {"severity": {...}}. The test has to come first, as the chain would create the
  // outer member for an empty map too.
  if (!d.severityMap.empty()) root.setMember(u"semantics", {}).setMember(u"severity", textMap(d.severityMap));
  writePresentation(root, d.summary);
  if (!d.highlighting.empty()) {
    JsonValue& object = root.setMember(u"highlighting", {});
    // The rules become one object keyed by field, unlike nested below, which is an array of
    // entries and can therefore hold several for the same field.
    for (const auto& rule : d.highlighting) {
      object.setMember(rule.field,
                       JsonValue::ofText(std::u16string(highlightClassName(rule.highlightClass))));
    }
  }
  if (!d.nested.empty()) {
    JsonValue& list = root.setMember(u"nested", JsonValue::ofArray());
    for (const auto& nested : d.nested) {
      JsonValue entry;
      entry.setMember(u"field", JsonValue::ofText(nested.field));
      entry.setMember(u"parser", JsonValue::ofText(nested.parser));
      entry.setMember(u"maxDepth", JsonValue::ofInteger(nested.maxDepth));
      list.elements.push_back(std::move(entry));
    }
  }
  if (!d.rotationNames.empty())
    root.setMember(u"rotationHints", {}).setMember(u"names", textList(d.rotationNames));
}

}  // namespace

// The order of the calls is the order of the members in the file, so moving one changes the text
// of a definition that has not changed.
JsonValue definitionToJson(const FormatDefinition& d) {
  JsonValue root;
  // The version comes from the writer's constant and not from the definition, so whatever is
  // written claims the current schema.
  root.setMember(u"schemaVersion", JsonValue::ofInteger(kProfileSchemaVersion));
  root.setMember(u"id", JsonValue::ofText(d.id));
  root.setMember(u"name", JsonValue::ofText(d.name));
  setTextIfAny(root, u"description", d.description);
  setTextIfAny(root, u"author", d.author);
  root.setMember(u"profileVersion", JsonValue::ofInteger(d.profileVersion));
  root.setMember(u"enabled", JsonValue::ofBool(d.enabled));
  root.setMember(u"priority", JsonValue::ofInteger(d.priority));
  writeFileMatch(root, d.fileMatch);
  if (d.encoding != u"auto") root.setMember(u"encoding", JsonValue::ofText(d.encoding));
  writeFraming(root, d.framing);
  if (!d.envelope.empty())
    root.setMember(u"envelope", {}).setMember(u"pattern", JsonValue::ofText(d.envelope));
  if (!d.fields.empty()) root.setMember(u"fields", fieldListToJson(d.fields));
  if (!d.recordTypes.empty()) {
    JsonValue& list = root.setMember(u"recordTypes", JsonValue::ofArray());
    for (const auto& type : d.recordTypes) list.elements.push_back(recordTypeToJson(type));
  }
  writeTail(root, d);
  return root;
}

std::u16string toPrettyJson(const JsonNode& node) {
  std::u16string out;
  JsonNode::write(out, node, 2, 0, true);
  return out;
}

std::string jsonFileText(const JsonValue& root) {
  std::string text = utf16ToUtf8(toPrettyJson(jsonNodeFromValue(root)));
  text.push_back('\n');
  return text;
}

std::string definitionJsonText(const FormatDefinition& definition) {
  return jsonFileText(definitionToJson(definition));
}

// The compact form is reached through the pretty text, which is parsed again under
// kDefaultJsonLimits and written without layout. Each call thus costs a full print and a full
// parse.
std::string definitionJsonCompact(const FormatDefinition& definition) {
  const std::u16string pretty = toPrettyJson(jsonNodeFromValue(definitionToJson(definition)));
  JsonParseResult parsed = parseJson(pretty, kDefaultJsonLimits);
  // The fallback is itself valid JSON, so an answer that embeds it stays well-formed.
  if (!parsed.node) return "null";
  return utf16ToUtf8(JsonNode::toText(*parsed.node));
}

}  // namespace qv
