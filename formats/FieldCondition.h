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

struct FieldCondition {
  std::u16string field;
  FieldConditionOp op = FieldConditionOp::Exists;
  std::u16string value;  // empty for the existence tests
};

// Nothing when the text is not a condition; never fails otherwise.
std::optional<FieldCondition> parseFieldCondition(std::u16string_view text);

// The text operators (equals .. ends with) on exact code units; any other operator gives false.
bool compareConditionText(FieldConditionOp op, std::u16string_view value, std::u16string_view operand);

// A decimal number that takes up the whole trimmed text (1 to 64 ASCII units), finite or not.
std::optional<double> parseConditionNumber(std::u16string_view text);

}  // namespace qv
