#pragma once
// One named field of a command's result, and a record of them.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct CliValue {
  enum class Kind : std::uint8_t { Text = 0, Integer = 1, Boolean = 2, Absent = 3 };

  CliValue() : kind(Kind::Absent) {}                                                            // Absent
  CliValue(std::u16string value) : kind(Kind::Text), text(std::move(value)) {}                  // NOLINT
  CliValue(std::uint64_t value);                                                                // NOLINT
  CliValue(bool value) : kind(Kind::Boolean), text(value ? u"true" : u"false"), flag(value) {}  // NOLINT

  Kind kind;
  std::u16string text;
  std::uint64_t number = 0;
  bool flag = false;
};

struct CliField {
  const char* key;  // the member name, ASCII
  CliValue value;
};

using CliRecord = std::vector<CliField>;

}  // namespace qv
