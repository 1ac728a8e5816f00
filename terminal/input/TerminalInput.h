#pragma once
// The bytes a terminal's program receives for special keys, typed characters and pasted text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class TerminalKey : std::uint8_t {
  Up = 0,
  Down,
  Right,
  Left,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Backspace,
  Tab,
  Enter,
  Escape,
};

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's forms; an unknown key gives nothing.
std::string encodeTerminalKey(TerminalKey key, KeyModifiers modifiers, bool applicationCursor);
// The code point in UTF-8 (U+FFFD for a surrogate or a value past U+10FFFF), ESC first with Alt.
std::string encodeTerminalChar(char32_t codepoint, bool altPrefix);
// Pasted text with every control character but TAB and line ends dropped, line ends as CR, wrapped in
// the bracketed-paste markers when the program asked for them: a paste can never carry a sequence.
std::string encodeTerminalPaste(std::u16string_view text, bool bracketed);
// CR LF counts once, a lone CR or LF once each.
std::size_t countLineBreaks(std::u16string_view text);

}  // namespace qv
