#pragma once
// A plain JSON value tree for format profiles: numbers converted once, members in document order.
// The profile reader converts a parsed JsonNode into it; the profile writer builds one and converts it
// back to a JsonNode for writing.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/JsonNode.h"

namespace qv {

enum class JsonValueKind : std::uint8_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

struct JsonMember;

struct JsonValue {
  JsonValueKind kind = JsonValueKind::Null;
  bool boolValue = false;
  double number = 0;
  bool isInteger = false;  // written without ".", "e" or "E", and within 64 bits
  std::int64_t integer = 0;
  std::u16string text;
  std::vector<JsonValue> elements;
  std::vector<JsonMember> members;  // a named struct: clang refuses a pair of a type still incomplete

  static JsonValue ofText(std::u16string text);
  static JsonValue ofBool(bool value);
  static JsonValue ofInteger(std::int64_t value);
  static JsonValue ofArray();

  // Turns a null value into an object and appends the member; the new member's value.
  JsonValue& setMember(std::u16string key, JsonValue value);
  // The first member named exactly `name`; null when there is none or this is no object.
  const JsonValue* find(std::u16string_view name) const;
};

struct JsonMember {
  std::u16string key;
  JsonValue value;
};

// Objects, arrays, strings, numbers and booleans keep their kind; null and anything else become null.
JsonValue jsonValueFromNode(const JsonNode& node);
JsonNode jsonNodeFromValue(const JsonValue& value);

}  // namespace qv
