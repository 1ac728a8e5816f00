/*
 * Turns one field definition and one record into a FieldValue holding the raw text, its place, a
 * state and the converted value. fieldValueFromCaptures takes the text from a pattern's captures,
 * extractColumnField from a split line. Both then either mark the field as not captured or hand
 * the raw text to convertExtractedField, which runs FieldValue::convert before it maps severities.
 * A failed conversion shows in the state, the note and a warning, and the raw text is kept. The
 * header functions decide whether a first line holds column names, which extractColumnField can
 * search for fields defined by name.
 */
#include "formats/extraction/ExtractionStep.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/time/TimestampParse.h"
#include "core/time/TimestampPieces.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

// Also the size of the stack array in readNumberText, so longer text has to be refused before the
// copy.
constexpr std::size_t kLongestNumberText = 400;
constexpr std::u16string_view kNotATimestampNote =
    u"not a timestamp (YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm], dd/Mon/yyyy:hh:mm:ss +hhmm, epoch seconds or "
    u"milliseconds, hh:mm:ss) - the raw value is kept";

// Only the shape; the conversion decides the value.
bool hasNumberShape(std::u16string_view text, bool decimals) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digit = false;
  bool dot = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isAsciiDigit(c)) {
      digit = true;
    } else if (decimals && c == u'.' && !dot) {
      // A second "." falls through to the refusal: "1.2.3" fails, while ".5" and "5." pass because
      // one digit anywhere is enough.
      dot = true;
    } else if (decimals && (c == u'e' || c == u'E') && digit) {
      // The exponent must end the text and needs a digit of its own: "1e5" and "1e-5" pass, "1e+"
      // and "1e5x" fail.
      ++i;
      if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
      if (i == text.size()) return false;
      for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i])) return false;
      }
      return true;
    } else {
      return false;
    }
  }
  // False for empty text, a lone sign or a lone ".".
  return digit;
}

void failConversion(FieldValue& value, std::u16string_view note) {
  value.state = FieldState::ConversionFailed;
  value.note.assign(note);
}

bool looksLikeValue(std::u16string_view text) {
  return classifyValue(text) != ValueType::String;
}

}  // namespace

// The shape test comes first because from_chars would also take "inf" and "nan". It also makes the
// rest sound: text[0] exists, and each unit is ASCII, so narrowing to char loses nothing. A number
// too large for a double, such as "1e999", gives nullopt; whole numbers above 2^53 are rounded to
// the nearest double.
std::optional<double> readNumberText(std::u16string_view text, bool decimals) {
  if (text.size() > kLongestNumberText || !hasNumberShape(text, decimals)) return std::nullopt;
  char narrow[kLongestNumberText];
  std::size_t n = 0;
  std::size_t i = 0;
  if (text[0] == u'+') i = 1;  // from_chars takes no "+"
  for (; i < text.size(); ++i) narrow[n++] = static_cast<char>(text[i]);
  double number = 0;
  auto [end, error] = std::from_chars(narrow, narrow + n, number);
  if (error != std::errc() || end != narrow + n || !std::isfinite(number)) return std::nullopt;
  return number;
}

// Expects a fresh value from newExtractedField: success leaves state, and any earlier meaning, as
// they were. Since shown starts as raw, a failed conversion still has text to show.
void FieldValue::convert(const FieldDefinition& definition) {
  shown = raw;
  for (const auto& [from, to] : definition.values) {
    // No break, so the last matching pair wins. The meaning is stored for each field type, but
    // only Enum shows it.
    if (from == raw) meaning = to;
  }
  switch (type) {
    case FieldType::Integer:
      if (auto n = readNumberText(raw, false)) {
        number = *n;
        hasNumber = true;
      } else {
        failConversion(*this, u"not a whole number - the raw value is kept");
      }
      break;
    case FieldType::Decimal:
      if (auto n = readNumberText(raw, true)) {
        number = *n;
        hasNumber = true;
      } else {
        failConversion(*this, u"not a number - the raw value is kept");
      }
      break;
    case FieldType::Boolean: {
      std::u16string lower = toLowerAscii(raw);
      if (lower == u"true" || lower == u"yes" || lower == u"on" || lower == u"1") {
        shown = u"true";
      } else if (lower == u"false" || lower == u"no" || lower == u"off" || lower == u"0") {
        shown = u"false";
      } else {
        failConversion(*this, u"not true / false - the raw value is kept");
      }
      break;
    }
    // This case only checks the text: no number is stored and shown stays the raw text.
    case FieldType::Timestamp:
      // Every layout the record times are read in: ISO dates, the access log's 10/Oct/2000:13:55:36
      // -0700, epoch seconds or milliseconds, a time of day.
      if (!looksLikeTimestamp(raw) && parseTimestamp(raw).kind == TimeKind::none) {
        failConversion(*this, kNotATimestampNote);
      }
      break;
    case FieldType::DurationMs:
      if (auto n = readNumberText(raw, true)) {
        number = *n;
        hasNumber = true;
        // Raw "1.5" gives the number 1.5 and shows "1.5 ms".
        shown = raw + u" ms";
      } else {
        failConversion(*this, u"not a duration in milliseconds - the raw value is kept");
      }
      break;
    case FieldType::Enum:
      // An unlisted value gets a note but stays Extracted, so convertExtractedField adds no
      // warning for it. A pair that maps to empty text counts as unlisted too.
      if (meaning.empty()) {
        note = u"not one of the listed values";
      } else {
        shown = meaning;
      }
      break;
    case FieldType::Text:
      break;
  }
}

FieldValue newExtractedField(const FieldDefinition& definition, bool common) {
  FieldValue value;
  value.id = definition.id;
  value.type = definition.type;
  value.role = definition.role;
  value.common = common;
  return value;
}

void fieldMessageNotCaptured(FormatDiagnostics& diagnostics, FieldValue& value,
                             const FieldDefinition& definition) {
  if (definition.optional) {
    value.state = FieldState::Missing;
    return;
  }
  value.state = FieldState::NotCaptured;
  addFormatDiagnostic(diagnostics, DiagnosticSeverity::Warning, definition.path,
                      format(u"Field \"{}\" was not captured", definition.id));
}

void convertExtractedField(FieldValue& value, const FieldDefinition& definition, const TextPairs& severityMap,
                           FormatDiagnostics& diagnostics) {
  value.convert(definition);
  if (value.state == FieldState::ConversionFailed) {
    addFormatDiagnostic(diagnostics, DiagnosticSeverity::Warning, definition.path + u".type",
                        format(u"Field \"{}\": {}", definition.id, value.note));
  }
  // Severity mapping runs even after a failed conversion, so a value can be ConversionFailed and
  // still carry a number.
  if (value.role != SemanticRole::Severity) return;
  std::u16string_view word = value.raw;
  for (const auto& [from, to] : severityMap) {
    if (from == value.raw) word = to;
  }
  if (auto severity = severityFromWord(word)) {
    // Replaces a number that convert stored: an Integer field with raw "3" keeps 3 only when its
    // word gives no severity.
    value.number = *severity;
    value.hasNumber = true;
  }
}

FieldValue fieldValueFromCaptures(const FieldDefinition& definition, bool common,
                                  const std::vector<MatchCapture>& captures, std::u16string_view text,
                                  const MatchCapture* wholeMatch, const TextPairs& severityMap,
                                  FormatDiagnostics& diagnostics) {
  FieldValue value = newExtractedField(definition, common);
  const MatchCapture* capture = nullptr;
  if (definition.groupNumber == 0) {
    capture = wholeMatch;
  } else if (definition.groupNumber > 0) {
    // Group 3 is captures[2]; a number past the list leaves capture null, which ends as not
    // captured.
    auto index = static_cast<std::size_t>(definition.groupNumber - 1);
    if (index < captures.size()) capture = &captures[index];
  } else {
    // A negative group number means lookup by name, and the first capture with that name is used.
    auto found = std::find_if(captures.begin(), captures.end(),
                              [&](const MatchCapture& c) { return c.name == definition.groupName; });
    if (found != captures.end()) capture = &*found;
  }
  // Keeps substr in range: a begin past the text would throw, and an end before begin would wrap
  // to a huge length. An empty capture passes, so a Text field is Extracted with empty raw, while
  // an Integer field fails conversion.
  if (!capture || !capture->present || capture->end > text.size() || capture->begin > capture->end) {
    fieldMessageNotCaptured(diagnostics, value, definition);
    return value;
  }
  value.raw.assign(text.substr(capture->begin, capture->end - capture->begin));
  value.begin = capture->begin;
  value.end = capture->end;
  value.hasRange = true;
  convertExtractedField(value, definition, severityMap, diagnostics);
  return value;
}

std::u16string_view columnText(std::u16string_view line, const SplitBuffer& split, std::size_t column) {
  return split.columnText(line, column);
}

FieldValue extractColumnField(const ColumnRecord& record, const FieldDefinition& definition, bool common) {
  static const TextPairs kNoSeverities;
  // Takes the warnings when the record has no list for them; they are dropped on return, and only
  // the value's state and note tell of the problem.
  FormatDiagnostics scratch;
  FormatDiagnostics& diagnostics = record.diagnostics ? *record.diagnostics : scratch;
  const TextPairs& severities = record.severityMap ? *record.severityMap : kNoSeverities;
  FieldValue value = newExtractedField(definition, common);

  std::optional<std::size_t> column;
  // Handled before record.split is read, so a whole-line field works without a split; the other
  // group numbers need a non-null one.
  if (definition.groupNumber == 0) {
    value.raw.assign(record.line);
    value.begin = record.lineOffset;
    value.end = record.lineOffset + static_cast<std::uint32_t>(record.line.size());
    value.hasRange = true;
    convertExtractedField(value, definition, severities, diagnostics);
    return value;
  }
  const auto& columns = record.split->columns;
  if (definition.groupNumber > 0) {
    auto index = static_cast<std::size_t>(definition.groupNumber - 1);
    if (index < columns.size()) column = index;
  } else if (record.headerNames) {
    const auto& names = *record.headerNames;
    // Bounded by both lists, because a row may have fewer columns than the header: with 5 names
    // and 3 columns, a field named by the fourth is not captured. Of equal names the first wins.
    for (std::size_t i = 0; i < names.size() && i < columns.size(); ++i) {
      if (names[i] == definition.groupName) {
        column = i;
        break;
      }
    }
  }
  if (!column) {
    fieldMessageNotCaptured(diagnostics, value, definition);
    return value;
  }
  const SplitColumn& split = columns[*column];
  value.raw.assign(columnText(record.line, *record.split, *column));
  // The range marks the column's place in the record text, so lineOffset 10 and innerBegin 4 give
  // 14. Its length can differ from raw's when the splitter unescaped the text.
  value.begin = record.lineOffset + split.innerBegin;
  value.end = record.lineOffset + split.innerEnd;
  value.hasRange = true;
  convertExtractedField(value, definition, severities, diagnostics);
  return value;
}

bool isHeaderCandidate(std::u16string_view line, const DelimiterSpec& separators, std::size_t columnCount) {
  if (separators.header != HeaderMode::Auto || line.empty()) return false;
  SplitBuffer& split = threadSplitBuffer();
  splitDelimited(line, separators, split);
  // A line with broken quoting or a different column count is no header, whatever its words are.
  if (split.unterminatedQuote || split.strayText || split.columns.size() != columnCount) return false;
  for (std::size_t i = 0; i < split.columns.size(); ++i) {
    std::u16string_view text = columnText(line, split, i);
    // Stricter than takeHeaderNames, where an empty column does not rule out a header under Auto:
    // split at commas, "id,,name" is refused here for its empty column.
    if (text.empty() || looksLikeValue(text)) return false;
  }
  return true;
}

bool takeHeaderNames(std::u16string_view line, const DelimiterSpec& separators,
                     std::vector<std::u16string>& names) {
  if (line.empty() || separators.header == HeaderMode::None) return false;
  SplitBuffer& split = threadSplitBuffer();
  splitDelimited(line, separators, split);
  if (separators.header == HeaderMode::Auto) {
    for (std::size_t i = 0; i < split.columns.size(); ++i) {
      std::u16string_view text = columnText(line, split, i);
      if (!text.empty() && looksLikeValue(text)) return false;
    }
  }
  // Cleared only once the line is accepted, so a refusal leaves the caller's names untouched. The
  // names are copies and outlive both the line and the split buffer.
  names.clear();
  for (std::size_t i = 0; i < split.columns.size(); ++i) names.emplace_back(columnText(line, split, i));
  return true;
}

// The chosen record type's own value with the same id stays, and the remaining values keep their
// order. Iterators and references into the list may be invalid afterwards.
std::size_t removeOverriddenCommonFields(std::vector<FieldValue>& values, std::u16string_view id) {
  auto removed = std::remove_if(values.begin(), values.end(),
                                [&](const FieldValue& value) { return value.common && value.id == id; });
  // Counted before the erase, which invalidates `removed`.
  auto count = static_cast<std::size_t>(values.end() - removed);
  values.erase(removed, values.end());
  return count;
}

// Depends on the wording, case included: rewording a warning so that it gains or loses "limits"
// changes the result.
bool isLimitWarning(const FormatDiagnostic& diagnostic) {
  return diagnostic.severity == DiagnosticSeverity::Warning &&
         diagnostic.message.find(u"limits") != std::u16string::npos;
}

}  // namespace qv
