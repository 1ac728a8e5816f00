#include "terminal/query/TerminalQueries.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/support/TerminalFeed.h"

namespace qv {
namespace {

using test::FedScreen;

std::string lines(int first, int count) {
  std::string out;
  for (int i = first; i < first + count; ++i) out += "row" + std::to_string(i) + "\r\n";
  return out;
}

TEST(TerminalQueries, FrameCaptureFollowsTheScrollOffset) {
  FedScreen t(10, 4);
  t << lines(0, 104);  // 100 rows in the scrollback after 104 line feeds on a 4-row screen... and one more
  const auto held = static_cast<std::int64_t>(t.screen.scrollbackSize());
  ASSERT_EQ(held, 101);
  TerminalFrame frame;
  captureTerminalFrame(t.screen, frame, {}, 5);
  EXPECT_EQ(frame.at(0, 0).codepoint, U'r');
  EXPECT_EQ(frame.at(3, 0).codepoint, U'9');  // row96: scrollback row 96 of 0..100
  EXPECT_EQ(frame.at(4, 0).codepoint, U'6');
  EXPECT_EQ(frame.cursorRow, -1);
  captureTerminalFrame(t.screen, frame, {}, 0);
  EXPECT_EQ(frame.cursorRow, 3);
  EXPECT_EQ(frame.cursorCol, 0);
  captureTerminalFrame(t.screen, frame, {}, 100000);
  EXPECT_EQ(frame.at(3, 0).codepoint, U'0');  // the oldest row held: row0

  t << "\x1B[?1049h\x1B[Halt";
  captureTerminalFrame(t.screen, frame, {}, 5);
  EXPECT_EQ(frame.at(0, 0).codepoint, U'a');
  EXPECT_EQ(frame.cursorCol, 3);

  TerminalSelection selection{{t.screen.firstLine() + 101, 2}, {t.screen.firstLine() + 102, 1}, false, true};
  t << "\x1B[?1049l";
  captureTerminalFrame(t.screen, frame, selection, 0);
  EXPECT_EQ(frame.spans[0], (std::pair<std::int32_t, std::int32_t>{2, 9}));
  EXPECT_EQ(frame.spans[1], (std::pair<std::int32_t, std::int32_t>{0, 1}));
  EXPECT_EQ(frame.spans[2], (std::pair<std::int32_t, std::int32_t>{-1, -1}));
  selection.block = true;
  captureTerminalFrame(t.screen, frame, selection, 0);
  EXPECT_EQ(frame.spans[0], (std::pair<std::int32_t, std::int32_t>{1, 2}));
}

TEST(TerminalQueries, SelectionText) {
  FedScreen t(10, 4);
  t << "abcdefgh  ij\r\nline two\r\nthree";
  const auto base = static_cast<std::int64_t>(t.screen.linesScrolledOff());
  // From the middle of a wrapped row into the next: no line break, trailing blanks kept.
  EXPECT_EQ(selectionText(t.screen, {base, 4}, {base + 1, 1}, false), U"efgh  ij");
  EXPECT_EQ(selectionText(t.screen, {base + 2, 7}, {base + 1, 0}, false), U"ij\r\nline two");
  EXPECT_EQ(selectionText(t.screen, {base + 2, 0}, {base + 3, 9}, false), U"line two\r\nthree");
  EXPECT_EQ(selectionText(t.screen, {base, 0}, {base + 3, 2}, true), U"abc\r\nij\r\nlin\r\nthr");
}

TEST(TerminalQueries, WordBounds) {
  FedScreen t(40, 2);
  t << "open C:\\Logs\\app.log (abc) x";
  EXPECT_EQ(wordBounds(t.screen, 0, 8), (std::pair<std::int32_t, std::int32_t>{5, 19}));
  EXPECT_EQ(wordBounds(t.screen, 0, 22), (std::pair<std::int32_t, std::int32_t>{22, 24}));
  EXPECT_EQ(wordBounds(t.screen, 0, 4), (std::pair<std::int32_t, std::int32_t>{4, 4}));
  EXPECT_EQ(wordBounds(t.screen, 0, 39), (std::pair<std::int32_t, std::int32_t>{39, 39}));
}

TEST(TerminalQueries, Find) {
  FedScreen t(10, 3);
  t << "abab\r\nxAB\r\n\xC3\xA4";
  auto next = [&](TerminalPos start, bool backwards, bool matchCase, std::u16string_view needle = u"ab") {
    return findInScreen(t.screen, needle, start, backwards, matchCase);
  };
  auto found = next({0, -1}, false, true);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.from, (TerminalPos{0, 0}));
  EXPECT_EQ(found.to, (TerminalPos{0, 1}));
  found = next(found.from, false, true);
  EXPECT_EQ(found.from, (TerminalPos{0, 2}));
  EXPECT_FALSE(next(found.from, false, true).found);  // "AB" only without matching case
  EXPECT_EQ(next(found.from, false, false).from, (TerminalPos{1, 1}));
  EXPECT_FALSE(next({0, -1}, false, false, u"\u00C4").found);
  EXPECT_TRUE(next({0, -1}, false, false, u"\u00E4").found);
  EXPECT_EQ(next({3, 0}, true, true).from, (TerminalPos{0, 2}));
  EXPECT_FALSE(next({0, 0}, true, true).found);  // no wrap-around past the first line
  EXPECT_FALSE(next({0, 0}, false, true, u"").found);
}

}  // namespace
}  // namespace qv
