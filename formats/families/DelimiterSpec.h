#pragma once
// Column separators of delimited text.

#include <cstdint>

namespace qv {

enum class EscapeMode : std::uint8_t { Doubled = 0, Backslash = 1, None = 2 };

// Auto: detect whether the first line names the columns.
enum class HeaderMode : std::uint8_t { Auto = 0, FirstLine = 1, None = 2 };

struct DelimiterSpec {
  char16_t delimiter = u',';
  char16_t quote = u'"';  // 0 = no quoting
  EscapeMode escape = EscapeMode::Doubled;
  HeaderMode header = HeaderMode::Auto;
};

}  // namespace qv
