/*
 * Appends JSON to one growing text and places the commas with two flags. Each value first calls
 * separate(), which settles the comma, and then writes itself; the member functions chain a key
 * and a value. One flag serves every depth: opening a container clears it, and closing one sets
 * it, because the level outside then holds at least that container.
 */
#include "mcp/json/JsonOut.h"

#include <charconv>
#include <cmath>

#include "core/json/JsonEscape.h"

namespace qv::mcp {

namespace {

// Integers in full (the most negative one with its whole magnitude); a double without a format as the
// shortest text that reads back exactly, in plain or exponent form, whichever is shorter (plain on a tie).
template <typename Number>
void appendNumber(std::string& out, Number value) {
  // Large enough for every type used here: a 64-bit integer needs at most 20 characters and a
  // shortest double 24, so the error code of to_chars is not looked at.
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

// For {"a":1,"b":2} the first key finds no comma due, its value only clears `afterKey`, and the
// second key then writes the comma itself.
JsonOut& JsonOut::separate() {
  if (afterKey) {
    afterKey = false;
  } else if (needComma) {
    text.push_back(',');
  }
  needComma = true;
  return *this;
}

JsonOut& JsonOut::beginObject() {
  separate();
  text.push_back('{');
  needComma = false;
  return *this;
}

JsonOut& JsonOut::endObject() {
  text.push_back('}');
  needComma = true;
  return *this;
}

JsonOut& JsonOut::beginArray() {
  separate();
  text.push_back('[');
  needComma = false;
  return *this;
}

JsonOut& JsonOut::endArray() {
  text.push_back(']');
  needComma = true;
  return *this;
}

JsonOut& JsonOut::key(std::string_view name) {
  if (needComma) text.push_back(',');
  appendJsonString(text, name);
  text.push_back(':');
  needComma = true;
  afterKey = true;
  return *this;
}

JsonOut& JsonOut::string(std::u16string_view value) {
  separate();
  appendJsonString(text, value);
  return *this;
}

JsonOut& JsonOut::textValue(std::string_view utf8) {
  separate();
  appendJsonString(text, utf8);
  return *this;
}

JsonOut& JsonOut::number(std::uint64_t value) {
  separate();
  appendNumber(text, value);
  return *this;
}

JsonOut& JsonOut::intValue(std::int64_t value) {
  separate();
  appendNumber(text, value);
  return *this;
}

JsonOut& JsonOut::real(double value) {
  separate();
  // JSON has no text for infinity or NaN; a value must still follow the key or comma already
  // written.
  if (!std::isfinite(value)) {
    text += "null";
    return *this;
  }
  appendNumber(text, value);
  return *this;
}

JsonOut& JsonOut::boolValue(bool value) {
  separate();
  text += value ? "true" : "false";
  return *this;
}

JsonOut& JsonOut::null() {
  separate();
  text += "null";
  return *this;
}

// Must be exactly one complete value: an empty text would leave a key or a comma with nothing
// after it.
JsonOut& JsonOut::raw(std::string_view json) {
  separate();
  text += json;
  return *this;
}

JsonOut& JsonOut::member(std::string_view name, std::u16string_view value) {
  return key(name).string(value);
}

JsonOut& JsonOut::textMember(std::string_view name, std::string_view utf8) {
  return key(name).textValue(utf8);
}

JsonOut& JsonOut::numberMember(std::string_view name, std::uint64_t value) {
  return key(name).number(value);
}

JsonOut& JsonOut::intMember(std::string_view name, std::int64_t value) {
  return key(name).intValue(value);
}

JsonOut& JsonOut::boolMember(std::string_view name, bool value) {
  return key(name).boolValue(value);
}

}  // namespace qv::mcp
