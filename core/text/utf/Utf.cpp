/*
 * Converts between UTF-16 and UTF-8 by sizing the output ahead, writing into it directly and
 * cutting it back to what was produced. Decoding is left to decodeUtf8, while encoding alternates
 * between ASCII runs taken by narrowAsciiRun and a loop over the other units. The append functions
 * keep what the output already holds, and the functions returning a whole text wrap them.
 */
#include "core/text/utf/Utf.h"

#include <algorithm>
#include <cstdint>

#include "core/text/find/CharClass.h"
#include "core/text/utf/AsciiRun.h"
#include "core/text/utf/Utf8Decoder.h"

namespace qv {

void appendCodePointUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // The top four bits go into the lead byte and two groups of six follow: U+20AC gives E2 82 AC.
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

void appendUtf16(std::u16string& out, std::string_view utf8) {
  const std::size_t base = out.size();
  // One unit per byte is the most the decoder can produce, so this room is enough; the second
  // resize drops the unused end.
  out.resize(base + utf8.size());
  const std::size_t produced = decodeUtf8(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(),
                                          out.data() + base, nullptr, Utf8Recovery::MaximalSubpart);
  out.resize(base + produced);
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  appendUtf16(out, utf8);
  return out;
}

namespace {

// The UTF-8 bytes of a code point below 0x110000 at `out`; how many.
std::size_t putCodePointUtf8(char* out, char32_t cp) {
  // Nothing is bounds-checked here: the caller provides room for four bytes, the longest form.
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace

void appendUtf8(std::string& out, std::u16string_view text) {
  // `written` marks the end of the real text; out.size() runs ahead of it until the last resize,
  // so new bytes go in at `written` and not through push_back.
  std::size_t written = out.size();
  // Grows the string to hold `bytes` more, by half again at least so that mixed text grows it rarely;
  // ASCII text gets exactly its length.
  const auto room = [&](std::size_t bytes) {
    if (out.size() < written + bytes) out.resize(std::max(written + bytes, out.size() + out.size() / 2));
  };
  for (std::size_t i = 0; i < text.size();) {
    // Log text is mostly ASCII: a run of it is narrowed sixteen units at a time.
    room(text.size() - i);
    // Whole blocks may be stored beyond the end of the run, which is why room for all remaining
    // units is made first. Later bytes or the final resize remove the excess.
    const std::size_t ascii = narrowAsciiRun(text.data() + i, text.size() - i, out.data() + written);
    i += ascii;
    written += ascii;
    for (; i < text.size() && text[i] >= 0x80; ++i) {
      room(4);
      // Taken only after room(), which may move the string's storage.
      char* at = out.data() + written;
      const char16_t unit = text[i];
      if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        written += putCodePointUtf8(
            at, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
        ++i;
      } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
        written += putCodePointUtf8(at, kReplacementCharacter);
      } else {
        written += putCodePointUtf8(at, unit);
      }
    }
  }
  out.resize(written);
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
    const bool pair = isHighSurrogate(unit) && i + 1 < text.size();
    // A lone low surrogate counts three bytes, the size of the U+FFFD that the encoder writes for
    // it.
    const std::size_t size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : pair ? 4 : 3;
    // The scan ends at the first character that does not fit, even if a later one would. With a
    // budget of 4, "a€b" takes 1 + 3 bytes and gives "a€", shortened.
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
  // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended: 0xE9 would
  // become 0x00E9, not 0xFFE9.
  for (char c : ascii) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace qv
