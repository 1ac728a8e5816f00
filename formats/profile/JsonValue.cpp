/*
 * Converts between the parser's JsonNode tree, where numbers are still spelled text, and the
 * JsonValue tree, where they are converted. Both directions recurse over the children and copy
 * keys and texts. Reading settles once whether a number is a whole 64-bit one, and writing uses
 * that same flag to choose between the integer and the double. The builders set the kind along
 * with the payload, because lookup and writing go by the kind.
 */
#include "formats/profile/JsonValue.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// "12" gives number 12.0 and integer 12. "1e3" gives number 1000 but is no integer, though its
// value is whole. "9223372036854775808" is out of range for from_chars, which leaves integer at 0,
// so just the rounded double remains.
void readNumber(const std::u16string& spelling, JsonValue& value) {
  const std::string narrow = utf16ToUtf8(spelling);
  value.number = std::strtod(narrow.c_str(), nullptr);
  if (narrow.find_first_of(".eE") != std::string::npos) return;
  // A whole number beyond 64 bits is no whole number here: it must not wrap into a small one.
  const char* end = narrow.data() + narrow.size();
  auto [stop, error] = std::from_chars(narrow.data(), end, value.integer);
  // from_chars also succeeds on a mere leading run of digits, so the stop position must have
  // reached the end of the spelling too.
  value.isInteger = error == std::errc() && stop == end;
}

}  // namespace

JsonValue JsonValue::ofText(std::u16string text) {
  JsonValue value;
  value.kind = JsonValueKind::String;
  value.text = std::move(text);
  return value;
}

JsonValue JsonValue::ofBool(bool flag) {
  JsonValue value;
  value.kind = JsonValueKind::Bool;
  value.boolValue = flag;
  return value;
}

JsonValue JsonValue::ofInteger(std::int64_t whole) {
  JsonValue value;
  value.kind = JsonValueKind::Number;
  // Beyond 2^53 the double may round: 9007199254740993 becomes 9007199254740992. The integer stays
  // exact and is what writing uses.
  value.number = static_cast<double>(whole);
  value.isInteger = true;
  value.integer = whole;
  return value;
}

JsonValue JsonValue::ofArray() {
  JsonValue value;
  value.kind = JsonValueKind::Array;
  return value;
}

// The returned reference points into the members vector, so a later setMember on the same object
// may reallocate and leave it dangling. A repeated key is appended, not replaced, and find keeps
// giving the first.
JsonValue& JsonValue::setMember(std::u16string key, JsonValue value) {
  kind = JsonValueKind::Object;
  members.push_back(JsonMember{std::move(key), std::move(value)});
  return members.back().value;
}

const JsonValue* JsonValue::find(std::u16string_view name) const {
  if (kind != JsonValueKind::Object) return nullptr;
  for (const auto& [key, value] : members) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Recursion is bounded by the depth limit the profile's parser was given.
JsonValue jsonValueFromNode(const JsonNode& node) {
  JsonValue value;
  switch (node.kind) {
    case JsonKind::Object:
      value.kind = JsonValueKind::Object;
      value.members.reserve(node.children.size());
      for (const auto& child : node.children) value.members.push_back({child.key, jsonValueFromNode(child)});
      break;
    case JsonKind::Array:
      value.kind = JsonValueKind::Array;
      value.elements.reserve(node.children.size());
      for (const auto& child : node.children) value.elements.push_back(jsonValueFromNode(child));
      break;
    case JsonKind::String:
      value.kind = JsonValueKind::String;
      value.text = node.text;
      break;
    case JsonKind::Number:
      value.kind = JsonValueKind::Number;
      readNumber(node.text, value);
      break;
    case JsonKind::Boolean:
      value.kind = JsonValueKind::Bool;
      value.boolValue = node.text == u"true";
      break;
    case JsonKind::Null:
      break;
  }
  return value;
}

JsonNode jsonNodeFromValue(const JsonValue& value) {
  JsonNode node;
  switch (value.kind) {
    case JsonValueKind::Null:
      node.kind = JsonKind::Null;
      node.text = u"null";
      break;
    case JsonValueKind::Bool:
      node.kind = JsonKind::Boolean;
      node.text = value.boolValue ? u"true" : u"false";
      break;
    case JsonValueKind::Number:
      node.kind = JsonKind::Number;
      node.text = value.isInteger ? format(u"{}", value.integer) : format(u"{}", value.number);
      break;
    case JsonValueKind::String:
      node.kind = JsonKind::String;
      node.text = value.text;
      break;
    case JsonValueKind::Array:
      node.kind = JsonKind::Array;
      for (const auto& element : value.elements) node.children.push_back(jsonNodeFromValue(element));
      break;
    case JsonValueKind::Object:
      node.kind = JsonKind::Object;
      for (const auto& [key, member] : value.members) {
        // The recursive call sees the value alone, so the key is attached to its result here.
        JsonNode child = jsonNodeFromValue(member);
        child.key = key;
        child.hasKey = true;
        node.children.push_back(std::move(child));
      }
      break;
  }
  return node;
}

}  // namespace qv
