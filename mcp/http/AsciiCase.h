#pragma once
// HTTP names and tokens compare without regard to ASCII case; other bytes stay as they are.

#include <string>
#include <string_view>

namespace qv {

inline std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace qv
