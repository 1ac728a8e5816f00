/*
 * Builds JSON by appending to one wide string. The `json` functions do the writing, and
 * `JsonWriter` lends them its `text` and `first`. A comma goes in front of an element, decided by
 * `first`, so none has to be removed at the end. That one flag serves all nesting levels and
 * describes the innermost open bracket.
 */
#include "core/json/JsonWriter.h"

#include "core/base/Format.h"
#include "core/json/JsonEscape.h"
#include "core/time/TimeText.h"

namespace qv {

namespace json {

void appendQuoted(std::u16string& out, std::u16string_view text) {
  out.push_back(u'"');
  appendEscapedUtf16(out, text, kStoredTextEscapes);
  out.push_back(u'"');
}

void appendKey(std::u16string& out, bool& first, std::u16string_view key) {
  if (!first) out.push_back(u',');
  first = false;
  appendQuoted(out, key);
  out.push_back(u':');
}

void appendTextMember(std::u16string& out, bool& first, std::u16string_view key, std::u16string_view value) {
  appendKey(out, first, key);
  appendQuoted(out, value);
}

void appendBoolMember(std::u16string& out, bool& first, std::u16string_view key, bool value) {
  appendKey(out, first, key);
  out += value ? u"true" : u"false";
}

}  // namespace json

// For array elements, which have no key; `key` places its own comma.
void JsonWriter::comma() {
  if (!first) text.push_back(u',');
  first = false;
}

void JsonWriter::key(std::u16string_view name) {
  json::appendKey(text, first, name);
}

// Adds no comma, so in an array `comma` has to be called first.
void JsonWriter::string(std::u16string_view value) {
  json::appendQuoted(text, value);
}

void JsonWriter::member(std::u16string_view name, std::u16string_view value) {
  json::appendTextMember(text, first, name, value);
}

void JsonWriter::memberIfNotEmpty(std::u16string_view name, std::u16string_view value) {
  if (!value.empty()) member(name, value);
}

void JsonWriter::timeMember(std::u16string_view name, std::int64_t ticks) {
  if (ticks > 0) member(name, formatTicksIso(ticks));
}

void JsonWriter::stringArrayMember(std::u16string_view name, const std::vector<std::u16string>& values) {
  // Returns before the key, so a left-out member leaves no stray comma.
  if (values.empty()) return;
  key(name);
  text.push_back(u'[');
  // `key` has already used the flag for the enclosing object; from here it serves the elements, so
  // `a` and `b` give `["a","b"]`.
  first = true;
  for (const auto& value : values) {
    comma();
    string(value);
  }
  text.push_back(u']');
  first = false;
}

void JsonWriter::numberMember(std::u16string_view name, std::uint64_t value) {
  key(name);
  text += format(u"{}", value);
}

void JsonWriter::intMember(std::u16string_view name, std::int64_t value) {
  key(name);
  text += format(u"{}", value);
}

void JsonWriter::boolMemberText(std::u16string_view name, bool value) {
  json::appendBoolMember(text, first, name, value);
}

}  // namespace qv
