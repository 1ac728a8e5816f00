#include "terminal/screen/TerminalScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/files/SharedFixtures.h"
#include "terminal/support/TerminalFeed.h"

namespace qv {
namespace {

using test::FedScreen;

std::string lines(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "line" + std::to_string(i) + (i + 1 < count ? "\r\n" : "");
  return out;
}

TEST(TerminalScreen, LinesScrollIntoTheScrollbackWithStableNumbers) {
  FedScreen t(80, 24);
  t << lines(30);
  EXPECT_EQ(t.screen.linesScrolledOff(), 6U);  // the 30th line is written on the last row, unscrolled
  t << "\r\n";
  EXPECT_EQ(t.screen.linesScrolledOff(), 7U);
  EXPECT_EQ(t.screen.scrollbackSize(), 7U);
  EXPECT_EQ(test::lineText(t.screen.lineAt(0)), "line0");
  EXPECT_EQ(test::lineText(t.screen.lineAt(7)), "line7");
  EXPECT_EQ(t.row(0), "line7");
  EXPECT_TRUE(t.screen.lineAt(7 + 24).empty());
  // Trimmed copies: the scrollback holds only what was written.
  EXPECT_EQ(t.screen.lineAt(0).count, 5U);
  EXPECT_EQ(t.screen.scrollbackBytes(), 7U * (32 + 8 * 5));

  t << "\x1B[3J";
  EXPECT_EQ(t.screen.scrollbackSize(), 0U);
  EXPECT_EQ(t.screen.linesScrolledOff(), 7U);
  EXPECT_EQ(t.row(0), "line7");
}

TEST(TerminalScreen, ScrollbackLimitsDropTheOldestRows) {
  FedScreen none(20, 5, ScrollbackLimits{0, 1000});
  none << lines(12);
  EXPECT_EQ(none.screen.linesScrolledOff(), 7U);
  EXPECT_EQ(none.screen.scrollbackSize(), 0U);

  FedScreen byLines(20, 5, ScrollbackLimits{3, 100000});
  byLines << lines(12);
  EXPECT_EQ(byLines.screen.scrollbackSize(), 3U);
  EXPECT_EQ(test::lineText(byLines.screen.lineAt(byLines.screen.firstLine())), "line4");

  FedScreen byBytes(20, 5, ScrollbackLimits{100, 2 * (32 + 8 * 5)});
  byBytes << lines(12);
  EXPECT_EQ(byBytes.screen.scrollbackSize(), 2U);
  EXPECT_LE(byBytes.screen.scrollbackBytes(), 2U * (32 + 8 * 5));
}

TEST(TerminalScreen, AutowrapAndPendingWrap) {
  FedScreen t(10, 3);
  t << "0123456789";
  EXPECT_EQ(t.screen.cursorCol(), 9);
  EXPECT_TRUE(t.screen.pendingWrap());
  t << "a";
  EXPECT_EQ(t.row(1), "a");
  EXPECT_TRUE(t.screen.rowAt(0).wrapped);
  EXPECT_EQ(t.screen.cursorCol(), 1);

  FedScreen noWrap(10, 3);
  noWrap << "\x1B[?7l"
            "0123456789abc";
  EXPECT_EQ(noWrap.row(0), "012345678c");
  EXPECT_EQ(noWrap.row(1), "");
}

TEST(TerminalScreen, WideCharacters) {
  FedScreen t(10, 3);
  t << "\xE4\xB8\xAD";  // U+4E2D
  EXPECT_EQ(t.cell(0, 0).width, 2);
  EXPECT_EQ(t.cell(1, 0).width, 0);
  EXPECT_EQ(t.screen.cursorCol(), 2);

  // In the last column a wide character blanks it and goes to the next row.
  t << "\r\x1B[10G\xE4\xB8\xAD";
  EXPECT_EQ(t.cell(9, 0).codepoint, U' ');
  EXPECT_TRUE(t.screen.rowAt(0).wrapped);
  EXPECT_EQ(t.cell(0, 1).codepoint, U'\u4E2D');

  FedScreen noWrap(10, 3);
  noWrap << "\x1B[?7l\x1B[10G\xE4\xB8\xAD";
  EXPECT_EQ(noWrap.cell(8, 0).width, 2);
  EXPECT_EQ(noWrap.cell(9, 0).width, 0);

  // Overwriting either half blanks the other.
  FedScreen halves(10, 3);
  halves << "\xE4\xB8\xAD\xE4\xB8\xAD\x1B[1Gx\x1B[4Gy";
  EXPECT_EQ(halves.row(0), "x  y");
  for (int col = 0; col < 4; ++col) EXPECT_EQ(halves.cell(col, 0).width, 1) << col;

  // A combining mark is dropped.
  FedScreen mark(10, 3);
  mark << "e\xCC\x81"
          "f";
  EXPECT_EQ(mark.row(0), "ef");
}

// Every wide character on the screen keeps its second half right after it, and no second half stands alone.
void expectWidePairsTogether(const TerminalScreen& screen) {
  for (int row = 0; row < screen.rows(); ++row) {
    const auto line = screen.rowAt(row);
    for (std::size_t col = 0; col < line.count; ++col) {
      if (line.cells[col].width == 2) {
        EXPECT_TRUE(col + 1 < line.count && line.cells[col + 1].width == 0)
            << "lead at " << col << "," << row;
      }
      if (line.cells[col].width == 0) {
        EXPECT_TRUE(col > 0 && line.cells[col - 1].width == 2) << "lone half at " << col << "," << row;
      }
    }
  }
}

TEST(TerminalScreen, WideCharactersStayWholeThroughInsertModeAndResize) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  // Fed as the parser's fuzz target feeds it: two size bytes, then the output with a resize half way.
  std::ifstream in(test::sharedFixture("terminal/wide-insert-resize.bin"), std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(data.size(), 2U);
  const auto first = static_cast<std::uint8_t>(data[0]);
  const auto second = static_cast<std::uint8_t>(data[1]);
  FedScreen t(first % 120, second % 60, ScrollbackLimits{200, 64 * 1024});
  for (std::size_t i = 2; i < data.size(); ++i) {
    t.parser.feed(static_cast<std::uint8_t>(data[i]), t.screen);
    if (i == data.size() / 2) t.screen.resize(second % 90, first % 40);
  }
  expectWidePairsTogether(t.screen);
}

TEST(TerminalScreen, InsertingBeforeAWideCharacterMovesItWhole) {
  // Insert mode, and an insert of blanks, on the first half: the character moves right whole.
  for (const char* insert : {"\x1B[4hx", "\x1B[@"}) {
    FedScreen t(6, 2);
    t << "\xE4\xB8\xAD\x1B[1G" << insert;
    EXPECT_EQ(t.cell(1, 0).codepoint, U'\u4E2D') << insert;
    EXPECT_EQ(t.cell(1, 0).width, 2) << insert;
    EXPECT_EQ(t.cell(2, 0).width, 0) << insert;
    expectWidePairsTogether(t.screen);
  }
  // On the second half the character is split: both halves become blanks.
  FedScreen half(6, 2);
  half << "\xE4\xB8\xAD\x1B[2G\x1B[@";
  EXPECT_EQ(half.row(0), "");
  expectWidePairsTogether(half.screen);
}

TEST(TerminalScreen, ShrinkingTheHeight) {
  FedScreen low(80, 24);
  low << lines(21);
  ASSERT_EQ(low.screen.cursorRow(), 20);
  low.screen.resize(80, 10);
  EXPECT_EQ(low.screen.linesScrolledOff(), 11U);
  EXPECT_EQ(low.screen.cursorRow(), 9);
  EXPECT_EQ(low.row(9), "line20");

  FedScreen high(80, 24);
  high << lines(4);
  high.screen.resize(80, 10);
  EXPECT_EQ(high.screen.linesScrolledOff(), 0U);
  EXPECT_EQ(high.screen.cursorRow(), 3);
  EXPECT_EQ(high.row(0), "line0");
}

TEST(TerminalScreen, NarrowingAndWideningDoesNotBringBackCutText) {
  FedScreen t(20, 3);
  t << "abcdefghij\x1B[2;1H\tX";
  t.screen.resize(5, 3);
  EXPECT_EQ(t.row(0), "abcde");
  t.screen.resize(20, 3);
  EXPECT_EQ(t.row(0), "abcde");
  EXPECT_EQ(t.screen.tabStops()[16], 1);
}

TEST(TerminalScreen, StylesFallBackWhenTheTableIsFull) {
  FedScreen t(1000, 5);
  // 4,100 different colours, each on a cell of its own, so none can be compacted away.
  for (int i = 0; i < 4100; ++i) {
    t << "\x1B[" + std::to_string(i / 1000 + 1) + ";" + std::to_string(i % 1000 + 1) + "H";
    t << "\x1B[38;2;" + std::to_string(i % 256) + ";" + std::to_string(i / 256) + ";1mx";
  }
  EXPECT_EQ(t.screen.styles().size(), TerminalScreen::kMaxStyles);
  EXPECT_NE(t.cell(94, 4).style, 0);  // the 4,095th colour took the last entry
  EXPECT_EQ(t.cell(95, 4).style, 0);  // the table was full from then on
  EXPECT_EQ(t.cell(99, 4).style, 0);
  EXPECT_NE(t.cell(0, 0).style, 0);
  // Once the screen is cleared, compaction frees the entries again.
  t << "\x1B[0m\x1B[2J\x1B[3J\x1B[38;5;99mz";
  EXPECT_NE(t.cell(t.screen.cursorCol() - 1, t.screen.cursorRow()).style, 0);
  EXPECT_LT(t.screen.styles().size(), 10U);
}

TEST(TerminalScreen, RepliesAreBounded) {
  FedScreen t(80, 24);
  for (int i = 0; i < 1100; ++i) t << "\x1B[5n";
  EXPECT_EQ(t.screen.replies().size(), 4096U);  // four bytes each: a whole number fit
  t << "\x1B[c";
  EXPECT_EQ(t.screen.replies().size(), 4096U);
  EXPECT_EQ(t.screen.takeReplies().size(), 4096U);
  EXPECT_TRUE(t.screen.replies().empty());
}

}  // namespace
}  // namespace qv
