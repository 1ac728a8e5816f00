#include "app/views/caret/CaretLineModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/views/ViewTestDocument.h"

namespace qv {
namespace {

using test::ViewTestDocument;
using Move = std::function<Status(CaretLineModel&)>;

const Move kLeft = [](CaretLineModel& m) { return m.moveByCharacter(-1, false); };
const Move kRight = [](CaretLineModel& m) { return m.moveByCharacter(1, false); };
const Move kWordLeft = [](CaretLineModel& m) { return m.moveByWord(-1, false); };
const Move kWordRight = [](CaretLineModel& m) { return m.moveByWord(1, false); };
const Move kHome = [](CaretLineModel& m) { return m.moveToLineStart(false); };
const Move kEnd = [](CaretLineModel& m) { return m.moveToLineEnd(false); };
const Move kUp = [](CaretLineModel& m) { return m.moveVertically(-1, false); };
const Move kDown = [](CaretLineModel& m) { return m.moveVertically(1, false); };

// Runs `move` and gives the caret; the anchor follows it, since no move here extends.
std::uint64_t step(ViewTestDocument& doc, const Move& move) {
  CaretLineModel model = doc.caret();
  const Status moved = move(model);
  EXPECT_TRUE(moved) << toUtf8(errorText(moved.error()));
  EXPECT_EQ(doc.view.anchor, doc.view.caret);
  return doc.view.caret;
}

TEST(CaretLineModelTest, CharacterMovesStopAtLineEndsAndCharacterBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t from;
    const Move* move;
    std::uint64_t to;
  };
  const std::string emoji =
      "a\xF0\x9F\x98\x80"
      "b\n";  // a, U+1F600 (4 bytes), b
  const Case cases[] = {
      {"right to the content end before CR LF", "ab\r\ncd", 1, &kRight, 2},
      {"right from the content end to the next line", "ab\r\ncd", 2, &kRight, 4},
      {"left from a line start to the previous content end", "ab\r\ncd", 4, &kLeft, 2},
      {"left at the data start stays", "ab\r\ncd", 0, &kLeft, 0},
      {"right at the data end stays", "ab\r\ncd", 6, &kRight, 6},
      {"right over a surrogate pair", emoji, 1, &kRight, 5},
      {"left over a surrogate pair", emoji, 5, &kLeft, 1},
  };
  for (const Case& c : cases) {
    ViewTestDocument doc(c.text);
    doc.placeAt(c.from);
    EXPECT_EQ(step(doc, *c.move), c.to) << c.name;
  }
}

TEST(CaretLineModelTest, RightCrossesThePiecesOfALineCutAtTheMaximumLength) {
  // The scanner cuts this 40-byte line into pieces at 16 and 32.
  ViewTestDocument doc(std::string(40, 'x') + "\nend\n", 16);
  doc.placeAt(15);
  EXPECT_EQ(step(doc, kRight), 16u);
  EXPECT_TRUE(doc.view.caretAffinity);  // shows at the end of the first row
  EXPECT_EQ(step(doc, kRight), 17u);    // one character into the next piece
  EXPECT_FALSE(doc.view.caretAffinity);
  EXPECT_EQ(step(doc, kLeft), 16u);
  EXPECT_EQ(step(doc, kLeft), 15u);
}

TEST(CaretLineModelTest, WordMovesStopAtPunctuationAndWordStarts) {
  ViewTestDocument doc("abc,  def\nxyz");
  const std::uint64_t right[] = {3, 6, 9, 10, 13, 13};
  for (const std::uint64_t expected : right) EXPECT_EQ(step(doc, kWordRight), expected);
  const std::uint64_t left[] = {10, 9, 6, 3, 0, 0};
  for (const std::uint64_t expected : left) EXPECT_EQ(step(doc, kWordLeft), expected);
}

TEST(CaretLineModelTest, HomeAndEndWorkOnWrappedRows) {
  ViewTestDocument doc("aaaa bbbb cccc\nnext\n");
  doc.wrapAt(10);  // rows "aaaa bbbb " and "cccc"
  doc.placeAt(2);
  EXPECT_EQ(step(doc, kEnd), 10u);
  EXPECT_TRUE(doc.view.caretAffinity);
  {
    CaretLineModel model = doc.caret();
    ASSERT_TRUE(model.readCaretLine());
    EXPECT_EQ(model.caretRow(), 0u);  // at the end of the first row, not the start of the second
  }
  EXPECT_EQ(step(doc, kHome), 0u);
  doc.placeAt(12);
  EXPECT_EQ(step(doc, kHome), 10u);
  EXPECT_EQ(step(doc, kEnd), 14u);  // the line's last row ends at its text
}

TEST(CaretLineModelTest, VerticalMovesKeepTheGoalColumnAndStopAtTheEnds) {
  ViewTestDocument doc("abcdef\nab\nabcdef\n");
  doc.placeAt(5);
  EXPECT_EQ(step(doc, kDown), 9u);   // "ab" is shorter: its end
  EXPECT_EQ(step(doc, kDown), 15u);  // back at column 5
  EXPECT_EQ(step(doc, kDown), 16u);  // the last line: its end
  doc.placeAt(3);
  EXPECT_EQ(step(doc, kUp), 0u);  // the first line: its start
}

TEST(CaretLineModelTest, RowMovesKeepTheColumnWithinWrappedRows) {
  ViewTestDocument doc("aaaa bbbb cccc\nxy\n");
  doc.wrapAt(10);
  doc.placeAt(2);
  EXPECT_EQ(step(doc, kDown), 12u);  // second row, column 2
  EXPECT_EQ(step(doc, kDown), 17u);  // "xy" has only two columns
  EXPECT_EQ(step(doc, kUp), 12u);    // the goal column was kept
}

TEST(CaretLineModelTest, AMoveWithoutShiftCollapsesTheSelection) {
  ViewTestDocument doc("hello world\n");
  doc.view.anchor = 2;
  doc.view.caret = 7;
  EXPECT_EQ(step(doc, kLeft), 2u);
  doc.view.anchor = 7;
  doc.view.caret = 2;
  EXPECT_EQ(step(doc, kRight), 7u);
}

TEST(CaretLineModelTest, ExtendingKeepsTheAnchor) {
  ViewTestDocument doc("hello world\n");
  doc.placeAt(0);
  CaretLineModel model = doc.caret();
  ASSERT_TRUE(model.moveByWord(1, true));
  EXPECT_EQ(doc.view.anchor, 0u);
  EXPECT_EQ(doc.view.caret, 6u);
}

TEST(CaretLineModelTest, DocumentEndMarksTheCaretAsFollowingTheEnd) {
  ViewTestDocument doc("one\ntwo\n");
  doc.placeAt(1);
  CaretLineModel model = doc.caret();
  ASSERT_TRUE(model.moveToDocumentEnd(false));
  EXPECT_EQ(doc.view.caret, 7u);  // before the final terminator
  EXPECT_TRUE(doc.view.caretAtEnd);
  ASSERT_TRUE(model.moveToDocumentStart(false));
  EXPECT_EQ(doc.view.caret, 0u);
  EXPECT_FALSE(doc.view.caretAtEnd);
}

TEST(CaretLineModelTest, AnOffsetInsideACharacterGoesToItsStart) {
  ViewTestDocument doc(
      "a\xF0\x9F\x98\x80"
      "b\n");
  CaretLineModel model = doc.caret();
  ASSERT_TRUE(model.caretFromOffset(3, false, false));
  EXPECT_EQ(doc.view.caret, 1u);
  ASSERT_TRUE(model.caretFromOffset(100, false, false));
  EXPECT_EQ(doc.view.caret, 6u);  // limited to the data and its last line's text
}

TEST(CaretLineModelTest, MovesOverALongLineLoadWindowsOfIt) {
  const std::string word(100'000, 'w');
  ViewTestDocument doc("a\n" + word + "\nb\n", 1 << 20);
  doc.placeAt(2);
  EXPECT_EQ(step(doc, kEnd), 100'002u);
  EXPECT_EQ(step(doc, kLeft), 100'001u);
  EXPECT_EQ(step(doc, kWordLeft), 2u);  // back over the whole word, window by window
  EXPECT_EQ(step(doc, kWordRight), 100'002u);
  EXPECT_EQ(step(doc, kRight), 100'003u);
}

TEST(CaretLineModelTest, LinesCoveringARange) {
  test::ScannerFixture fixture("one\ntwo\nthree\n");
  struct Case {
    std::uint64_t begin;
    std::uint64_t end;
    std::uint64_t start;
    std::uint64_t stop;
  };
  const Case cases[] = {{5, 9, 4, 13}, {5, 5, 4, 7}, {0, 14, 0, 13}, {4, 8, 4, 7}};
  for (const Case& c : cases) {
    auto covered = linesCovering(fixture.scanner, c.begin, c.end);
    ASSERT_TRUE(covered);
    EXPECT_TRUE(covered->found);
    EXPECT_EQ(covered->start, c.start) << c.begin << "-" << c.end;
    EXPECT_EQ(covered->end, c.stop) << c.begin << "-" << c.end;
  }
}

}  // namespace
}  // namespace qv
