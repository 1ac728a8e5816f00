#pragma once
// The one-field test of profiles, structured search and alerts: a field, an operator and a value
// ("level = ERROR", "status >= 500", "user.id exists").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

enum class FieldConditionOp : std::uint8_t {
  Exists = 0,
  Equals = 1,
  NotEquals = 2,
  Contains = 3,
  StartsWith = 4,
  EndsWith = 5,
  Greater = 6,
  GreaterOrEqual = 7,
  Less = 8,
  LessOrEqual = 9,
  NotExists = 10,
  IsNull = 11,
  IsNotNull = 12,
};

struct ParsedRecord;
struct RecordField;

struct FieldCondition {
  std::u16string field;
  FieldConditionOp op = FieldConditionOp::Exists;
  std::u16string value;    // empty for the existence tests
  bool matchCase = false;  // of the text operators; the parser leaves it off

  // The search test of one parsed record. The field is found by name or alternative name ignoring case,
  // else by a role key ("severity"); a missing field satisfies only "missing". `matched` (set to null
  // first) receives the field that satisfied the condition. `valueNumber` is the condition's value read
  // as a number beforehand (compiled predicates read it once per search); without it the value is read
  // here.
  bool test(const ParsedRecord& record, const RecordField** matched = nullptr,
            std::optional<double> valueNumber = std::nullopt) const;
  // The field that satisfied the test, a shared empty field (all spans 0) when it held without one, or
  // null when it failed.
  const RecordField* matchedField(const ParsedRecord& record) const;
};

// Nothing when the text is not a condition; never fails otherwise.
std::optional<FieldCondition> parseFieldCondition(std::u16string_view text);

// The text operators (equals .. ends with) on exact code units; any other operator gives false.
bool compareConditionText(FieldConditionOp op, std::u16string_view value, std::u16string_view operand);

// The comparisons (greater .. less or equal) of `left` with `right`; any other operator gives false.
bool compareConditionNumbers(FieldConditionOp op, double left, double right);

// The condition's text operator applied to `value`. Without `caseSensitive` both texts are lowered unit
// by unit first (into per-thread buffers, so that nothing is allocated per test).
bool conditionTextMatches(const FieldCondition& condition, std::u16string_view value, bool caseSensitive);

// Replaces `buffer` with `text` lowered unit by unit.
void lowerInto(std::u16string_view text, std::u16string& buffer);

// One field's side of a condition test. `present` false: the record has no such field.
struct ConditionSubject {
  bool present = false;
  std::u16string_view value;
  bool isNull = false;           // a JSON null, not the text "null"
  std::optional<double> number;  // when the field already carries one
  std::u16string_view meaning;   // the value mapping's meaning, tried again by equality
};

// Whether the condition holds for one field: existence and null tests by presence; the text operators
// through `conditionTextMatches`, equality also on the meaning; the comparisons when both sides read as
// numbers. A missing field satisfies only "does not exist" and "!=".
bool fieldConditionHolds(const FieldCondition& condition, const ConditionSubject& subject,
                         bool caseSensitive);

// A decimal number that takes up the whole trimmed text (1 to 64 ASCII units), finite or not.
std::optional<double> parseConditionNumber(std::u16string_view text);

// `condition.matchedField(record)`, for the record-type choice of the format engine.
inline const RecordField* conditionMatchedField(const FieldCondition& condition, const ParsedRecord& record) {
  return condition.matchedField(record);
}

}  // namespace qv
