#pragma once
// Builders of wide JSON text for stored files, which are converted to UTF-8 as a whole when written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

namespace json {

// Tab, line feed, carriage return, quote and backslash escaped with a backslash; other characters below
// U+0020 as \u and four lower-case hex digits; everything else unchanged.
void appendQuoted(std::u16string& out, std::u16string_view text);
// "," unless `first`, then the quoted key and ":"; clears `first`.
void appendKey(std::u16string& out, bool& first, std::u16string_view key);
void appendTextMember(std::u16string& out, bool& first, std::u16string_view key, std::u16string_view value);
void appendBoolMember(std::u16string& out, bool& first, std::u16string_view key, bool value);

}  // namespace json

// The caller writes the brackets (and sets `first` after an opening one); the members handle commas.
struct JsonWriter {
  std::u16string text;
  bool first = true;  // nothing written since the last opening bracket

  void comma();
  void key(std::u16string_view name);
  void string(std::u16string_view value);
  void member(std::u16string_view name, std::u16string_view value);
  void memberIfNotEmpty(std::u16string_view name, std::u16string_view value);
  // Only for ticks above 0: the ISO 8601 UTC text with seven fraction digits.
  void timeMember(std::u16string_view name, std::int64_t ticks);
  void stringArrayMember(std::u16string_view name, const std::vector<std::u16string>& values);
  void numberMember(std::u16string_view name, std::uint64_t value);
  void intMember(std::u16string_view name, std::int64_t value);
  void boolMemberText(std::u16string_view name, bool value);
};

}  // namespace qv
