#include "app/formatstudio/FormatTemplates.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "formats/catalogue/FormatReference.h"

namespace qv {

std::u16string uniqueFormatId(std::u16string_view base, const FormatIdTaken& taken) {
  const auto free = [&](std::u16string_view id) { return isValidFormatId(id) && !(taken && taken(id)); };
  if (free(base)) return std::u16string(base);
  constexpr std::size_t kMaxId = 64;
  for (int n = 2; n <= 9999; ++n) {
    const std::u16string suffix = format(u"-{}", n);
    const std::u16string candidate =
        std::u16string(base.substr(0, kMaxId > suffix.size() ? kMaxId - suffix.size() : 0)) + suffix;
    if (free(candidate)) return candidate;
  }
  return std::u16string(base);
}

}  // namespace qv

namespace qv::app {

namespace {

constexpr std::u16string_view kLevels =
    u"TRACE|DEBUG|VERBOSE|INFO|NOTICE|WARN|WARNING|ERROR|ERR|FATAL|CRITICAL";

struct TemplateTexts {
  std::u16string_view caption;
  std::u16string_view description;
};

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

std::u16string lineEnvelope() {
  return format(
      u"^(?<timestamp>\\d{{4}}-\\d{{2}}-\\d{{2}}[T ][\\d:.,]+)\\s+\\[?(?<level>{})\\]?\\s+(?<message>.*)$",
      kLevels);
}

void cloneApplicationLog(FormatDefinition& definition) {
  definition.description = u"Application log + stack traces (cloned from the built-in format)";
  definition.framing.kind = FramingKind::Multiline;
  definition.framing.recordStart = format(
      u"^\\[?\\d{{4}}-\\d{{2}}-\\d{{2}}[T ][\\d:.,]+(?:Z|[+-]\\d{{2}}:?\\d{{2}})?\\]?[ "
      u"|-]+\\[?(?:{})\\]?(?:[ |:-]|$)",
      kLevels);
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
  return kTemplateTexts[static_cast<std::size_t>(which) % kFormatTemplateCount].caption;
}

std::u16string_view formatTemplateDescription(FormatTemplate which) {
  return kTemplateTexts[static_cast<std::size_t>(which) % kFormatTemplateCount].description;
}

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
      for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        definition.fields[i].groupName.clear();
        definition.fields[i].groupNumber = static_cast<std::int32_t>(i + 1);
      }
      break;
  }
  definition.renumberPaths();
  return definition;
}

namespace {

constexpr std::size_t kMaxFittedColumns = 64;
constexpr std::size_t kMaxColumnFieldName = 60;

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A field name from a column's header: ASCII letters, digits, '-' and '.' kept, the rest '_'; a name
// that does not start with a letter becomes "column{i}" with the rest after '_'.
std::u16string columnFieldName(std::size_t column, std::u16string_view header) {
  std::u16string cleaned;
  for (const char16_t c : header)
    cleaned += isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' ? c : u'_';
  std::u16string name = !cleaned.empty() && isAsciiLetter(cleaned.front())
                            ? cleaned
                            : format(u"column{}{}", column, cleaned.empty() ? u"" : u"_" + cleaned);
  if (name.size() > kMaxColumnFieldName) name.resize(kMaxColumnFieldName);
  return name;
}

}  // namespace

void fitDelimitedColumns(FormatDefinition& definition, const DelimiterSpec& settings,
                         const std::vector<std::u16string>& headerNames, std::size_t columnCount) {
  definition.framing.kind = FramingKind::Delimited;
  definition.framing.delimiter = settings.delimiter;
  definition.framing.quote = settings.quote;
  definition.framing.escape = settings.escape;
  definition.framing.header = headerNames.empty() ? HeaderMode::None : HeaderMode::FirstLine;
  definition.envelope.clear();
  const std::size_t columns =
      std::min(headerNames.empty() ? columnCount : headerNames.size(), kMaxFittedColumns);
  if (columns == 0) return;
  definition.fields.clear();
  for (std::size_t i = 0; i < columns; ++i) {
    const std::u16string_view header = i < headerNames.size() ? std::u16string_view(headerNames[i]) : u"";
    const std::u16string base = columnFieldName(i + 1, header);
    std::u16string name = base;
    for (int n = 2; std::any_of(definition.fields.begin(), definition.fields.end(),
                                [&](const FieldDefinition& f) { return f.id == name; });
         ++n)
      name = format(u"{}_{}", base, n);
    const SemanticRole role = header.empty() ? SemanticRole::None : roleFromFieldName(header);
    FieldDefinition field = templateField(
        name, role == SemanticRole::Timestamp ? FieldType::Timestamp : FieldType::Text, role, true);
    field.groupName.clear();
    field.groupNumber = static_cast<std::int32_t>(i + 1);
    definition.fields.push_back(std::move(field));
  }
  definition.renumberPaths();
}

}  // namespace qv::app
