#include "terminal/input/TerminalInput.h"

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr char kEscByte = '\x1B';

// Surrogates and values past U+10FFFF have no UTF-8 form.
void appendScalarUtf8(std::string& out, char32_t c) {
  appendCodePointUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c);
}

std::string letterKey(char letter, int modifier, bool ss3) {
  std::string out(1, kEscByte);
  if (modifier > 1) return out + "[1;" + std::to_string(modifier) + letter;
  return out + (ss3 ? 'O' : '[') + letter;
}

std::string tildeKey(int number, int modifier) {
  std::string out(1, kEscByte);
  out += '[' + std::to_string(number);
  if (modifier > 1) out += ';' + std::to_string(modifier);
  return out + '~';
}

}  // namespace

std::string encodeTerminalKey(TerminalKey key, KeyModifiers modifiers, bool applicationCursor) {
  const int m = 1 + (modifiers.shift ? 1 : 0) + (modifiers.alt ? 2 : 0) + (modifiers.ctrl ? 4 : 0);
  static constexpr char kCursorLetters[] = {'A', 'B', 'C', 'D', 'H', 'F'};
  static constexpr char kFunctionLetters[] = {'P', 'Q', 'R', 'S'};
  static constexpr int kTildeNumbers[] = {2, 3, 5, 6};  // Insert, Delete, Page Up, Page Down
  static constexpr int kFunctionNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};  // F5 to F12
  const auto code = static_cast<int>(key);
  if (code <= static_cast<int>(TerminalKey::End))
    return letterKey(kCursorLetters[code], m, applicationCursor);
  if (code <= static_cast<int>(TerminalKey::PageDown)) {
    return tildeKey(kTildeNumbers[code - static_cast<int>(TerminalKey::Insert)], m);
  }
  if (code <= static_cast<int>(TerminalKey::F4)) {
    return letterKey(kFunctionLetters[code - static_cast<int>(TerminalKey::F1)], m, true);
  }
  if (code <= static_cast<int>(TerminalKey::F12)) {
    return tildeKey(kFunctionNumbers[code - static_cast<int>(TerminalKey::F5)], m);
  }
  switch (key) {
    case TerminalKey::Backspace: {
      std::string out = modifiers.alt ? std::string(1, kEscByte) : std::string();
      return out + (modifiers.ctrl ? '\x08' : '\x7F');
    }
    case TerminalKey::Tab:
      return modifiers.shift ? std::string("\x1B[Z") : std::string("\t");
    case TerminalKey::Enter:
      return modifiers.alt ? std::string("\x1B\r") : std::string("\r");
    case TerminalKey::Escape:
      return std::string(1, kEscByte);
    default:
      return {};
  }
}

std::string encodeTerminalChar(char32_t codepoint, bool altPrefix) {
  std::string out = altPrefix ? std::string(1, kEscByte) : std::string();
  appendScalarUtf8(out, codepoint);
  return out;
}

std::string encodeTerminalPaste(std::u16string_view text, bool bracketed) {
  std::string out;
  out.reserve(text.size() + 12);
  if (bracketed) out += "\x1B[200~";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00U);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += '\r';
    } else if (c == u'\n') {
      out += '\r';
    } else if (c == u'\t' || (c >= 0x20 && c <= 0x7E) || c >= 0xA0) {
      appendScalarUtf8(out, c);
    }
  }
  if (bracketed) out += "\x1B[201~";
  return out;
}

std::size_t countLineBreaks(std::u16string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      ++count;
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (text[i] == u'\n') {
      ++count;
    }
  }
  return count;
}

}  // namespace qv
