/*
 * Converts between UTF-8 and UTF-16 in both directions without ever failing: malformed input turns
 * into U+FFFD and the conversion goes on behind it. Towards UTF-16, decodeOne reads a code point
 * and moves the shared index, then putUtf16 writes one or two units. Towards UTF-8, appendUtf8
 * pairs the surrogates and appendCodePointUtf8 writes the bytes. The append functions keep what
 * `out` already holds.
 */
#include "core/text/Utf.h"

#include <cstdint>

namespace qv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Checks neither for surrogates nor for values above 0x10FFFF, so a caller passes real characters
// only; appendUtf8 replaces lone surrogates before it calls this.
void appendCodePointUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+20AC gives E2 82 AC: the top four bits go into the lead byte, then six bits into each byte
    // that follows.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

void putUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Decodes one sequence at `i`; on a malformed one consumes its maximal invalid prefix (at least one
// byte) and yields U+FFFD, as the Unicode "substitution of maximal subparts" practice does.
char32_t decodeOne(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  // Bounds of the second byte only. E0 and F0 raise the lower one to shut out overlong forms, and
  // F4 lowers the upper one to stay within U+10FFFF; later bytes take the full range.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return kReplacement;
  }
  ++i;
  for (int k = 1; k < length; ++k) {
    if (i >= s.size()) return kReplacement;
    const auto c = static_cast<unsigned char>(s[i]);
    // Returns without stepping over the offending byte, which is then read as a new lead: E2 82 41
    // gives one U+FFFD and then "A".
    if (k == 1 ? (c < lo || c > hi) : !isContinuation(c)) return kReplacement;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

}  // namespace

void appendUtf16(std::u16string& out, std::string_view utf8) {
  // No sequence yields more units than it has bytes (four bytes give two units, a replaced byte
  // one), so this one reservation is enough.
  out.reserve(out.size() + utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    putUtf16(out, decodeOne(utf8, i));
  }
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  appendUtf16(out, utf8);
  return out;
}

void appendUtf8(std::string& out, std::u16string_view text) {
  // A lower bound, since a unit takes at least one byte; text beyond ASCII may still make the
  // string grow.
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] <= 0xDFFF) {
      appendCodePointUtf8(out,
                          0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      // The low half was written together with its high half; without this step it would come out
      // again as U+FFFD.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendCodePointUtf8(out, kReplacement);
    } else {
      appendCodePointUtf8(out, unit);
    }
  }
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

std::string toUtf8(std::u16string_view text) {
  return utf16ToUtf8(text);
}

std::u16string prefixWithinUtf8Bytes(std::u16string_view text, std::size_t byteBudget, bool& shortened) {
  std::size_t bytes = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size();
    const std::size_t size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : pair ? 4 : 3;
    // Ends at the first character that overruns the budget, even if a later one would fit: "a€b"
    // within 3 bytes gives "a".
    if (bytes + size > byteBudget) break;
    bytes += size;
    i += pair ? 2 : 1;
  }
  shortened = i < text.size();
  return std::u16string(text.substr(0, i));
}

std::u16string asciiToUtf16(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  // The cast prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (char c : ascii) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace qv
