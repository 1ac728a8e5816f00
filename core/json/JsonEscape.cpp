/*
 * Converts between characters and their JSON string escapes. escapeOf is the one table for
 * writing: the append functions copy long runs and consult it only for characters that needsLook
 * picks out, while the jsonEscape functions decode their input, replace malformed sequences with
 * the replacement character and write UTF-8 with the kAnswerEscapes style. The two value functions
 * serve the opposite direction, reading an escape back.
 */
#include "core/json/JsonEscape.h"

#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"

namespace qv {

namespace json {

// Takes the character after the backslash. The letter u yields nothing here, since its four digits
// are the business of unicodeEscapeValue.
std::optional<char16_t> shortEscapeValue(char16_t letter) {
  switch (letter) {
    case u'"':
    case u'\\':
    case u'/':
      return letter;
    case u'b':
      return u'\b';
    case u'f':
      return u'\f';
    case u'n':
      return u'\n';
    case u'r':
      return u'\r';
    case u't':
      return u'\t';
    default:
      return std::nullopt;
  }
}

// Gives one UTF-16 unit: "00e9" becomes 0xE9 (14 * 16 + 9). Half of a surrogate pair is returned
// as it is, so joining two halves is left to the caller.
std::optional<char16_t> unicodeEscapeValue(std::u16string_view four) {
  if (four.size() != 4) return std::nullopt;
  unsigned unit = 0;
  for (const char16_t c : four) {
    const int digit = hexDigitValue(c);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(unit);
}

namespace {

// "\u" and four lower-case hex digits for every character below U+0020, so that a view can be handed out.
constexpr char kControlEscapes[32][7] = {
    "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\u0008", "\\u0009", "\\u000a", "\\u000b", "\\u000c", "\\u000d", "\\u000e", "\\u000f",
    "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
    "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
};

// Must cover every character escapeOf can escape in some style. One added there but not here would
// be copied unescaped by the append functions.
bool needsLook(char32_t c) {
  return c < 0x20 || c == u'"' || c == u'\\' || c == 0x7F || c == 0x2028 || c == 0x2029;
}

}  // namespace

// An empty view means the character is written as it is. The views point at static text, so they
// stay valid after the call.
std::string_view escapeOf(char32_t c, EscapeStyle style) {
  switch (c) {
    case U'"':
      return "\\\"";
    case U'\\':
      return "\\\\";
    case U'\t':
      return "\\t";
    case U'\n':
      return "\\n";
    case U'\r':
      return "\\r";
    case U'\b':
      return style.shortBackspaceFormFeed ? "\\b" : kControlEscapes[c];
    case U'\f':
      return style.shortBackspaceFormFeed ? "\\f" : kControlEscapes[c];
    case 0x7F:
      return style.escapeDelete ? "\\u007f" : std::string_view();
    case 0x2028:
      return style.escapeLineSeparators ? "\\u2028" : std::string_view();
    case 0x2029:
      return style.escapeLineSeparators ? "\\u2029" : std::string_view();
    default:
      return c < 0x20 ? std::string_view(kControlEscapes[c]) : std::string_view();
  }
}

void appendEscapedUtf16(std::u16string& out, std::u16string_view text, EscapeStyle style) {
  // Runs that need no escape are copied whole: record parsers quote long texts once per line.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!needsLook(text[i])) continue;
    const std::string_view escape = escapeOf(text[i], style);
    // This style leaves the character alone, so it stays part of the current run.
    if (escape.empty()) continue;
    // For a"b the quote at index 1 flushes "a", the escape follows and run becomes 2; the append
    // after the loop then writes "b".
    out.append(text.data() + run, i - run);
    out.append(escape.begin(), escape.end());
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

void appendEscapedBytes(std::string& out, std::string_view utf8, EscapeStyle style) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Bytes from 0x80 up stay in the run, so multi-byte sequences are copied unchanged and are not
    // validated.
    if (byte >= 0x80 || !needsLook(byte)) continue;
    const std::string_view escape = escapeOf(byte, style);
    if (escape.empty()) continue;
    out.append(utf8.data() + run, i - run);
    out += escape;
    run = i + 1;
  }
  out.append(utf8.data() + run, utf8.size() - run);
}

}  // namespace json

void jsonEscapeCodePoint(char32_t codePoint, std::string& out) {
  const std::string_view escape = json::escapeOf(codePoint, json::kAnswerEscapes);
  if (!escape.empty()) {
    out += escape;
  } else {
    appendCodePointUtf8(out, codePoint);
  }
}

void jsonEscapeUtf8(std::string_view utf8, std::string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      if (lead >= 0x20 && lead != '"' && lead != '\\') {
        out.push_back(static_cast<char>(lead));
      } else {
        out += json::escapeOf(lead, json::kAnswerEscapes);
      }
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    }
    // A stray continuation byte, or a lead from 0xF8 up, left length at 0. The bounds test keeps
    // the loop below from reading past the end when a sequence is cut short.
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(utf8[i + k]);
      valid = isUtf8Continuation(byte);
      value = (value << 6) | (byte & 0x3F);
    }
    if (valid) {
      // Indexed by sequence length, the smallest value that needs that many bytes. C0 AF decodes
      // to 0x2F, below 0x80, and is rejected as overlong; surrogates and values above U+10FFFF are
      // rejected too.
      constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = value >= kSmallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    }
    if (!valid) {
      // Only the lead byte is consumed: what follows is read again as the start of a sequence.
      appendCodePointUtf8(out, kReplacementCharacter);
      ++i;
      continue;
    }
    jsonEscapeCodePoint(value, out);
    i += length;
  }
}

void jsonEscapeUtf16(std::u16string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i then skips the low half.
      appendCodePointUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A half without its partner has no valid UTF-8 form.
      appendCodePointUtf8(out, kReplacementCharacter);
    } else {
      jsonEscapeCodePoint(unit, out);
    }
  }
}

void appendJsonString(std::string& out, std::string_view utf8) {
  out.push_back('"');
  jsonEscapeUtf8(utf8, out);
  out.push_back('"');
}

void appendJsonString(std::string& out, std::u16string_view text) {
  out.push_back('"');
  jsonEscapeUtf16(text, out);
  out.push_back('"');
}

}  // namespace qv
