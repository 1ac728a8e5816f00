#pragma once
// A compact JSON object written member by member into UTF-16 text, converted to UTF-8 once the whole
// line or document is built; the escapes are those of the program's stored files.

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/json/JsonEscape.h"
#include "core/time/TimeText.h"

namespace qv {

class JobJsonObject {
 public:
  explicit JobJsonObject(std::u16string& out) : out_(out) { out_.push_back(u'{'); }
  void key(std::u16string_view name) {
    if (!first_) out_.push_back(u',');
    first_ = false;
    appendString(name);
    out_.push_back(u':');
  }
  void text(std::u16string_view name, std::u16string_view value) {
    key(name);
    appendString(value);
  }
  void textIfAny(std::u16string_view name, std::u16string_view value) {
    if (!value.empty()) text(name, value);
  }
  void number(std::u16string_view name, std::uint64_t value) {
    key(name);
    fmt::format_to(std::back_inserter(out_), u"{}", value);
  }
  void time(std::u16string_view name, std::int64_t ticks) {
    if (ticks > 0) text(name, formatTicksIso(ticks));
  }
  void boolean(std::u16string_view name, bool value) {
    key(name);
    out_ += value ? u"true" : u"false";
  }
  void close() { out_.push_back(u'}'); }

  // A quoted string alone, for the elements of arrays.
  void appendString(std::u16string_view value) {
    out_.push_back(u'"');
    json::appendEscapedUtf16(out_, value, json::kStoredTextEscapes);
    out_.push_back(u'"');
  }

 private:
  std::u16string& out_;
  bool first_ = true;
};

}  // namespace qv
