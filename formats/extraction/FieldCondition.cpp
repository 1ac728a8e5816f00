/*
 * Turns condition text such as "status >= 500" into a field, an operator and a value, then judges
 * parsed records against it. parseFieldCondition looks for an existence ending first and otherwise
 * splits at the earliest operator. Two evaluators share the text and number helpers:
 * FieldCondition::test looks the field up in a record, while fieldConditionHolds takes a subject
 * prepared by the caller. Ordering tests need a number on both sides and fail without one.
 */
#include "formats/extraction/FieldCondition.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <string>

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

constexpr std::size_t kMaxConditionNumberUnits = 64;
// A value buffer grown past this by one long value is released after the test.
constexpr std::size_t kKeptLowerUnits = 4'096;

// Changes units in place, so the copy keeps the length and a position found in it is valid in the
// original text; parseFieldCondition relies on this to cut the field name with its case intact.
std::u16string lowerUnits(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = static_cast<char16_t>(u_tolower(c));
  return lower;
}

struct Operator {
  std::u16string_view text;
  FieldConditionOp op;
  bool word;  // sought in the lower-case copy
};

// The first match wins, so " not exists" has to stand before " exists": otherwise "id not exists"
// would become an existence test of a field called "id not". The leading blank keeps the tail of a
// longer word, as in "preexists", from counting.
constexpr Operator kExistenceSuffixes[] = {
    {u" is not null", FieldConditionOp::IsNotNull, true},
    {u" is null", FieldConditionOp::IsNull, true},
    {u" does not exist", FieldConditionOp::NotExists, true},
    {u" not exists", FieldConditionOp::NotExists, true},
    {u" missing", FieldConditionOp::NotExists, true},
    {u" exists", FieldConditionOp::Exists, true},
};

// Order does not decide here, since the parser compares positions and lengths. The word operators
// carry a blank on both sides, so after trimming "id contains" with no operand does not match,
// whereas "id =" does and gets an empty value.
constexpr Operator kOperators[] = {
    {u">=", FieldConditionOp::GreaterOrEqual, false},
    {u"<=", FieldConditionOp::LessOrEqual, false},
    {u"!=", FieldConditionOp::NotEquals, false},
    {u"==", FieldConditionOp::Equals, false},
    {u"=", FieldConditionOp::Equals, false},
    {u">", FieldConditionOp::Greater, false},
    {u"<", FieldConditionOp::Less, false},
    {u" contains ", FieldConditionOp::Contains, true},
    {u" startswith ", FieldConditionOp::StartsWith, true},
    {u" endswith ", FieldConditionOp::EndsWith, true},
};

// Removes one matching pair and reads no escapes. A lone quote stays, because the size check keeps
// it from serving as both front and back.
std::u16string_view unquoted(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::optional<FieldCondition> parseFieldCondition(std::u16string_view text) {
  std::u16string_view trimmed = trimUnicodeSpace(text);
  std::u16string lower = lowerUnits(trimmed);
  std::u16string_view lowerView = lower;

  for (const auto& suffix : kExistenceSuffixes) {
    if (suffix.text.size() >= trimmed.size() || !lowerView.ends_with(suffix.text)) continue;
    std::u16string_view field = trimUnicodeSpace(trimmed.substr(0, trimmed.size() - suffix.text.size()));
    if (field.empty()) return std::nullopt;
    return FieldCondition{std::u16string(field), suffix.op, {}};
  }

  const Operator* best = nullptr;
  std::size_t bestAt = std::u16string_view::npos;
  for (const auto& candidate : kOperators) {
    std::size_t at = (candidate.word ? lowerView : trimmed).find(candidate.text);
    if (at == std::u16string_view::npos) continue;
    // The leftmost operator splits the text, and at the same place the longer one wins. In "a >=
    // 5" both ">=" and ">" are found at 2 and "=" at 3, so ">=" is taken; in "a contains x=1" the
    // word at 1 beats the "=" at 12, leaving "x=1" as the value. best is set whenever the
    // positions are equal, as bestAt starts at npos.
    if (at < bestAt || (at == bestAt && candidate.text.size() > best->text.size())) {
      best = &candidate;
      bestAt = at;
    }
  }
  if (!best) return std::nullopt;
  std::u16string_view field = trimUnicodeSpace(trimmed.substr(0, bestAt));
  if (field.empty()) return std::nullopt;
  // Blanks are trimmed before the quotes come off, so quoting preserves blanks at the ends of a
  // value.
  std::u16string_view value = unquoted(trimUnicodeSpace(trimmed.substr(bestAt + best->text.size())));
  return FieldCondition{std::u16string(field), best->op, std::u16string(value)};
}

// Every text contains, starts with and ends with an empty operand, so those three operators then
// hold for any value.
bool compareConditionText(FieldConditionOp op, std::u16string_view value, std::u16string_view operand) {
  switch (op) {
    case FieldConditionOp::Equals:
      return value == operand;
    case FieldConditionOp::NotEquals:
      return value != operand;
    case FieldConditionOp::Contains:
      return value.find(operand) != std::u16string_view::npos;
    case FieldConditionOp::StartsWith:
      return value.starts_with(operand);
    case FieldConditionOp::EndsWith:
      return value.ends_with(operand);
    default:
      return false;
  }
}

void lowerInto(std::u16string_view text, std::u16string& buffer) {
  buffer.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = toLowerUnit(text[i]);
}

bool conditionTextMatches(const FieldCondition& condition, std::u16string_view value, bool caseSensitive) {
  if (caseSensitive) return compareConditionText(condition.op, value, condition.value);
  if (condition.op == FieldConditionOp::Equals || condition.op == FieldConditionOp::NotEquals) {
    // Lowering keeps the length: equality compares the units as they are lowered, without copies.
    const bool same = value.size() == condition.value.size() &&
                      std::equal(value.begin(), value.end(), condition.value.begin(),
                                 [](char16_t a, char16_t b) { return toLowerUnit(a) == toLowerUnit(b); });
    return same == (condition.op == FieldConditionOp::Equals);
  }
  thread_local std::u16string lowerValue;
  thread_local std::u16string lowerOperand;
  lowerInto(value, lowerValue);
  lowerInto(condition.value, lowerOperand);
  bool matches = compareConditionText(condition.op, lowerValue, lowerOperand);
  // Swapping with an empty string gives the memory back, which clear() would not promise; the
  // result is already computed by then.
  if (lowerValue.capacity() > kKeptLowerUnits) std::u16string().swap(lowerValue);
  return matches;
}

bool fieldConditionHolds(const FieldCondition& condition, const ConditionSubject& subject,
                         bool caseSensitive) {
  using Op = FieldConditionOp;
  switch (condition.op) {
    case Op::Exists:
      return subject.present;
    case Op::NotExists:
      return !subject.present;
    case Op::IsNull:
      return subject.present && subject.isNull;
    case Op::IsNotNull:
      return subject.present && !subject.isNull;
    case Op::NotEquals:
      // Different from the raw value and from its meaning.
      if (!subject.present) return true;
      // conditionTextMatches already answers "differs" for this operator, so both calls must hold:
      // with value "4" and meaning "Failed", "!= failed" is false when case is ignored.
      return conditionTextMatches(condition, subject.value, caseSensitive) &&
             (subject.meaning.empty() || conditionTextMatches(condition, subject.meaning, caseSensitive));
    case Op::Equals:
      if (!subject.present) return false;
      if (conditionTextMatches(condition, subject.value, caseSensitive)) return true;
      return !subject.meaning.empty() && conditionTextMatches(condition, subject.meaning, caseSensitive);
    case Op::Contains:
    case Op::StartsWith:
    case Op::EndsWith:
      return subject.present && conditionTextMatches(condition, subject.value, caseSensitive);
    case Op::Greater:
    case Op::GreaterOrEqual:
    case Op::Less:
    case Op::LessOrEqual: {
      if (!subject.present) return false;
      std::optional<double> left = subject.number ? subject.number : parseConditionNumber(subject.value);
      std::optional<double> right = parseConditionNumber(condition.value);
      if (!left || !right) return false;
      if (condition.op == Op::Greater) return *left > *right;
      if (condition.op == Op::GreaterOrEqual) return *left >= *right;
      if (condition.op == Op::Less) return *left < *right;
      return *left <= *right;
    }
  }
  return false;
}

namespace {

// A field's number as the comparisons read it: the format's own number, else its text; a severity field
// also reads level words, so that "severity <= error" takes in critical.
std::optional<double> fieldNumber(const RecordField& field) {
  std::optional<double> number =
      field.hasNumber ? std::optional<double>(field.number) : parseConditionNumber(field.value);
  if (!number && field.role == SemanticRole::Severity) number = severityFromWord(field.value);
  return number;
}

// The text operators on the value and, when the field has one, on its second rendering: "!=" must
// differ from both, the others may hold on either.
bool textTestHolds(const FieldCondition& condition, const RecordField& field) {
  bool onValue = conditionTextMatches(condition, field.value, condition.matchCase);
  // An empty note means there is no second rendering; testing it would let "=" with an empty
  // operand hold on a field whose value is not empty.
  if (field.note.empty()) return onValue;
  if (condition.op == FieldConditionOp::NotEquals) {
    return onValue && conditionTextMatches(condition, field.note, condition.matchCase);
  }
  return onValue || conditionTextMatches(condition, field.note, condition.matchCase);
}

}  // namespace

bool compareConditionNumbers(FieldConditionOp op, double left, double right) {
  switch (op) {
    case FieldConditionOp::Greater:
      return left > right;
    case FieldConditionOp::GreaterOrEqual:
      return left >= right;
    case FieldConditionOp::Less:
      return left < right;
    case FieldConditionOp::LessOrEqual:
      return left <= right;
    default:
      return false;
  }
}

bool FieldCondition::test(const ParsedRecord& record, const RecordField** matched,
                          std::optional<double> valueNumber) const {
  using Op = FieldConditionOp;
  if (matched) *matched = nullptr;
  const RecordField* found = record.fieldByName(field);
  // Decided by the lookup alone; *matched stays null even when this holds, which matchedField
  // depends on.
  if (op == Op::NotExists) return found == nullptr;
  // A missing field fails "!=" here, whereas fieldConditionHolds lets it pass.
  if (!found) return false;
  bool holds = false;
  switch (op) {
    case Op::Exists:
      holds = true;
      break;
    case Op::IsNull:
    case Op::IsNotNull:
      // Compares two truths: a null field makes the left side true, which agrees with the right
      // side for IsNull and disagrees for IsNotNull.
      holds = (found->type == ValueType::Null) == (op == Op::IsNull);
      break;
    case Op::Equals:
    case Op::NotEquals:
    case Op::Contains:
    case Op::StartsWith:
    case Op::EndsWith:
      holds = textTestHolds(*this, *found);
      break;
    case Op::Greater:
    case Op::GreaterOrEqual:
    case Op::Less:
    case Op::LessOrEqual: {
      std::optional<double> left = fieldNumber(*found);
      std::optional<double> right = valueNumber ? valueNumber : parseConditionNumber(value);
      // Level words count as numbers just for a field with the severity role; on another field,
      // "<= error" has no right-hand number and fails.
      if (!right && found->role == SemanticRole::Severity) right = severityFromWord(value);
      holds = left && right && compareConditionNumbers(op, *left, *right);
      break;
    }
    case Op::NotExists:
      break;
  }
  if (holds && matched) *matched = found;
  return holds;
}

const RecordField* FieldCondition::matchedField(const ParsedRecord& record) const {
  static const RecordField kNoField;
  const RecordField* matched = nullptr;
  if (!test(record, &matched)) return nullptr;
  // Null already means failure, so a success without a field needs an address of its own; the
  // static object outlives each call.
  return matched ? matched : &kNoField;
}

std::optional<double> parseConditionNumber(std::u16string_view text) {
  text = trimUnicodeSpace(text);
  if (text.empty() || text.size() > kMaxConditionNumberUnits) return std::nullopt;
  char narrow[kMaxConditionNumberUnits];
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Decimal forms only: the library would also read "inf", "infinity" and "nan" as numbers.
    const char16_t c = text[i];
    // A plus passes for exponents such as "1e+3"; from_chars accepts none in front, so "+5" still
    // gives no number.
    if (!isAsciiDigit(c) && c != u'-' && c != u'+' && c != u'.' && c != u'e' && c != u'E')
      return std::nullopt;
    narrow[i] = static_cast<char>(c);
  }
  double value = 0;
  auto [end, error] = std::from_chars(narrow, narrow + text.size(), value, std::chars_format::general);
  // The whole text must be consumed: "1-2" stops after the 1 and "5e" after the 5, so neither is a
  // number. A value beyond the range of double, such as "1e999", comes back as an error.
  if (error != std::errc() || end != narrow + text.size()) return std::nullopt;
  return value;
}

}  // namespace qv
