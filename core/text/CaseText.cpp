/*
 * Compares and converts UTF-16 text one unit at a time, without a locale. Equality and order share
 * compareIgnoreCase, which folds both sides with upperUnit, so they agree with each other. One
 * unit maps to one unit, so converted copies keep their length and positions.
 */
#include "core/text/CaseText.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace qv {

namespace {

// Surrogates stand alone in an ordinal comparison, as the platform's ordinal compare treats them.
char16_t upperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 upper = u_toupper(c);
  // An upper case beyond 16 bits would need two units, so such a character is left as it is.
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

char16_t lowerUnit(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 lower = u_tolower(c);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

// Folding to upper case decides the order against signs between the two cases: "a_" sorts after
// "aB", since '_' is 0x5F and 'B' is 0x42.
int compareIgnoreCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = upperUnit(a[i]);
    const char16_t y = upperUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && compareIgnoreCase(a, b) == 0;
}

bool lessOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return compareIgnoreCase(a, b) < 0;
}

std::u16string toLowerCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = lowerUnit(c);
  return out;
}

std::u16string toUpperCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = upperUnit(c);
  return out;
}

// Letters outside A to Z pass through unchanged, accented capitals included.
std::u16string toLowerAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
  }
  return out;
}

}  // namespace qv
