// The colour spans of one line for the viewer: by tokenizer or highlighter for the JSON, markup and YAML
// kinds, from the parsed fields for every other kind.

#include <algorithm>
#include <optional>

#include "core/json/JsonTokenizer.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/colouring/YamlLineColouring.h"
#include "formats/families/LineParse.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

// The spans of field-parsed lines use palette numbers through JsonSpanKind; 12 and 15 are the same
// numbers that the markup scanner uses for comments and declarations.
constexpr auto kErrorSpan = JsonSpanKind::Other;
constexpr auto kWarningSpan = static_cast<JsonSpanKind>(7);
constexpr auto kDirectiveSpan = static_cast<JsonSpanKind>(12);
constexpr auto kTimestampSpan = static_cast<JsonSpanKind>(15);
constexpr double kWarningSeverity = 4;

struct Range {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  // Both ranges are half-open, so a range equal to this one counts as contained.
  bool contains(std::uint32_t b, std::uint32_t e) const { return b >= begin && e <= end; }
};

// A parsed number takes precedence over the level word. "error" gives 3 and the error span, "warn"
// gives 4 and the warning span, "info" gives 6 and Keyword.
JsonSpanKind severitySpan(const RecordField& field) {
  std::optional<double> severity =
      field.hasNumber ? std::optional<double>(field.number) : severityFromWord(field.value);
  // A level that is neither a number nor a known word is coloured as a warning.
  double level = severity.value_or(kWarningSeverity);
  if (level < kWarningSeverity) return kErrorSpan;
  return level == kWarningSeverity ? kWarningSpan : JsonSpanKind::Keyword;
}

// No value span for a message: its text is the line's plain content.
std::optional<JsonSpanKind> valueSpan(const RecordField& field, FormatKind kind) {
  // Role goes before type, so a timestamp written as a plain integer still gets the timestamp span
  // and not Number.
  if (field.role == SemanticRole::Timestamp) return kTimestampSpan;
  if (field.role == SemanticRole::Severity) return severitySpan(field);
  if (field.role == SemanticRole::Exception && kind == kFormatQlikScriptTrace) return kErrorSpan;
  switch (field.type) {
    case ValueType::Integer:
    case ValueType::Number:
      return JsonSpanKind::Number;
    case ValueType::Boolean:
    case ValueType::Null:
      return JsonSpanKind::Keyword;
    default:
      // Reached after the number, boolean and null types have returned, so a message classified as
      // one of those does get a span.
      if (field.role == SemanticRole::Message) return std::nullopt;
      return JsonSpanKind::String;
  }
}

void fieldSpans(const FormatContext& context, std::u16string_view line, ParsedRecord& scratch,
                std::vector<JsonSpan>& spans) {
  // The caller's vector may already hold spans; the sort below must leave those before this index
  // alone.
  const std::size_t first = spans.size();
  context.parseLine(line, scratch);
  std::optional<Range> timestamp;
  for (const RecordField& field : scratch.fields) {
    if (field.keyBegin < field.keyEnd && field.keyEnd <= line.size())
      spans.push_back({field.keyBegin, field.keyEnd, JsonSpanKind::Key});
    // Empty values and ranges that reach past the line are dropped, so no span points outside the
    // text.
    if (field.valueBegin >= field.valueEnd || field.valueEnd > line.size()) continue;
    // Parts of a timestamp that the parser also reports as fields would overlap its span. With a
    // timestamp at 0 to 19, a later field at 11 to 19 is skipped; this works for fields that
    // follow the timestamp in the list.
    if (timestamp && timestamp->contains(field.valueBegin, field.valueEnd)) continue;
    std::optional<JsonSpanKind> kind = valueSpan(field, context.kind);
    if (!kind) continue;
    if (*kind == kTimestampSpan) timestamp = Range{field.valueBegin, field.valueEnd};
    spans.push_back({field.valueBegin, field.valueEnd, *kind});
  }
  // Fields need not come in text order, so the new spans are sorted by their start.
  std::sort(spans.begin() + static_cast<std::ptrdiff_t>(first), spans.end(),
            [](const JsonSpan& a, const JsonSpan& b) { return a.start < b.start; });
}

}  // namespace

// Appends to spans without clearing them. The markup state is touched for XML and HTML alone, and
// scratch is used just by the kinds that reach fieldSpans().
void FormatContext::lineSpans(std::u16string_view line, MarkupState& markup, ParsedRecord& scratch,
                              std::vector<JsonSpan>& spans) const {
  switch (kind) {
    case kFormatText:
      return;
    case kFormatJson:
    case kFormatJsonl:
    case kFormatDocker:
    case kFormatClef:
    case kFormatPgJson:
      json::tokenizeJson(line, spans);
      return;
    case kFormatXml:
    case kFormatHtml:
      colorizeMarkup(line, kind == kFormatHtml ? MarkupMode::Html : MarkupMode::Xml, markup, spans);
      return;
    case kFormatYaml: {
      // Kept per thread to reuse its capacity. It must be cleared for each line because
      // highlightYamlLine() appends.
      thread_local std::vector<StyleSpan> runs;
      runs.clear();
      highlightYamlLine(line, runs);
      for (const StyleSpan& run : runs)
        spans.push_back({run.start, run.end, static_cast<JsonSpanKind>(run.style)});
      return;
    }
    default:
      break;
  }
  // The length limit covers the field-parsed kinds; the kinds handled in the switch have returned
  // by now.
  if (line.empty() || line.size() > kMaxSpanLineUnits) return;
  // A directive line holds no record, so it becomes one span and is not parsed.
  if (kind == kFormatIis && line.starts_with(u'#')) {
    spans.push_back({0, static_cast<std::uint32_t>(line.size()), kDirectiveSpan});
    return;
  }
  fieldSpans(*this, line, scratch, spans);
}

}  // namespace qv
