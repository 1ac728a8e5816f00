#include <gtest/gtest.h>

#include <string>

#include "terminal/screen/TerminalCharWidth.h"
#include "terminal/screen/TerminalScreen.h"
#include "terminal/support/TerminalFeed.h"

namespace qv {
namespace {

using test::FedScreen;
namespace color = terminal_color;
namespace flags = terminal_flags;

TEST(TerminalControls, LineDrawingAndWidths) {
  FedScreen t(10, 3);
  t << "\x1B(0lqk\x1B(Blqk";
  EXPECT_EQ(t.row(0), "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90lqk");
  EXPECT_EQ(terminalCharWidth(U'a'), 1);
  EXPECT_EQ(terminalCharWidth(0x0301), 0);
  EXPECT_EQ(terminalCharWidth(0x4E2D), 2);
  EXPECT_EQ(terminalCharWidth(0x1F600), 2);
  EXPECT_EQ(terminalCharWidth(0x1F3FB), 0);
  EXPECT_EQ(terminalCharWidth(0xFF61), 1);
  EXPECT_EQ(terminalCharWidth(0x3FFFD), 2);
}

TEST(TerminalControls, EraseUsesTheBackgroundAndKeepsTheCursor) {
  FedScreen t(10, 3);
  t << "abc\r\nde\x1B[44m\x1B[2J";
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.styleAt(5, 2).bg, color::palette(4));
  EXPECT_EQ(t.screen.cursorCol(), 2);
  EXPECT_EQ(t.screen.cursorRow(), 1);
  t << "\x1B[0m\x1B[K";
  EXPECT_EQ(t.styleAt(5, 1).bg, color::kDefault);
  EXPECT_EQ(t.styleAt(1, 1).bg, color::palette(4));

  FedScreen parts(10, 3);
  parts << "0123456789\r\n0123456789\r\n0123456789\x1B[2;5H\x1B[1K";
  EXPECT_EQ(parts.row(1), "     56789");
  parts << "\x1B[0J";
  EXPECT_EQ(parts.row(1), "");
  EXPECT_EQ(parts.row(2), "");
  EXPECT_EQ(parts.row(0), "0123456789");
  parts << "\x1B[1;3H\x1B[2X";
  EXPECT_EQ(parts.row(0), "01  456789");
  parts << "\x1B[2P";
  EXPECT_EQ(parts.row(0), "01456789");
  parts << "\x1B[3@";
  EXPECT_EQ(parts.row(0), "01   45678");
}

TEST(TerminalControls, MarginsAndCursorReports) {
  FedScreen t(20, 12);
  t << "\x1B[5;10r";
  EXPECT_EQ(t.screen.scrollTop(), 4);
  EXPECT_EQ(t.screen.scrollBottom(), 9);
  EXPECT_EQ(t.screen.cursorRow(), 0);
  t << "\x1B[5;5r";
  EXPECT_EQ(t.screen.scrollTop(), 4);
  t << "\x1B[?6h";
  EXPECT_EQ(t.screen.cursorRow(), 4);
  t << "\x1B[?6l\x1B[4;8H\x1B[6n";
  EXPECT_EQ(t.screen.takeReplies(), "\x1B[4;8R");
  t << "\x1B[2;12r\x1B[?6h\x1B[1;8H\x1B[6n\x1B[c\x1B[>c\x1B[5n";
  EXPECT_EQ(t.screen.takeReplies(), "\x1B[1;8R\x1B[?1;2c\x1B[>0;10;1c\x1B[0n");
  t << "\x1B[?6l\x1B[r\x1B[2;8H\x1B[6n";
  EXPECT_EQ(t.screen.takeReplies(), "\x1B[2;8R");

  // Lines scroll only inside the margins, and never into the scrollback there.
  FedScreen region(10, 5);
  region << "a\r\nb\r\nc\r\nd\r\ne\x1B[2;4r\x1B[4;1H\n";
  EXPECT_EQ(region.row(0), "a");
  EXPECT_EQ(region.row(1), "c");
  EXPECT_EQ(region.row(3), "");
  EXPECT_EQ(region.row(4), "e");
  EXPECT_EQ(region.screen.linesScrolledOff(), 0U);
  region << "\x1B[2;1H\x1B[L";
  EXPECT_EQ(region.row(1), "");
  EXPECT_EQ(region.row(2), "c");
  region << "\x1B[M\x1B[M";
  EXPECT_EQ(region.row(1), "d");
}

TEST(TerminalControls, SelectGraphicRendition) {
  struct Case {
    std::string_view sgr;
    std::uint32_t fg;
    std::uint32_t bg;
    std::uint16_t flags;
  };
  const Case cases[] = {
      {"\x1B[38;5;300m", color::palette(255), 0, 0},
      {"\x1B[38;2;10;20;30m", color::direct(10, 20, 30), 0, 0},
      {"\x1B[38;2;10m", 0, 0, 0},
      {"\x1B[38;2;10;1m", 0, 0, 0},  // the rest is skipped: no bold
      {"\x1B[38:2::10:20:30m", color::direct(10, 20, 30), 0, 0},
      {"\x1B[38:2:10:20:30m", color::direct(10, 20, 30), 0, 0},
      {"\x1B[48:5:17;1m", 0, color::palette(17), flags::kBold},
      {"\x1B[4m\x1B[4:0m", 0, 0, 0},
      {"\x1B[4:3m", 0, 0, flags::kUnderline},
      {"\x1B[1:3m", 0, 0, flags::kBold | flags::kItalic},
      {"\x1B[31:1m", color::palette(1), 0, 0},
      {"\x1B[1;2;3;5;7;8;9m\x1B[22;23m", 0, 0,
       flags::kBlink | flags::kInverse | flags::kConcealed | flags::kCrossedOut},
      {"\x1B[91;102m", color::palette(9), color::palette(10), 0},
      {"\x1B[31;44;1m\x1B[m", 0, 0, 0},
      {"\x1B[31;44m\x1B[39;49m", 0, 0, 0},
      {"\x1B[21m", 0, 0, flags::kUnderline},
  };
  for (const auto& c : cases) {
    FedScreen t(10, 2);
    t << c.sgr;
    EXPECT_EQ(t.screen.pen().fg, c.fg) << testing::PrintToString(c.sgr);
    EXPECT_EQ(t.screen.pen().bg, c.bg) << testing::PrintToString(c.sgr);
    EXPECT_EQ(t.screen.pen().flags, c.flags) << testing::PrintToString(c.sgr);
  }
}

TEST(TerminalControls, AlternateScreenKeepsTheMainScreen) {
  FedScreen t(20, 5);
  t << "shell$ ls\r\nfile\x1B[2;3H";
  t << "\x1B[?1049h\x1B[Hvi screen\x1B[5;1Hstatus";
  EXPECT_TRUE(t.screen.alternateActive());
  EXPECT_EQ(t.row(0), "vi screen");
  t << "\r\n\r\n\r\n";
  EXPECT_EQ(t.screen.linesScrolledOff(), 0U);  // the alternate screen never reaches the scrollback
  t << "\x1B[?1049l";
  EXPECT_FALSE(t.screen.alternateActive());
  EXPECT_EQ(t.row(0), "shell$ ls");
  EXPECT_EQ(t.row(1), "file");
  EXPECT_EQ(t.screen.cursorRow(), 1);
  EXPECT_EQ(t.screen.cursorCol(), 2);
  // The next switch clears the alternate screen again.
  t << "\x1B[?1049h";
  EXPECT_EQ(t.row(0), "");
  t << "\x1B[?1049l\x1B[?47hx\x1B[?1047l";
  EXPECT_FALSE(t.screen.alternateActive());
  t << "\x1B[?47h";
  EXPECT_EQ(t.row(1), "");
}

TEST(TerminalControls, ModesAndResets) {
  FedScreen t(20, 5);
  t << "\x1B[?1;5;25l\x1B[?1h\x1B[?2004h\x1B[?1004h\x1B[?1002h\x1B[4h";
  EXPECT_TRUE(t.screen.applicationCursorKeys());
  EXPECT_TRUE(t.screen.bracketedPaste());
  EXPECT_TRUE(t.screen.focusEvents());
  EXPECT_FALSE(t.screen.cursorVisible());
  EXPECT_EQ(t.screen.mouseTracking(), 1002);
  EXPECT_TRUE(t.screen.insertMode());
  t << "\x1B[1;2;3;4;5T";
  t << "\x1B[31m\x1B[!p";
  EXPECT_FALSE(t.screen.applicationCursorKeys());
  EXPECT_FALSE(t.screen.insertMode());
  EXPECT_TRUE(t.screen.cursorVisible());
  EXPECT_TRUE(t.screen.bracketedPaste());
  EXPECT_EQ(t.screen.pen().fg, 0U);
  t << "\x1B[3;4H\x1B[1s\x1B[u";
  EXPECT_EQ(t.screen.cursorRow(), 0);  // no save had been made: home
  t << "\x1B[3;4H\x1B[s\x1B[H\x1B[u";
  EXPECT_EQ(t.screen.cursorRow(), 2);
  EXPECT_EQ(t.screen.cursorCol(), 3);
  t << "\x1B]0;" + std::string(300, 'x') + "\x07";
  EXPECT_EQ(t.screen.title().size(), 256U);
  t << "\x1B]2;a\x01"
       "b\x07";
  EXPECT_EQ(t.screen.title(), U"ab");
  t << "\x1B]1;icon\x07\x1B]7;x\x07";
  EXPECT_EQ(t.screen.title(), U"ab");
  t << "\x1B[Hx\x1B[3b";
  EXPECT_EQ(t.row(0), "xxxx");
  t << "\x1B"
       "c";
  EXPECT_EQ(t.row(0), "");
  EXPECT_FALSE(t.screen.bracketedPaste());
  EXPECT_EQ(t.screen.title(), U"ab");
  t << "\x1B#8";
  EXPECT_EQ(t.row(4), "EEEEEEEEEEEEEEEEEEEE");
}

TEST(TerminalControls, Tabs) {
  FedScreen t(20, 2);
  t << "\tA\tB\tC";
  EXPECT_EQ(t.row(0), "        A       B  C");
  t << "\r\x1B[3gx\x1B[2I";
  EXPECT_EQ(t.screen.cursorCol(), 19);
  t << "\r\x1B[5C\x1BH\x1B[Z";
  EXPECT_EQ(t.screen.cursorCol(), 0);
  t << "\x1B[10G\x1B[Z";
  EXPECT_EQ(t.screen.cursorCol(), 5);
}

}  // namespace
}  // namespace qv
