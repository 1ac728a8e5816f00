#pragma once
// Splits a text into coloured spans of JSON for views that colour it. Never fails: what is not JSON
// becomes `Other` spans.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

enum class JsonSpanKind : std::uint8_t {
  Key = 1,
  String = 2,
  Number = 3,
  Keyword = 4,
  Punctuation = 5,
  Other = 6,
};

struct JsonSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;  // exclusive
  JsonSpanKind kind = JsonSpanKind::Other;

  friend bool operator==(const JsonSpan&, const JsonSpan&) = default;
};

namespace json {

// Appends the spans of `text`; a span that continues the last one of the list with the same kind
// extends it.
void tokenizeJson(std::u16string_view text, std::vector<JsonSpan>& spans);

}  // namespace json
}  // namespace qv
