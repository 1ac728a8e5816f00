#pragma once
// The condition texts that the Find and Alert actions on a field row start from: "name = value" and
// "name exists", written so that they read back as exactly that test.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The value is put between double quotes unless it is a plain word (the condition language strips one
// pair of quotes and has no other escape, so quoting keeps any value whole: quotes, operators,
// backslashes, blanks at its ends). Nothing when the name cannot stand in a condition as written (empty,
// blanks at its ends, or holding an operator): field names cannot be quoted.
std::optional<std::u16string> fieldEqualsCondition(std::u16string_view name, std::u16string_view value);
std::optional<std::u16string> fieldExistsCondition(std::u16string_view name);

}  // namespace qv
