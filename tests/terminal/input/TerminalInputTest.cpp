/*
 * Pins the exact bytes that key presses, typed characters and pasted text turn into on their way
 * to a terminal program. The encoders are called as plain functions with all their input in the
 * arguments, so the cases are independent and can come in any order.
 */
#include "terminal/input/TerminalInput.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TerminalInput, Keys) {
  struct Case {
    TerminalKey key;
    KeyModifiers modifiers;
    bool application;
    std::string_view bytes;
  };
  // The flags stand in the order shift, alt, ctrl.
  const KeyModifiers none, shift{true, false, false}, alt{false, true, false}, ctrl{false, false, true};
  // A modified key carries 1 plus shift 1, alt 2 and ctrl 4 as its parameter: ctrl gives 5, as in
  // `1;5A`. Application mode changes only the plain arrow here; with ctrl both modes agree. The
  // value 40 is no known key and must give no bytes.
  const Case cases[] = {
      {TerminalKey::Up, none, false, "\x1B[A"},
      {TerminalKey::Up, none, true, "\x1BOA"},
      {TerminalKey::Up, ctrl, false, "\x1B[1;5A"},
      {TerminalKey::Up, ctrl, true, "\x1B[1;5A"},
      {TerminalKey::End, none, false, "\x1B[F"},
      {TerminalKey::F5, shift, false, "\x1B[15;2~"},
      {TerminalKey::F12, none, false, "\x1B[24~"},
      {TerminalKey::Delete, alt, false, "\x1B[3;3~"},
      {TerminalKey::PageUp, none, false, "\x1B[5~"},
      {TerminalKey::F1, none, false, "\x1BOP"},
      {TerminalKey::F1, ctrl, false, "\x1B[1;5P"},
      {TerminalKey::F4, none, false, "\x1BOS"},
      {TerminalKey::Backspace, none, false, "\x7F"},
      {TerminalKey::Backspace, alt, false, "\x1B\x7F"},
      {TerminalKey::Backspace, KeyModifiers{false, true, true}, false, "\x1B\x08"},
      {TerminalKey::Tab, shift, false, "\x1B[Z"},
      {TerminalKey::Tab, ctrl, false, "\t"},
      {TerminalKey::Enter, alt, false, "\x1B\r"},
      {TerminalKey::Enter, none, false, "\r"},
      {TerminalKey::Escape, ctrl, false, "\x1B"},
      {static_cast<TerminalKey>(40), none, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeTerminalKey(c.key, c.modifiers, c.application), c.bytes) << static_cast<int>(c.key);
  }
}

TEST(TerminalInput, CharactersAndPastes) {
  EXPECT_EQ(encodeTerminalChar(U'\u00E9', false), "\xC3\xA9");
  EXPECT_EQ(encodeTerminalChar(U'x', true), "\x1Bx");
  EXPECT_EQ(encodeTerminalChar(0x1F600, false), "\xF0\x9F\x98\x80");
  // A surrogate and a value past U+10FFFF have no UTF-8 form: both become U+FFFD.
  EXPECT_EQ(encodeTerminalChar(0xD800, false), "\xEF\xBF\xBD");
  EXPECT_EQ(encodeTerminalChar(0x110000, false), "\xEF\xBF\xBD");

  EXPECT_EQ(encodeTerminalPaste(u"a\r\nb", true), "\x1B[200~a\rb\x1B[201~");
  // An ESC left in the paste could start a sequence or end the bracket early, so it goes, as does
  // the C1 control U+0085; tab and U+00A0 stay.
  EXPECT_EQ(encodeTerminalPaste(u"x\x1B[2J\x1B[201~\ty\n\u0085\u00A0", false), "x[2J[201~\ty\r\xC2\xA0");
  EXPECT_EQ(encodeTerminalPaste(u"\U0001F600\xDC00", false), "\xF0\x9F\x98\x80\xEF\xBF\xBD");
  // CR LF counts once, then the lone CR and the lone LF: 3.
  EXPECT_EQ(countLineBreaks(u"a\r\nb\rc\nd"), 3U);
}

}  // namespace
}  // namespace qv
