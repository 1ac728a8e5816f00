/*
 * Compares, searches and converts text one UTF-16 unit at a time. Equality, order and
 * findIgnoreCase all go through compareIgnoreCase, which folds to upper case, while lowerContains
 * works on lowered text. A conversion never changes the length of a text.
 */
#include "core/text/find/CaseText.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "core/text/find/CharClass.h"

namespace qv {

namespace {

// Surrogates stand alone in an ordinal comparison, as the platform's ordinal compare treats them.
char16_t upperUnit(char16_t c) {
  if (c < 0x80) return upperAsciiUnit(c);
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 upper = u_toupper(c);
  // A mapping outside the 16-bit range would not fit in one unit, so the unit then stays
  // unchanged.
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

int compareIgnoreCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = upperUnit(a[i]);
    const char16_t y = upperUnit(b[i]);
    // Folding to upper case decides where signs between "Z" and "a" sort: "_" (0x5F) comes after
    // "a", which is compared as "A" (0x41).
    if (x != y) return x < y ? -1 : 1;
  }
  // The shared part is equal, so the shorter text sorts first: "log" before "LOG1".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::optional<std::size_t> findIgnoreCase(std::u16string_view text, std::u16string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return std::nullopt;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (equalsIgnoreCase(text.substr(i, needle.size()), needle)) return i;
  }
  return std::nullopt;
}

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  // Different lengths can be refused at once because units map one to one; "ß" therefore never
  // equals "SS".
  return a.size() == b.size() && compareIgnoreCase(a, b) == 0;
}

bool lessOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return compareIgnoreCase(a, b) < 0;
}

char16_t toLowerUnitBeyondAscii(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const UChar32 lower = u_tolower(c);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

std::u16string toLowerCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = toLowerUnit(c);
  return out;
}

bool lowerContains(std::u16string_view text, std::u16string_view lowerFilter) {
  // The filter is used as given, so an "E" in it never matches. An empty filter is found in every
  // text, unlike in findIgnoreCase.
  return toLowerCopy(text).find(lowerFilter) != std::u16string::npos;
}

std::u16string toUpperCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = upperUnit(c);
  return out;
}

std::u16string toLowerAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = lowerAsciiUnit(c);
  return out;
}

}  // namespace qv
