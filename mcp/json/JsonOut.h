#pragma once
// The streaming UTF-8 JSON writer of answers to AI clients, reports and the command line's JSON output.
// It keeps no stack of open containers and checks nothing: the caller opens and closes in order and
// writes a key before every value inside an object. Every operation returns the writer, so calls chain.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::mcp {

struct JsonOut {
  std::string text;        // the JSON written so far; the caller takes it when done
  bool needComma = false;  // something was written at this level, so the next one needs ","
  bool afterKey = false;   // a key and ":" were just written, so the next value takes no ","

  // Before a value: only clears `afterKey` after a key, else writes "," when needed; then marks the level.
  JsonOut& separate();
  JsonOut& beginObject();
  JsonOut& endObject();
  JsonOut& beginArray();
  JsonOut& endArray();
  JsonOut& key(std::string_view name);

  JsonOut& string(std::u16string_view value);
  JsonOut& textValue(std::string_view utf8);
  JsonOut& number(std::uint64_t value);
  JsonOut& intValue(std::int64_t value);
  // "null" when not finite; otherwise the shortest text that reads back as the same double, plain or
  // with an exponent, whichever is shorter.
  JsonOut& real(double value);
  JsonOut& boolValue(bool value);
  JsonOut& null();
  // A value the caller has already made JSON, written unchanged.
  JsonOut& raw(std::string_view json);

  JsonOut& member(std::string_view name, std::u16string_view value);
  JsonOut& textMember(std::string_view name, std::string_view utf8);
  JsonOut& numberMember(std::string_view name, std::uint64_t value);
  JsonOut& intMember(std::string_view name, std::int64_t value);
  JsonOut& boolMember(std::string_view name, bool value);
};

}  // namespace qv::mcp
