#pragma once
// The reader of JSON Lines journals: one flat object of scalar members per line, in UTF-8.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

struct FlatJsonValue {
  enum class Kind : std::uint8_t { Null = 0, Text = 1, Integer = 2, Flag = 3 };
  Kind kind = Kind::Null;
  std::string text;  // UTF-8, for Text
  std::int64_t integer = 0;
  bool flag = false;
};

// Ordered by the keys' UTF-8 bytes.
using FlatJsonObject = std::map<std::string, FlatJsonValue, std::less<>>;

// Fails with InvalidData and one of the contexts "json: expected object", "json: malformed member",
// "json: duplicate key", "json: expected , or }", "json: trailing data".
Result<FlatJsonObject> parseFlatJsonObject(std::string_view utf8, bool refuseDuplicateKeys);
// The journals' form: a repeated key replaces the earlier value.
Result<FlatJsonObject> parseFlatJsonLine(std::string_view utf8);

std::optional<std::string> jsonLineText(const FlatJsonObject& members, std::string_view key);
// The same as UTF-16, read leniently (utf8ToWideLenient).
std::optional<std::u16string> jsonLineWideText(const FlatJsonObject& members, std::string_view key);
std::optional<std::int64_t> jsonLineInteger(const FlatJsonObject& members, std::string_view key);
std::optional<std::int64_t> jsonLineNonNegative(const FlatJsonObject& members, std::string_view key);

// Never fails: every byte that does not start a valid sequence becomes U+FFFD and the reading goes on
// with the byte after it.
std::u16string utf8ToWideLenient(std::string_view utf8);

}  // namespace qv
