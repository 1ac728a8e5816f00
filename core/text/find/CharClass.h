#pragma once
// Character tests and trims, one of each. The blank sets differ on purpose (a format's own idea of white
// space, a line that may still end in CR, a value that may hold no-break spaces), so each set has its own
// name and a trim of the same name.

#include <cstddef>
#include <string_view>

namespace qv {

constexpr bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Not empty, and 0 to 9 only: a plain decimal number without sign.
constexpr bool isAsciiDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (const char16_t c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

// `min` to `max` units long, all of them 0 to 9 (an empty text within the bounds counts).
constexpr bool isDigitsOfLength(std::u16string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (const char16_t c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

constexpr bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Only A to Z change, and only to a to z (and back): for keys, units and level words, never the user's
// locale.
constexpr char16_t lowerAsciiUnit(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

constexpr char16_t upperAsciiUnit(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The same text but for the case of A to Z: for names that are ASCII by definition, such as the fixed
// names of logs, which no other letter's case may stand in for.
constexpr bool equalsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAsciiUnit(a[i]) != lowerAsciiUnit(b[i])) return false;
  }
  return true;
}

constexpr bool isHexDigit(char16_t c) {
  return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The value of a hex digit, or -1.
constexpr int hexDigitValue(char16_t c) {
  if (isAsciiDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

constexpr bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

constexpr bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// An ASCII letter or "_" first, then ASCII letters, digits and "_" only; never empty.
constexpr bool isIdentifier(std::u16string_view text) {
  if (text.empty() || !(isAsciiLetter(text.front()) || text.front() == u'_')) return false;
  for (const char16_t c : text) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_') return false;
  }
  return true;
}

// The nine characters that may surround a whole token in a short text match of the AI tools.
constexpr bool isTokenBoundaryChar(char16_t c) {
  return std::u16string_view(u"-._ #()[]").find(c) != std::u16string_view::npos;
}

// The C0 controls and DEL.
constexpr bool isControl(char16_t c) {
  return c < 0x20 || c == 0x7F;
}

// Space and tab: the blanks between the fields of one line.
constexpr bool isSpaceOrTab(char16_t c) {
  return c == u' ' || c == u'\t';
}

// Space, tab and CR: the blanks of a line whose CR may still be on it.
constexpr bool isSpaceTabOrCr(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r';
}

// Space, tab, CR and LF: the white space of JSON and XML.
constexpr bool isJsonSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Space, tab, LF, VT, FF and CR: what the C library calls space for ASCII.
constexpr bool isAsciiSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Space, tab, LF, CR and the no-break space: the blanks around an extracted value.
constexpr bool isBlankChar(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0;
}

// The C run time's iswspace.
bool isWideSpace(char16_t c);
// `isAsciiSpace` below 128, ICU's u_isspace (the Unicode space separators) above.
bool isUnicodeSpace(char16_t c);
// The Unicode White_Space property, tab to CR included.
bool isUnicodeWhiteSpace(char16_t c);

// `text` without the leading and trailing characters that `drop` accepts.
template <typename Predicate>
constexpr std::u16string_view trimIf(std::u16string_view text, Predicate drop) {
  while (!text.empty() && drop(text.front())) text.remove_prefix(1);
  while (!text.empty() && drop(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::u16string_view trimSpaceTabOrCr(std::u16string_view text) {
  return trimIf(text, isSpaceTabOrCr);
}
constexpr std::u16string_view trimAsciiSpace(std::u16string_view text) {
  return trimIf(text, isAsciiSpace);
}
constexpr std::u16string_view trimWhitespace(std::u16string_view text) {
  return trimIf(text, isBlankChar);
}
inline std::u16string_view trimWideSpace(std::u16string_view text) {
  return trimIf(text, isWideSpace);
}
inline std::u16string_view trimUnicodeSpace(std::u16string_view text) {
  return trimIf(text, isUnicodeSpace);
}
inline std::u16string_view trimUnicodeWhiteSpace(std::u16string_view text) {
  return trimIf(text, isUnicodeWhiteSpace);
}

}  // namespace qv
