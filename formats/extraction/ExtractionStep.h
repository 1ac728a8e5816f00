#pragma once
// The steps that give one field of a custom profile its value and state for one record: reading a
// capture or a column, converting the text by the field's type, mapping severities, and the warnings
// a missing or unconvertible value leaves.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/SemanticRole.h"
#include "formats/families/DelimiterSpec.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/FormatDiagnostic.h"

namespace qv {

struct SplitBuffer;

// The names the record view shows, in this order.
enum class FieldState : std::uint8_t {
  Extracted = 0,
  Missing = 1,           // optional and not captured
  NotCaptured = 2,       // required; a warning
  ConditionFalse = 3,    // its `when` is false: left out of the record
  ConversionFailed = 4,  // the raw text stays the value; a warning
};

// One field value of a match.
struct FieldValue {
  std::u16string id;
  std::u16string raw;
  std::u16string shown;    // the value as shown after conversion
  std::u16string meaning;  // the value mapping's meaning of `raw`
  FieldType type = FieldType::Text;
  SemanticRole role = SemanticRole::None;
  FieldState state = FieldState::Extracted;
  std::uint32_t begin = 0;  // the raw text's place in the record text
  std::uint32_t end = 0;
  bool hasRange = false;
  bool common = false;  // a common field, not one of the chosen record type's own
  double number = 0;
  bool hasNumber = false;
  std::u16string note;  // why the value is not as expected

  // Converts `raw` by the definition's type; a failure sets state 4 and the note.
  void convert(const FieldDefinition& definition);
};

// One group of the envelope pattern or one column of a delimited record.
struct MatchCapture {
  std::u16string name;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool present = false;
};

// A value with the definition's id, type and role, nothing captured yet, state 0.
FieldValue newExtractedField(const FieldDefinition& definition, bool common);

// Sets state 1 (optional) or 2 (required, with the warning "Field "{}" was not captured" at its path).
void fieldMessageNotCaptured(FormatDiagnostics& diagnostics, FieldValue& value,
                             const FieldDefinition& definition);

// Converts the value's raw text (a failure adds the warning "Field "{}": " and the note at the path plus
// ".type"), then, for the severity role, maps the raw text through `severityMap` (exact, a later pair
// wins) and takes the level word's severity as the number.
void convertExtractedField(FieldValue& value, const FieldDefinition& definition, const TextPairs& severityMap,
                           FormatDiagnostics& diagnostics);

// The value read from the captures of a match: the capture the definition names (by number when it is 0
// or more, else by name; group 0 is the whole match), converted; or not captured.
FieldValue fieldValueFromCaptures(const FieldDefinition& definition, bool common,
                                  const std::vector<MatchCapture>& captures, std::u16string_view text,
                                  const MatchCapture* wholeMatch, const TextPairs& severityMap,
                                  FormatDiagnostics& diagnostics);

// What the column step reads of one delimited record.
struct ColumnRecord {
  std::u16string_view line;  // the record's first line, split into `split`
  const SplitBuffer* split = nullptr;
  const std::vector<std::u16string>* headerNames = nullptr;  // null or empty: the file has none
  std::uint32_t lineOffset = 0;                              // where the line starts in the record text
  const TextPairs* severityMap = nullptr;
  FormatDiagnostics* diagnostics = nullptr;
};

// Column n (from 1) for a group number, the column whose header name equals the group name exactly, the
// whole line for group 0.
FieldValue extractColumnField(const ColumnRecord& record, const FieldDefinition& definition, bool common);

// The column's unquoted, unescaped text when the splitter made one, else its slice of the line.
std::u16string_view columnText(std::u16string_view line, const SplitBuffer& split, std::size_t column);

// Whether the first line of a file looks like a header of `columnCount` columns; false when `separators`
// already decides the header.
bool isHeaderCandidate(std::u16string_view line, const DelimiterSpec& separators, std::size_t columnCount);

// The column names of a file's first line as `separators.header` asks: none for HeaderMode::None, every
// column for FirstLine, and for Auto only when no non-empty column looks like a value. Returns whether the
// header was read (also with no names); an empty line is skipped (false).
bool takeHeaderNames(std::u16string_view line, const DelimiterSpec& separators,
                     std::vector<std::u16string>& names);

// Removes every common value with this id; returns how many.
std::size_t removeOverriddenCommonFields(std::vector<FieldValue>& values, std::u16string_view id);

// A warning that mentions "limits": the record counts as parsed partially.
bool isLimitWarning(const FormatDiagnostic& diagnostic);

// An optional sign and digits; with `decimals` also one "." and an exponent after a digit. The whole text
// must be the number.
std::optional<double> readNumberText(std::u16string_view text, bool decimals);

}  // namespace qv
