/*
 * Builds the starting FormatDefinition of a new profile from one of four templates.
 * templateDefinition sets what the templates share, then a switch adds the framing, the envelope
 * pattern and the fields, partly through helpers. Named groups in the patterns and the fields'
 * group names must agree, because that is how a captured text reaches its field. The delimited
 * template has no pattern and ties its fields to column numbers instead.
 */
#include "app/formatstudio/FormatTemplates.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "formats/catalogue/FormatReference.h"

namespace qv::app {

namespace {

// Inserted as an alternation into the patterns below. WARN may stand before WARNING because each
// pattern demands a separator or the line end after the level: on "WARNING " the short match fails
// and the longer one is tried.
constexpr std::u16string_view kLevels =
    u"TRACE|DEBUG|VERBOSE|INFO|NOTICE|WARN|WARNING|ERROR|ERR|FATAL|CRITICAL";

struct TemplateTexts {
  std::u16string_view caption;
  std::u16string_view description;
};

// Indexed by the enum's value, so the entries must stay in the order of FormatTemplate.
constexpr std::array<TemplateTexts, kFormatTemplateCount> kTemplateTexts{{
    {u"Line-based", u"One record per line: a timestamp, a level and the message"},
    {u"Multi-line records",
     u"Records start with a timestamp; the lines after it (stack traces) belong to it"},
    {u"Clone built-in: Application log",
     u"The built-in \"Application log + stack traces\" as an editable profile: timestamp, level, component, "
     u"message"},
    {u"Delimited columns",
     u"CSV, TSV, ';' or '|' separated: one record per line, fields read columns; the delimiter is part of "
     u"the "
     u"profile"},
}};

// Uses the id as the group name too, so renaming a field here means renaming the group in its
// pattern.
FieldDefinition templateField(std::u16string_view id, FieldType type, SemanticRole role,
                              bool optional = false) {
  FieldDefinition field;
  field.id = id;
  field.groupName = id;
  field.type = type;
  field.role = role;
  field.optional = optional;
  return field;
}

void addTimestampLevelMessage(FormatDefinition& definition) {
  definition.fields.push_back(templateField(u"timestamp", FieldType::Timestamp, SemanticRole::Timestamp));
  definition.fields.push_back(templateField(u"level", FieldType::Text, SemanticRole::Severity));
  definition.fields.push_back(templateField(u"message", FieldType::Text, SemanticRole::Message));
}

// The doubled braces are format's escape for literal ones. "2024-05-01 12:00:00.5 [WARN] Disk low"
// gives the timestamp "2024-05-01 12:00:00.5", the level "WARN" and the message "Disk low".
std::u16string lineEnvelope() {
  return format(
      u"^(?<timestamp>\\d{{4}}-\\d{{2}}-\\d{{2}}[T ][\\d:.,]+)\\s+\\[?(?<level>{})\\]?\\s+(?<message>.*)$",
      kLevels);
}

void cloneApplicationLog(FormatDefinition& definition) {
  definition.description = u"Application log + stack traces (cloned from the built-in format)";
  definition.framing.kind = FramingKind::Multiline;
  // A date alone does not start a record here: a level must follow the timestamp. The separator or
  // line end after it keeps a word such as INFORMATION from passing as INFO.
  definition.framing.recordStart = format(
      u"^\\[?\\d{{4}}-\\d{{2}}-\\d{{2}}[T ][\\d:.,]+(?:Z|[+-]\\d{{2}}:?\\d{{2}})?\\]?[ "
      u"|-]+\\[?(?:{})\\]?(?:[ |:-]|$)",
      kLevels);
  // The component must contain a dot, so that an ordinary first word stays in the message. After
  // the level, "app.Db: timeout" gives the component "app.Db" and the message "timeout", while
  // "Disk low" is all message.
  definition.envelope = format(
      u"^\\[?(?<timestamp>\\d{{4}}-\\d{{2}}-\\d{{2}}[T ][\\d:.,]+(?:Z|[+-]\\d{{2}}:?\\d{{2}})?)\\]?[ |-]+"
      u"\\[?(?<level>{})\\]?[ |:-]+(?:(?<component>[A-Za-z_][\\w$`<>+/-]*(?:\\.[\\w$`<>+/-]+)+):? +"
      u"(?:[-|:] +)?)?(?<message>.*)$",
      kLevels);
  definition.fields.push_back(templateField(u"timestamp", FieldType::Timestamp, SemanticRole::Timestamp));
  definition.fields.push_back(templateField(u"level", FieldType::Text, SemanticRole::Severity));
  definition.fields.push_back(templateField(u"component", FieldType::Text, SemanticRole::Logger, true));
  definition.fields.push_back(templateField(u"message", FieldType::Text, SemanticRole::Message));
  definition.severityMap = {
      {u"WARN", u"warning"}, {u"ERR", u"error"}, {u"FATAL", u"critical"}, {u"VERBOSE", u"debug"}};

  RecordTypeDefinition error;
  error.id = u"ERROR";
  error.name = u"Error";
  error.priority = 50;
  error.match = PatternSource{std::u16string(kWholeRecordField), {}, u"level = ERROR", {}};
  // The leading \n means the exception is looked for only after the record's first line. "\n
  // java.io.IOException: disk full" gives "java.io.IOException" and "disk full". Both fields are
  // optional, as an error may come without such a line.
  error.extract =
      PatternSource{std::u16string(kWholeRecordField),
                    u"\\n\\s*(?<exception>[\\w.]+(?:Exception|Error))(?::\\s*(?<exceptionMessage>[^\\n]*))?",
                    {},
                    {}};
  error.fields.push_back(templateField(u"exception", FieldType::Text, SemanticRole::Exception, true));
  error.fields.push_back(templateField(u"exceptionMessage", FieldType::Text, SemanticRole::None, true));
  error.severityClass = u"error";
  RecordTypeDefinition record;
  record.id = u"RECORD";
  record.name = u"Log record";
  record.fallback = true;
  definition.recordTypes = {std::move(error), std::move(record)};
}

}  // namespace

std::u16string_view formatTemplateCaption(FormatTemplate which) {
  // The modulo keeps an out-of-range value inside the table.
  return kTemplateTexts[static_cast<std::size_t>(which) % kFormatTemplateCount].caption;
}

std::u16string_view formatTemplateDescription(FormatTemplate which) {
  return kTemplateTexts[static_cast<std::size_t>(which) % kFormatTemplateCount].description;
}

// A value outside the enum matches no case and yields a definition without fields.
FormatDefinition templateDefinition(FormatTemplate which, std::u16string_view id, std::u16string_view name) {
  FormatDefinition definition;
  definition.id = id;
  definition.name = name;
  definition.author.clear();
  definition.priority = 50;
  switch (which) {
    case FormatTemplate::LineBased:
      definition.description = u"One record per line: timestamp, level, message";
      definition.envelope = lineEnvelope();
      addTimestampLevelMessage(definition);
      break;
    case FormatTemplate::MultiLine:
      definition.description = u"Records start with a timestamp; stack-trace lines belong to the record";
      definition.framing.kind = FramingKind::Multiline;
      // Single braces, since this text does not pass through format. It is looser than the
      // envelope: the date alone begins a record.
      definition.framing.recordStart = u"^\\d{4}-\\d{2}-\\d{2}";
      definition.envelope = lineEnvelope();
      addTimestampLevelMessage(definition);
      break;
    case FormatTemplate::CloneApplicationLog:
      cloneApplicationLog(definition);
      break;
    case FormatTemplate::Delimited:
      definition.description = u"Delimited columns: one record per line, split by the delimiter";
      definition.framing.kind = FramingKind::Delimited;
      definition.framing.delimiter = u',';
      definition.framing.quote = u'"';
      definition.framing.escape = EscapeMode::Doubled;
      definition.framing.header = HeaderMode::FirstLine;
      addTimestampLevelMessage(definition);
      // Columns are addressed by number, counted from 1: timestamp 1, level 2, message 3. The
      // group names set by templateField are cleared, as there is no pattern to capture them.
      for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        definition.fields[i].groupName.clear();
        definition.fields[i].groupNumber = static_cast<std::int32_t>(i + 1);
      }
      break;
  }
  // Must follow the switch, when the fields and record types are all in place.
  definition.renumberPaths();
  return definition;
}

bool isFormatIdUnused(std::span<const CustomFormatEntry> formats, std::u16string_view id) {
  // An empty list makes any id unused.
  return std::none_of(formats.begin(), formats.end(),
                      [id](const CustomFormatEntry& entry) { return entry.id == id; });
}

}  // namespace qv::app
