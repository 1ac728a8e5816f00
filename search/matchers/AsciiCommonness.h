#pragma once
// How common each ASCII character is in log text, and the choice of the two rarest positions of a
// needle that literal searches test before verifying a candidate. The text matchers and the byte
// search share both, so that a needle is probed the same way on text and on bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

// Indexed by a code unit's low byte; higher is more common, 0 for everything not listed.
inline constexpr std::array<std::uint8_t, 256> kAsciiCommonness = [] {
  std::array<std::uint8_t, 256> table{};
  table[0] = 255;
  table[' '] = 254;
  table['"'] = 135;
  table['('] = 132;
  table[')'] = 131;
  table[','] = 163;
  table['-'] = 166;
  table['.'] = 168;
  table['/'] = 164;
  for (int d = 0; d < 10; ++d) table['0' + d] = static_cast<std::uint8_t>(178 - d);
  table[':'] = 167;
  table['='] = 162;
  constexpr std::uint8_t kUpper[26] = {159, 145, 153, 151, 160, 147, 146, 143, 157, 138, 140, 152, 150,
                                       154, 156, 149, 137, 155, 158, 161, 148, 142, 144, 139, 141, 136};
  constexpr std::uint8_t kLower[26] = {198, 181, 191, 190, 200, 184, 185, 187, 196, 0,   179, 192, 188,
                                       195, 197, 186, 0,   193, 194, 199, 189, 180, 182, 0,   183, 0};
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = kUpper[i];
    table['a' + i] = kLower[i];
  }
  table['['] = 134;
  table[']'] = 133;
  table['_'] = 165;
  return table;
}();

// Every unit at most 127: such a text has the same bytes in UTF-8 and most code pages, and folds by A-Z.
constexpr bool isAsciiText(std::u16string_view text) {
  for (char16_t c : text) {
    if (c > 0x7F) return false;
  }
  return true;
}

// A-Z to a-z, and back; everything else as it is. For units of text and for bytes alike.
template <typename Unit>
constexpr Unit lowerAsciiLetter(Unit c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Unit>(c + 32) : c;
}

template <typename Unit>
constexpr Unit upperAsciiLetter(Unit c) {
  return c >= 'a' && c <= 'z' ? static_cast<Unit>(c - 32) : c;
}

struct NeedleAnchors {
  std::size_t first = 0;  // first <= second
  std::size_t second = 0;
};

// The rarest position (the earliest of equals), then the rarest of the others, scanned from the start
// with the last position (the first one when the rarest is last) as the starting choice and replaced only
// by a strictly rarer one. A one-unit needle has both anchors at 0.
template <typename Unit>
NeedleAnchors chooseNeedleAnchors(std::span<const Unit> needle) {
  auto commonness = [&](std::size_t i) {
    return kAsciiCommonness[static_cast<std::uint8_t>(needle[i] & 0xFF)];
  };
  if (needle.size() < 2) return {};
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < needle.size(); ++i) {
    if (commonness(i) < commonness(rarest)) rarest = i;
  }
  const std::size_t last = needle.size() - 1;
  std::size_t other = rarest == last ? 0 : last;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (i != rarest && commonness(i) < commonness(other)) other = i;
  }
  return rarest < other ? NeedleAnchors{rarest, other} : NeedleAnchors{other, rarest};
}

}  // namespace qv
