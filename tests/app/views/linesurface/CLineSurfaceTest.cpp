/*
 * Drives a CLineSurface with paints, wheel turns, clicks, drags and keys, then checks the rows it
 * prepared, its scroll position and the offsets it reported. Most tests call make, change the
 * surface, call paint and read shownRows, whose contents are checked after a paint. Offsets count
 * from the start of the whole text with line feeds included, while columns in a prepared row count
 * from that row's start. Handlers such as caretPlaced are lambdas that collect their arguments in
 * local variables of the test.
 */
#include "app/views/linesurface/CLineSurface.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

// A parent that counts the wheel turns a surface passes on.
class WheelCountingParent : public QWidget {
 public:
  int wheels = 0;

 protected:
  // Accepting the event ends its way up the parent chain, so one turn passed on counts once.
  void wheelEvent(QWheelEvent* event) override {
    ++wheels;
    event->accept();
  }
};

// The surface is null until make has run, so paint must not be called before it. Tests that need
// another parent or no window build their own surface from context.
class CLineSurfaceTest : public ::testing::Test {
 protected:
  // Replaces any earlier surface, handlers included. The closing paint lets a test read shownRows
  // straight away.
  void make(std::u16string text, bool wrap, QSize size = QSize(300, 120)) {
    surface = std::make_unique<CLineSurface>(*context);
    surface->resize(size);
    surface->setWrap(wrap);
    surface->setText(std::move(text));
    surface->show();
    paint();
  }
  // Grabbing renders the viewport at once, without waiting for the event loop.
  QImage paint() { return surface->viewport()->grab().toImage(); }
  float charWidth() const { return context->metrics.charWidth; }
  float rowHeight() const { return context->metrics.lineHeight; }
  // Gives a viewport point a tenth into the column, past a left margin of 2 pixels, and halfway
  // down the row. With characters 8 wide and rows 16 high, cell(1, 3) is x = 2 + 3.1 * 8 = 26 and
  // y = 24. Row and column count from the visible corner, so they match text positions only while
  // nothing is scrolled.
  QPoint cell(int row, int column) const {
    return QPoint(static_cast<int>(2 + (static_cast<float>(column) + 0.1f) * charWidth()),
                  static_cast<int>((static_cast<float>(row) + 0.5f) * rowHeight()));
  }
  // The delta is an angle in which 120 is one wheel notch, and a negative y scrolls down. The
  // event is delivered before the call returns, so the result can be checked on the next line.
  void sendWheel(QWidget* target, QPoint delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(QPointF(10, 10), QPointF(target->mapToGlobal(QPoint(10, 10))), QPoint(), delta,
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }

  // Declared before surface, so it is destroyed after the surface that was built on it.
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::unique_ptr<CLineSurface> surface;
};

TEST_F(CLineSurfaceTest, TextSplitsAtLineFeedsThatBelongToNoLine) {
  struct Case {
    std::u16string_view text;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> lines;
    std::uint32_t longest;
  };
  // A line feed takes up an offset but is in no line's length: in "ab\n" it sits at 2, and the
  // empty line after it starts at 3. Even an empty text has one line.
  const Case cases[] = {
      {u"", {{0, 0}}, 0},
      {u"abc", {{0, 3}}, 3},
      {u"ab\n", {{0, 2}, {3, 0}}, 2},
      {u"a\n\nxyz1", {{0, 1}, {2, 0}, {3, 4}}, 4},
  };
  // One surface takes all the cases, so setText must replace the old lines and reset the longest
  // length, which falls from 3 to 2 between the second and third case.
  CLineSurface s(*context);
  for (const Case& c : cases) {
    s.setText(std::u16string(c.text));
    std::vector<std::pair<std::uint64_t, std::uint32_t>> got;
    for (const SurfaceLine& line : s.lines()) got.emplace_back(line.start, line.length);
    EXPECT_EQ(got, c.lines) << toUtf8(c.text);
    EXPECT_EQ(s.longestLine(), c.longest) << toUtf8(c.text);
  }
}

TEST_F(CLineSurfaceTest, AnEmptyTextPaintsOnlyThePlaceholderAndIgnoresClicks) {
  make(u"", false);
  int placed = 0;
  surface->caretPlaced = [&placed](std::uint64_t) { ++placed; };
  const QImage blank = paint();
  surface->setPlaceholder(u"Nothing to show");
  const QImage withPlaceholder = paint();
  // The text still has one empty line, but no row is prepared for it.
  EXPECT_EQ(surface->shownRows().count, 0u);
  EXPECT_NE(blank, withPlaceholder);  // the message is drawn
  QTest::mouseClick(surface->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_EQ(placed, 0);
  EXPECT_EQ(surface->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CLineSurfaceTest, UnwrappedRowsAreCutAtTheVisibleColumnsAndScrollSideways) {
  const std::u16string line(200, u'x');
  make(line + u"\nshort", false);
  // The reference stays valid across paints and shows the rows of the latest one.
  const TailRowCache& rows = surface->shownRows();
  ASSERT_EQ(rows.count, 2u);
  EXPECT_EQ(rows.rows[0].text.size(), surface->visibleColumns() + 2);
  EXPECT_EQ(rows.rows[1].text, u"short");
  EXPECT_TRUE(surface->horizontalScrollBar()->isEnabled());
  surface->scrollBy(10, 0);
  paint();
  EXPECT_EQ(surface->firstColumn(), 10u);
  EXPECT_EQ(rows.rows[0].startChar, 10u);
  EXPECT_EQ(rows.rows[1].text, u"");  // the short line ends before the scroll
  surface->scrollBy(1'000, 0);
  // The scroll stops two columns past the end of the longest line: with 40 visible columns the
  // limit is 200 - 40 + 2 = 162.
  EXPECT_EQ(surface->firstColumn(), 200 - surface->visibleColumns() + 2);
}

TEST_F(CLineSurfaceTest, TheCaretSitsAtTheEndOfAWrappedLineAndAtTheStartOfTheRowAfterAWrapPoint) {
  make(u"alpha beta gamma delta epsilon zeta eta theta iota kappa\nnext", true, QSize(120, 300));
  const TailRowCache& rows = surface->shownRows();
  ASSERT_GT(rows.count, 3u);
  // The first wrap point of the first line.
  ASSERT_TRUE(rows.rows[1].continuation);
  // This offset is both the end of row 0 and the start of row 1; the caret must choose the later
  // row.
  const std::uint64_t wrapPoint = rows.rows[1].startChar;
  surface->setMarks({wrapPoint, true}, {});
  paint();
  EXPECT_TRUE(rows.caretFound);
  EXPECT_EQ(rows.caretRow, 1u);
  EXPECT_EQ(rows.caretColumn, 0u);
  // The end of the first line: its last row, after its last character.
  const std::uint64_t lineEnd = surface->lines()[0].length;
  // The first line starts at 0, so its length is also the offset of its line feed. No row of the
  // same line follows, so the caret stays behind the last character.
  surface->setMarks({lineEnd, true}, {});
  paint();
  std::uint64_t lastRow = 0;
  while (rows.rows[lastRow].hasMore) ++lastRow;
  EXPECT_EQ(rows.caretRow, lastRow);
  EXPECT_EQ(rows.caretColumn, rows.rows[lastRow].text.size());
  EXPECT_TRUE(surface->renderer().caretDrawn());
}

TEST_F(CLineSurfaceTest, RowCountForWidthWrapsLongLinesAndCountsLinesWithoutWrap) {
  make(std::u16string(100, u'w') + u"\nb", true);
  const std::uint64_t narrow = surface->rowCountForWidth(static_cast<int>(12 * charWidth() + 2));
  const std::uint64_t wide = surface->rowCountForWidth(static_cast<int>(200 * charWidth() + 2));
  EXPECT_GT(narrow, 8u);  // 100 letters at 11 columns a row, then "b"
  EXPECT_EQ(wide, 2u);
  // Without wrap the width has no say: even 10 pixels give one row per line.
  surface->setWrap(false);
  EXPECT_EQ(surface->rowCountForWidth(10), 2u);
}

TEST_F(CLineSurfaceTest, ColourRunsAndMarksAreClippedToEachRow) {
  make(u"key=value\nsecond line", false);
  // Runs are start, end (exclusive) and style, handed over out of order on purpose, yet the rows
  // list them sorted. The second line starts at 10, so the run 4 to 15 becomes 4 to 9 in the first
  // row and 0 to 5 in the second.
  surface->setColourRuns({{4, 15, 2}, {0, 3, 1}});
  surface->setMarks({}, {{8, 12, 5}});
  paint();
  const TailRowCache& rows = surface->shownRows();
  ASSERT_EQ(rows.count, 2u);
  const std::vector<StyleSpan> first{{0, 3, TextStyle::Key}, {4, 9, TextStyle::Scalar}};
  EXPECT_EQ(rows.rows[0].styles, first);
  const std::vector<StyleSpan> second{{0, 5, TextStyle::Scalar}};
  EXPECT_EQ(rows.rows[1].styles, second);
  const std::vector<HighlightSpan> markFirst{{8, 9, 5}};
  EXPECT_EQ(rows.rows[0].highlights, markFirst);
  const std::vector<HighlightSpan> markSecond{{0, 2, 5}};
  EXPECT_EQ(rows.rows[1].highlights, markSecond);
}

TEST_F(CLineSurfaceTest, AMarkOnAnEmptyLineCountsAsOneCharacterWide) {
  make(u"a\n\nb", false);
  // The mark covers just the line feed at offset 2. Cut to the empty line it would have no width,
  // so it is widened to one column.
  surface->setMarks({}, {{2, 3, 1}});
  paint();
  const std::vector<HighlightSpan> expected{{0, 1, 1}};
  EXPECT_EQ(surface->shownRows().rows[1].highlights, expected);
}

TEST_F(CLineSurfaceTest, WithASingleUnwrappedLineTheWheelScrollsSidewaysByEightColumns) {
  make(std::u16string(300, u'x'), false);
  sendWheel(surface->viewport(), QPoint(0, -120));
  EXPECT_EQ(surface->firstColumn(), 8u);
  sendWheel(surface->viewport(), QPoint(0, -60));  // half a notch waits
  EXPECT_EQ(surface->firstColumn(), 8u);
  // The two halves add up to a full notch, which moves the next eight columns.
  sendWheel(surface->viewport(), QPoint(0, -60));
  EXPECT_EQ(surface->firstColumn(), 16u);
}

TEST_F(CLineSurfaceTest, TheWheelScrollsThreeRowsAndShiftScrollsColumns) {
  std::u16string text;
  for (int i = 0; i < 40; ++i)
    text += u"line with some words and more words, longer than the view is wide " +
            utf8ToUtf16(std::to_string(i)) + u"\n";
  make(text, false);
  // Two notches of three rows each give row 6; the single notch back gives row 3.
  sendWheel(surface->viewport(), QPoint(0, -240));
  EXPECT_EQ(surface->topRow(), 6u);
  sendWheel(surface->viewport(), QPoint(0, 120));
  EXPECT_EQ(surface->topRow(), 3u);
  sendWheel(surface->viewport(), QPoint(0, -120), Qt::ShiftModifier);
  EXPECT_EQ(surface->topRow(), 3u);
  EXPECT_GT(surface->firstColumn(), 0u);
}

TEST_F(CLineSurfaceTest, AWrappedTextThatFitsPassesWheelTurnsToItsParent) {
  WheelCountingParent parent;
  parent.resize(400, 300);
  // The parent owns the child and deletes it, so no smart pointer may hold it here.
  auto* child = new CLineSurface(*context, &parent);
  child->setGeometry(0, 0, 300, 200);
  child->setWrap(true);
  child->setText(u"two short\nlines");
  parent.show();
  sendWheel(child->viewport(), QPoint(0, -120));
  EXPECT_EQ(parent.wheels, 1);
  EXPECT_EQ(child->topRow(), 0u);
}

TEST_F(CLineSurfaceTest, DraggingBelowTheBottomEdgeScrollsDownOneRowPerMove) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"row text\n";
  make(text, false);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> drags;
  surface->rangeDragged = [&drags](std::uint64_t from, std::uint64_t to) { drags.emplace_back(from, to); };
  QTest::mousePress(surface->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 2));
  // Every move goes to this same point, five pixels below the viewport, so the scrolling comes
  // from the number of moves and not from their distance.
  const QPoint below(cell(0, 2).x(), surface->viewport()->height() + 5);
  for (int i = 1; i <= 3; ++i) {
    QMouseEvent move(QEvent::MouseMove, QPointF(below), QPointF(surface->viewport()->mapToGlobal(below)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface->viewport(), &move);
    EXPECT_EQ(surface->topRow(), static_cast<std::uint64_t>(i));
  }
  QTest::mouseRelease(surface->viewport(), Qt::LeftButton, Qt::NoModifier, below);
  // Only the moves report a range; the press and the release add none.
  ASSERT_EQ(drags.size(), 3u);
  EXPECT_EQ(drags.front().first, 2u);
  EXPECT_GT(drags.back().second, drags.front().second);  // the drag reaches further down
}

TEST_F(CLineSurfaceTest, ClicksPlaceTheCaretOrExtendAndASelectableSurfaceSelects) {
  make(u"first line\nsecond line", false);
  std::vector<std::uint64_t> placed;
  std::vector<std::uint64_t> extended;
  surface->caretPlaced = [&placed](std::uint64_t offset) { placed.push_back(offset); };
  surface->extendTo = [&extended](std::uint64_t offset) { extended.push_back(offset); };
  QTest::mouseClick(surface->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 3));
  QTest::mouseClick(surface->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(0, 5));
  // Below the last line: the end of the last line.
  QTest::mouseClick(surface->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(cell(0, 3).x(), surface->viewport()->height() - 2));
  // The second line starts at 11, so its column 3 is offset 14. The click below the text gives 11
  // + 11 = 22, whatever its column.
  EXPECT_EQ(placed, (std::vector<std::uint64_t>{14, 22}));
  EXPECT_EQ(extended, (std::vector<std::uint64_t>{5}));

  surface->setSelectable(true);
  QTest::mouseClick(surface->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 1));
  QTest::mouseClick(surface->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell(1, 6));
  EXPECT_TRUE(surface->hasSelection());
  // The selection runs from offset 1 to 11 + 6 = 17 and keeps the line feed between the lines.
  EXPECT_EQ(surface->selectedText(), u"irst line\nsecond");
  const QImage image = paint();
  const QColor selection = context->color(kPaletteSelection);
  const QColor shown = image.pixelColor(cell(0, 4));
  EXPECT_NE(shown, context->color(kViewBackground));
  EXPECT_NEAR(shown.blue(), selection.blue(), 80);
  surface->setSelectable(false);
  EXPECT_FALSE(surface->hasSelection());
}

TEST_F(CLineSurfaceTest, ADoubleClickSelectsTheRunOfWordCharactersOnly) {
  make(u"at user@host.example-1/a:b\\c_d, next", false);
  surface->setSelectable(true);
  QTest::mouseDClick(surface->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 10));
  EXPECT_EQ(surface->selectedText(), u"user@host.example-1/a:b\\c_d");
  // Without its own selection the surface asks its owner.
  surface->setSelectable(false);
  std::vector<std::uint64_t> words;
  surface->wordAt = [&words](std::uint64_t offset) { words.push_back(offset); };
  QTest::mouseDClick(surface->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0, 1));
  EXPECT_EQ(words, (std::vector<std::uint64_t>{1}));
}

TEST_F(CLineSurfaceTest, TabGoesToTheOwnerWithTheShiftState) {
  make(u"text", false);
  std::vector<bool> tabs;
  surface->tabPressed = [&tabs](bool shift) { tabs.push_back(shift); };
  surface->setFocus();
  QTest::keyClick(surface.get(), Qt::Key_Tab);
  // Qt reports Shift+Tab as its own key, Backtab, so both keys must reach the handler.
  QTest::keyClick(surface.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(tabs, (std::vector<bool>{false, true}));
}

TEST_F(CLineSurfaceTest, TheCaretIsBroughtIntoViewSidewaysAndDownwards) {
  std::u16string text;
  for (int i = 0; i < 50; ++i)
    text += u"0123456789012345678901234567890123456789012345678901234567890123456789\n";
  make(text, false, QSize(200, 100));
  // 70 digits and the line feed, so the caret offset below means row 40, column 60.
  const std::uint64_t lineLength = 71;
  surface->setMarks({40 * lineLength + 60, true}, {});
  surface->ensureCaretVisible();
  // The view moves just far enough to make the caret's row the last visible one: with 5 visible
  // rows the top row is 36.
  EXPECT_EQ(surface->topRow(), 40 - surface->visibleRows() + 1);
  EXPECT_GT(surface->firstColumn(), 0u);
  EXPECT_LE(surface->firstColumn(), 60u);
  EXPECT_LT(60u, surface->firstColumn() + surface->visibleColumns());
  surface->setMarks({0, true}, {});
  surface->ensureCaretVisible();
  EXPECT_EQ(surface->topRow(), 0u);
  EXPECT_EQ(surface->firstColumn(), 0u);
}

TEST_F(CLineSurfaceTest, IdleScrollBarsAreHiddenOrDisabledAndTheVerticalOneCanStayEmpty) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"line\n";
  make(u"one line", false);
  EXPECT_FALSE(surface->verticalScrollBar()->isEnabled());
  EXPECT_EQ(surface->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  surface->setHideIdleScrollBars(true);
  EXPECT_EQ(surface->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  surface->setText(text);
  paint();
  EXPECT_TRUE(surface->verticalScrollBar()->isEnabled());
  // At the maximum the last row sits at the bottom of the view, with no blank rows below it.
  EXPECT_EQ(surface->verticalScrollBar()->maximum(),
            static_cast<int>(surface->totalRows() - surface->visibleRows()));
  // The bar is disabled although the text is still taller than the view.
  surface->setNoVerticalScroll(true);
  EXPECT_FALSE(surface->verticalScrollBar()->isEnabled());
}

TEST_F(CLineSurfaceTest, AHugeTextPreparesOnlyTheVisibleRows) {
  std::u16string text;
  text.reserve(2'000'000);
  for (int i = 0; i < 100'000; ++i) text += u"a line of the huge text\n";
  make(std::move(text), true);
  // One row more than fits is prepared, however long the text is.
  EXPECT_EQ(surface->shownRows().count, surface->visibleRows() + 1);
  surface->scrollBy(0, 1'000'000);
  paint();
  EXPECT_EQ(surface->topRow(), surface->totalRows() - surface->visibleRows());
  // The final line feed opens an empty last line, which proves that the far too large scroll ended
  // at the very bottom.
  EXPECT_EQ(surface->shownRows().rows[surface->shownRows().count - 1].text, u"");
}

}  // namespace
}  // namespace qv::app
