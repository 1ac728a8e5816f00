/*
 * Turns the UTF-8 text of a profile into a FormatDefinition and a list of diagnostics. The text is
 * decoded, parsed, converted to a JsonValue tree and checked for a newer schema before any setting
 * is read; a failure up to that point ends the work without a definition. After that, problems are
 * only collected: ProfileReader walks the sections, keeps the default of what it cannot read, and
 * the finished definition goes through validation. A definition may therefore come back together
 * with errors, and callers must look at the diagnostics as well.
 */
#include "formats/profile/ProfileReader.h"

#include <algorithm>
#include <limits>

#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/profile/FormatValidation.h"
#include "formats/profile/JsonValue.h"
#include "formats/profile/ProfileKeys.h"
#include "formats/profile/ProfileMembers.h"

namespace qv {

namespace {

constexpr JsonLimits kProfileJsonLimits{1'048'576, 32, 50'000};
// This bound and the three below it are applied by clamping, so a value outside them is changed
// without a diagnostic.
constexpr std::int64_t kMaxProfileVersion = 1'000'000;
constexpr std::int64_t kPriorityBound = 1000;
constexpr std::int64_t kMaxMinLines = 64;
constexpr std::int64_t kMaxNestedDepth = 64;
// Unlike the bounds above, this one rejects: group 1000 is an error and is not lowered to 999,
// which would make the field read another capture.
constexpr std::int32_t kMaxGroupNumber = 999;

// These lists decide only which keys draw an unknown-setting warning. Reading a member is separate
// code, so a new setting needs its key here and a read in the matching method; with the read alone
// it would work but still be reported as ignored.
constexpr std::u16string_view kDocumentMembers[] = {
    u"schemaVersion",  u"id",           u"name",     u"description",   u"author",
    u"profileVersion", u"enabled",      u"priority", u"fileMatch",     u"encoding",
    u"framing",        u"envelope",     u"fields",   u"recordTypes",   u"semantics",
    u"presentation",   u"highlighting", u"nested",   u"rotationHints", u"samples"};
constexpr std::u16string_view kFileMatchMembers[] = {u"extensions", u"names", u"content", u"minLines"};
constexpr std::u16string_view kFramingMembers[] = {u"kind",     u"recordStart", u"continuation",
                                                   u"maxLines", u"maxBytes",    u"delimiter",
                                                   u"quote",    u"escape",      u"header"};
constexpr std::u16string_view kEnvelopeMembers[] = {u"pattern"};
constexpr std::u16string_view kFieldMembers[] = {u"id",       u"group", u"type",     u"role",       u"values",
                                                 u"optional", u"when",  u"override", u"description"};
constexpr std::u16string_view kRecordTypeMembers[] = {u"id",       u"name",          u"priority",
                                                      u"fallback", u"match",         u"extract",
                                                      u"fields",   u"severityClass", u"description"};
constexpr std::u16string_view kSemanticsMembers[] = {u"severity"};
constexpr std::u16string_view kPresentationMembers[] = {u"summary"};
constexpr std::u16string_view kSummaryMembers[] = {u"status", u"title", u"headline", u"rows", u"secondary"};
constexpr std::u16string_view kNestedMembers[] = {u"field", u"parser", u"maxDepth"};
constexpr std::u16string_view kRotationMembers[] = {u"names"};

// The clamp runs in 64 bits before the cast, so the narrowing cannot wrap as long as both bounds
// fit T. With the priority bound, -5000 becomes -1000; with the version range, 0 becomes 1.
template <typename T>
T clampTo(std::int64_t value, std::int64_t low, std::int64_t high) {
  return static_cast<T>(std::clamp(value, low, high));
}

// Framing limits are taken as given and judged by validation: a value beyond 32 bits must stay out of
// range rather than wrap into an accepted one.
std::uint32_t saturate32(std::int64_t value) {
  // 4294967297 would wrap to 1 in a plain cast; here it becomes 4294967295. Negative values become
  // 0.
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

// 1-based line and column of a UTF-16 offset; each line feed starts a new line.
std::pair<std::uint64_t, std::uint64_t> lineAndColumn(std::u16string_view text, std::uint64_t offset) {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  // An offset past the end counts as the end of the text, so the loop stays within it.
  const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size()));
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == u'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// Builds one definition from a root already known to be an object. The methods share nothing but
// the diagnostics list, and each fills its own part of the definition, so their order decides the
// order of the diagnostics and not the result.
class ProfileReader {
 public:
  explicit ProfileReader(FormatDiagnostics& list) : list_(list) {}

  FormatDefinition read(const JsonValue& root);

 private:
  void readHead(const JsonValue& root, FormatDefinition& d);
  void readFileMatch(const JsonValue& root, FileMatch& match);
  void readFraming(const JsonValue& root, Framing& framing);
  void readDelimited(const JsonValue& framing, Framing& out);
  void readEnvelope(const JsonValue& root, FormatDefinition& d);
  FieldDefinition readFieldDefinition(const JsonValue& value, std::u16string path);
  void readFieldList(const JsonValue& list, const std::u16string& prefix, std::vector<FieldDefinition>& out);
  void readRecordTypes(const JsonValue& root, FormatDefinition& d);
  RecordTypeDefinition readRecordType(const JsonValue& value, std::u16string path);
  void readSemanticsAndPresentation(const JsonValue& root, FormatDefinition& d);
  void readHighlighting(const JsonValue& root, FormatDefinition& d);
  void readNested(const JsonValue& root, FormatDefinition& d);
  void readRotationHints(const JsonValue& root, FormatDefinition& d);

  // Held by reference: the caller's list must outlive the reader, and it may already hold earlier
  // diagnostics.
  FormatDiagnostics& list_;
};

// A section that fails does not stop the next ones, so the user sees the problems of the whole
// document at once.
FormatDefinition ProfileReader::read(const JsonValue& root) {
  FormatDefinition d;
  readHead(root, d);
  readFileMatch(root, d.fileMatch);
  std::u16string encoding = readTextMember(list_, root, u"encoding", u"", false);
  // Assigned only when there is text, so an absent or wrongly typed encoding keeps the
  // definition's default.
  if (!encoding.empty()) d.encoding = std::move(encoding);
  readFraming(root, d.framing);
  readEnvelope(root, d);
  if (const JsonValue* fields = root.find(u"fields")) {
    if (fields->kind == JsonValueKind::Array) {
      readFieldList(*fields, u"fields", d.fields);
    } else {
      addFormatError(list_, u"fields", u"\"fields\" must be a list");
    }
  }
  readRecordTypes(root, d);
  readSemanticsAndPresentation(root, d);
  readHighlighting(root, d);
  readNested(root, d);
  readRotationHints(root, d);
  return d;
}

// Only id and name are required. Version and priority are clamped into their ranges, while an
// absent or wrongly typed number or flag leaves the default in place.
void ProfileReader::readHead(const JsonValue& root, FormatDefinition& d) {
  d.id = readTextMember(list_, root, u"id", u"", true);
  d.name = readTextMember(list_, root, u"name", u"", true);
  d.description = readTextMember(list_, root, u"description", u"", false);
  d.author = readTextMember(list_, root, u"author", u"", false);
  if (auto version = readWholeNumberMember(list_, root, u"profileVersion", u"")) {
    d.profileVersion = clampTo<std::uint32_t>(*version, 1, kMaxProfileVersion);
  }
  if (auto enabled = readBoolMember(list_, root, u"enabled", u"")) d.enabled = *enabled;
  if (auto priority = readWholeNumberMember(list_, root, u"priority", u"")) {
    d.priority = clampTo<std::int32_t>(*priority, -kPriorityBound, kPriorityBound);
  }
}

void ProfileReader::readFileMatch(const JsonValue& root, FileMatch& match) {
  const JsonValue* value = root.find(u"fileMatch");
  if (value == nullptr || value->kind != JsonValueKind::Object) return;
  const std::u16string path = u"fileMatch";
  reportUnknownSettings(list_, *value, kFileMatchMembers, path);
  match.extensions = readTextList(list_, *value, u"extensions", path);
  match.names = readTextList(list_, *value, u"names", path);
  match.content = readTextMember(list_, *value, u"content", path, false);
  if (auto lines = readWholeNumberMember(list_, *value, u"minLines", path)) {
    // At least one line is asked for: a minLines of 0 becomes 1, and 500 becomes 64.
    match.minLines = clampTo<std::uint32_t>(*lines, 1, kMaxMinLines);
  }
}

// The one section that must be present. Without an object here an error is added and the Framing
// defaults stay, so later steps still have a complete structure to work on.
void ProfileReader::readFraming(const JsonValue& root, Framing& framing) {
  const JsonValue* value = root.find(u"framing");
  if (value == nullptr || value->kind != JsonValueKind::Object) {
    addFormatError(list_, u"framing", u"\"framing\" is required (kind: line, multiline or delimited)");
    return;
  }
  const std::u16string path = u"framing";
  reportUnknownSettings(list_, *value, kFramingMembers, path);
  const std::u16string kind = readTextMember(list_, *value, u"kind", path, true);
  if (auto parsed = parseFramingKind(kind)) {
    framing.kind = *parsed;
  } else if (!kind.empty()) {
    addFormatError(list_, u"framing.kind",
                   format(u"Unknown framing \"{}\" (line, multiline, delimited)", kind));
  }
  framing.recordStart = readTextMember(list_, *value, u"recordStart", path, false);
  framing.continuation = readTextMember(list_, *value, u"continuation", path, false);
  if (auto lines = readWholeNumberMember(list_, *value, u"maxLines", path))
    framing.maxLines = saturate32(*lines);
  if (auto bytes = readWholeNumberMember(list_, *value, u"maxBytes", path))
    framing.maxBytes = saturate32(*bytes);
  // Read for each framing kind, so mistakes in the delimiter settings are reported even when the
  // kind is line or multiline.
  readDelimited(*value, framing);
}

// Reads the separator settings from the framing object itself, which is why the paths start with
// "framing". Delimiter, quote and escape keep their defaults when absent or faulty.
void ProfileReader::readDelimited(const JsonValue& framing, Framing& out) {
  const std::u16string path = u"framing";
  if (framing.find(u"delimiter") != nullptr) {
    const std::u16string text = readTextMember(list_, framing, u"delimiter", path, false);
    // The size is in UTF-16 units, so a character that needs a surrogate pair has size 2 and is
    // refused as longer than one.
    if (text.size() == 1) {
      out.delimiter = text[0];
    } else if (text == u"\\t") {
      out.delimiter = u'\t';
    } else if (text.empty()) {
      // Empty text also comes back for a value that is no string, and that has already been
      // reported. Looking at the kind again leaves this message to a delimiter really written as
      // "".
      if (framing.find(u"delimiter")->kind == JsonValueKind::String) {
        addFormatError(list_, u"framing.delimiter",
                       u"The delimiter is empty: one character (\",\", \";\", \"\\t\", \"|\")");
      }
    } else {
      addFormatError(
          list_, u"framing.delimiter",
          format(u"The delimiter \"{}\" is more than one character: V1 delimiters are one character", text));
    }
  }
  if (const JsonValue* quote = framing.find(u"quote")) {
    const std::u16string text = readTextMember(list_, framing, u"quote", path, false);
    // An empty quote is a valid setting and turns quoting off, with 0 as the mark. The kind test
    // is needed because a wrongly typed quote reads as empty too; it matches no branch and the
    // default stays.
    if (quote->kind == JsonValueKind::String && text.empty()) {
      out.quote = 0;
    } else if (text.size() == 1) {
      out.quote = text[0];
    } else if (text.size() > 1) {
      addFormatError(list_, u"framing.quote",
                     format(u"The quote \"{}\" is more than one character (\"\" = no quoting)", text));
    }
  }
  const std::u16string escape = readTextMember(list_, framing, u"escape", path, false);
  if (auto mode = parseEscapeMode(escape)) {
    out.escape = *mode;
  } else if (!escape.empty()) {
    addFormatError(list_, u"framing.escape",
                   format(u"Unknown escape \"{}\" (doubled, backslash, none)", escape));
  }
  auto header = readBoolMember(list_, framing, u"header", path);
  // Assigned in every case: an absent or faulty header gives None, whatever the Framing started
  // with.
  out.header = header.value_or(false) ? HeaderMode::FirstLine : HeaderMode::None;
}

// The pattern can stand directly as text or inside an object under `pattern`; both end up in the
// same place, so later code need not know which was used.
void ProfileReader::readEnvelope(const JsonValue& root, FormatDefinition& d) {
  const JsonValue* value = root.find(u"envelope");
  if (value == nullptr) return;
  if (value->kind == JsonValueKind::String) {
    d.envelope = value->text;
  } else if (value->kind == JsonValueKind::Object) {
    reportUnknownSettings(list_, *value, kEnvelopeMembers, u"envelope");
    d.envelope = readTextMember(list_, *value, u"pattern", u"envelope", false);
  } else {
    addFormatError(list_, u"envelope", u"\"envelope\" must be a pattern");
  }
}

// Always returns a field, even for an element that is no object. Such a field carries only its
// path and the defaults, and it keeps its place in the list.
FieldDefinition ProfileReader::readFieldDefinition(const JsonValue& value, std::u16string path) {
  FieldDefinition field;
  field.path = std::move(path);
  // Refers to the path inside the field, since the parameter has just been moved from and must not
  // be read again.
  const std::u16string& p = field.path;
  if (value.kind != JsonValueKind::Object) {
    addFormatError(list_, p, u"A field must be an object");
    return field;
  }
  reportUnknownSettings(list_, value, kFieldMembers, p);
  field.id = readTextMember(list_, value, u"id", p, true);
  if (const JsonValue* group = value.find(u"group")) {
    if (group->kind == JsonValueKind::String) {
      // Text and number go to different members: "2" in quotes is a group name, a bare 2 is a
      // group number.
      field.groupName = group->text;
    } else if (group->kind == JsonValueKind::Number && group->isInteger && group->integer >= 0 &&
               group->integer <= kMaxGroupNumber) {
      field.groupNumber = static_cast<std::int32_t>(group->integer);
    } else {
      addFormatError(list_, p + u".group", u"\"group\" must be a group name or number");
    }
  } else {
    addFormatError(list_, p + u".group", u"\"group\" is required (the capture the field reads)");
  }
  const std::u16string type = readTextMember(list_, value, u"type", p, false);
  if (auto parsed = parseFieldType(type)) {
    field.type = *parsed;
  } else if (!type.empty()) {
    addFormatError(
        list_, p + u".type",
        format(u"Unknown type \"{}\" (text, integer, decimal, boolean, timestamp, durationMs, enum)", type));
  }
  const std::u16string role = readTextMember(list_, value, u"role", p, false);
  if (!role.empty()) {
    // Keys are exact here, though the role table itself ignores case.
    auto parsed = parseSemanticRole(role);
    if (parsed && semanticRoleKey(*parsed) == role) {
      field.role = *parsed;
    } else {
      addFormatError(list_, p + u".role", format(u"Unknown semantic role \"{}\"", role));
    }
  }
  field.values = readTextMapMember(list_, value, u"values", p);
  if (auto optional = readBoolMember(list_, value, u"optional", p)) field.optional = *optional;
  field.when = readTextMember(list_, value, u"when", p, false);
  if (auto override = readBoolMember(list_, value, u"override", p)) field.override = *override;
  return field;
}

// The index becomes part of each path: the second field of the first record type is
// "recordTypes[0].fields[1]". Elements are never skipped, so index and position in a fresh list
// agree.
void ProfileReader::readFieldList(const JsonValue& list, const std::u16string& prefix,
                                  std::vector<FieldDefinition>& out) {
  for (std::size_t i = 0; i < list.elements.size(); ++i) {
    out.push_back(readFieldDefinition(list.elements[i], format(u"{}[{}]", prefix, i)));
  }
}

// Unlike fields, an element that is no object is reported and left out. Paths keep the index in
// the document, so after a dropped element a type's path no longer matches its position in the
// vector.
void ProfileReader::readRecordTypes(const JsonValue& root, FormatDefinition& d) {
  const JsonValue* value = root.find(u"recordTypes");
  if (value == nullptr) return;
  if (value->kind != JsonValueKind::Array) {
    addFormatError(list_, u"recordTypes", u"\"recordTypes\" must be a list");
    return;
  }
  for (std::size_t i = 0; i < value->elements.size(); ++i) {
    std::u16string path = format(u"recordTypes[{}]", i);
    if (value->elements[i].kind != JsonValueKind::Object) {
      addFormatError(list_, std::move(path), u"A record type must be an object");
      continue;
    }
    d.recordTypes.push_back(readRecordType(value->elements[i], std::move(path)));
  }
}

// The caller has already made sure that the value is an object. As with fields, the path is stored
// first and then referred to, because messages and nested paths are built from it.
RecordTypeDefinition ProfileReader::readRecordType(const JsonValue& value, std::u16string path) {
  RecordTypeDefinition type;
  type.path = std::move(path);
  const std::u16string& p = type.path;
  reportUnknownSettings(list_, value, kRecordTypeMembers, p);
  type.id = readTextMember(list_, value, u"id", p, true);
  type.name = readTextMember(list_, value, u"name", p, false);
  if (auto priority = readWholeNumberMember(list_, value, u"priority", p)) {
    type.priority = clampTo<std::int32_t>(*priority, -kPriorityBound, kPriorityBound);
  }
  if (auto fallback = readBoolMember(list_, value, u"fallback", p)) type.fallback = *fallback;
  // The two calls differ in the last argument: a match may have a predicate, an extract may not.
  type.match = readPatternSource(list_, value, u"match", p, true);
  type.extract = readPatternSource(list_, value, u"extract", p, false);
  if (const JsonValue* fields = value.find(u"fields");
      fields != nullptr && fields->kind == JsonValueKind::Array) {
    readFieldList(*fields, p + u".fields", type.fields);
  }
  type.severityClass = readTextMember(list_, value, u"severityClass", p, false);
  return type;
}

// Handles two independent sections. Semantics comes first because the presentation part leaves
// early when it or its summary is absent or no object; anything added after those returns would be
// skipped with them.
void ProfileReader::readSemanticsAndPresentation(const JsonValue& root, FormatDefinition& d) {
  if (const JsonValue* semantics = root.find(u"semantics");
      semantics != nullptr && semantics->kind == JsonValueKind::Object) {
    reportUnknownSettings(list_, *semantics, kSemanticsMembers, u"semantics");
    d.severityMap = readTextMapMember(list_, *semantics, u"severity", u"semantics");
  }
  const JsonValue* presentation = root.find(u"presentation");
  if (presentation == nullptr || presentation->kind != JsonValueKind::Object) return;
  reportUnknownSettings(list_, *presentation, kPresentationMembers, u"presentation");
  const JsonValue* summary = presentation->find(u"summary");
  if (summary == nullptr || summary->kind != JsonValueKind::Object) return;
  const std::u16string path = u"presentation.summary";
  reportUnknownSettings(list_, *summary, kSummaryMembers, path);
  d.summary.status = readTextMember(list_, *summary, u"status", path, false);
  d.summary.title = readTextList(list_, *summary, u"title", path);
  d.summary.headline = readTextMember(list_, *summary, u"headline", path, false);
  d.summary.rows = readTextList(list_, *summary, u"rows", path);
  d.summary.secondary = readTextList(list_, *summary, u"secondary", path);
}

// The member names are field names chosen by the profile, so there is no list of allowed keys to
// check. Rules are appended in document order.
void ProfileReader::readHighlighting(const JsonValue& root, FormatDefinition& d) {
  const JsonValue* value = root.find(u"highlighting");
  if (value == nullptr || value->kind != JsonValueKind::Object) return;
  for (const auto& [field, member] : value->members) {
    // Starts empty and stays so for a value that is no text, so a wrong kind and an unknown class
    // share one message.
    std::optional<HighlightClass> parsed;
    if (member.kind == JsonValueKind::String) parsed = parseHighlightClass(member.text);
    if (!parsed) {
      addFormatError(
          list_, u"highlighting." + field,
          u"Unknown highlight class (timestamp, severity, identifier, number, key, value, message, muted)");
      continue;
    }
    d.highlighting.push_back(HighlightRule{field, *parsed});
  }
}

// Each object becomes one payload, with its index in the document as path. An entry without
// `field` is still added after the error for it.
void ProfileReader::readNested(const JsonValue& root, FormatDefinition& d) {
  const JsonValue* value = root.find(u"nested");
  if (value == nullptr || value->kind != JsonValueKind::Array) return;
  for (std::size_t i = 0; i < value->elements.size(); ++i) {
    const JsonValue& element = value->elements[i];
    if (element.kind != JsonValueKind::Object) continue;
    const std::u16string path = format(u"nested[{}]", i);
    reportUnknownSettings(list_, element, kNestedMembers, path);
    NestedPayload nested;
    nested.path = path;
    nested.field = readTextMember(list_, element, u"field", path, true);
    std::u16string parser = readTextMember(list_, element, u"parser", path, false);
    // Only text that is present replaces the parser NestedPayload starts with; the depth below
    // works likewise but is clamped to 1 to 64.
    if (!parser.empty()) nested.parser = std::move(parser);
    if (auto depth = readWholeNumberMember(list_, element, u"maxDepth", path)) {
      nested.maxDepth = clampTo<std::uint32_t>(*depth, 1, kMaxNestedDepth);
    }
    d.nested.push_back(std::move(nested));
  }
}

void ProfileReader::readRotationHints(const JsonValue& root, FormatDefinition& d) {
  const JsonValue* value = root.find(u"rotationHints");
  if (value == nullptr || value->kind != JsonValueKind::Object) return;
  reportUnknownSettings(list_, *value, kRotationMembers, u"rotationHints");
  d.rotationNames = readTextList(list_, *value, u"names", u"rotationHints");
}

// Absent, of the wrong kind or below 1: each with its message at "schemaVersion" (a newer one is judged
// before anything else is read).
void readSchemaVersion(FormatDiagnostics& list, const JsonValue& root) {
  auto version = readWholeNumberMember(list, root, u"schemaVersion", u"");
  if (!version) {
    addFormatError(list, u"schemaVersion", u"\"schemaVersion\" is required");
  } else if (*version < 1) {
    addFormatError(list, u"schemaVersion", u"Invalid schemaVersion");
  }
}

// Answers only for a whole number above the supported version. Absent, wrongly typed, fractional
// or low values give nothing here and are left to readSchemaVersion, which does the reporting.
std::optional<std::int64_t> newerSchema(const JsonValue& root) {
  const JsonValue* value = root.find(u"schemaVersion");
  if (value != nullptr && value->kind == JsonValueKind::Number && value->isInteger &&
      value->integer > kProfileSchemaVersion) {
    return value->integer;
  }
  return std::nullopt;
}

}  // namespace

// The steps depend on their order: the size is checked before the costlier decoding and parsing,
// and the schema before any message about single settings. The definition in the result is
// assigned only at the end, so an early return leaves it as it was created.
ProfileReadResult readFormatProfile(std::string_view utf8) {
  ProfileReadResult result;
  FormatDiagnostics& list = result.diagnostics;
  // The byte order mark goes first: it is no part of the JSON text and does not count towards the
  // size limit.
  if (utf8.starts_with(kUtf8Bom)) utf8.remove_prefix(kUtf8Bom.size());
  if (utf8.size() > kMaxProfileTextBytes) {
    addFormatError(list, u"", std::u16string(kProfileTooLarge));
    return result;
  }
  const std::u16string text = utf8ToUtf16(utf8);
  JsonParseResult parsed = parseJson(text, kProfileJsonLimits);
  if (!parsed.node) {
    // The offset refers to the decoded UTF-16 text, so the position is counted in that text and
    // not in the original bytes.
    auto [line, column] = lineAndColumn(text, parsed.errorOffset);
    addFormatError(list, u"", format(u"Not valid JSON: {} (line {}, column {})", parsed.error, line, column));
    return result;
  }
  if (parsed.node->kind != JsonKind::Object) {
    addFormatError(list, u"", u"A format definition must be a JSON object");
    return result;
  }
  const JsonValue root = jsonValueFromNode(*parsed.node);
  // The conversion has copied what is needed, so the node tree is released before reading instead
  // of being kept beside its copy.
  parsed.node.reset();
  // A newer schema may well have members this version does not know: nothing else is judged.
  if (auto newer = newerSchema(root)) {
    addFormatError(list, u"schemaVersion",
                   format(u"Made by a newer Varnek (schema {}; this version reads up to {})", *newer,
                          kProfileSchemaVersion));
    return result;
  }
  reportUnknownSettings(list, root, kDocumentMembers, u"");
  readSchemaVersion(list, root);
  ProfileReader reader(list);
  FormatDefinition definition = reader.read(root);
  // Runs on the definition as read, with defaults and clamped values in place, and must come
  // before the move below empties it.
  FormatDiagnostics checks = validateFormatDefinition(definition);
  // Validation messages follow those from reading, so the list goes from the document's form to
  // its meaning.
  list.insert(list.end(), std::make_move_iterator(checks.begin()), std::make_move_iterator(checks.end()));
  result.definition = std::move(definition);
  return result;
}

}  // namespace qv
