#include "app/views/navigation/TextNavigator.h"

#include <gtest/gtest.h>

#include <string>

#include "app/views/ViewTestDocument.h"

namespace qv {
namespace {

using test::ViewTestDocument;

// Ten lines of six bytes: line i starts at 6 i.
std::string tenLines() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line" + std::to_string(i) + "\n";
  return text;
}

TEST(TextNavigatorTest, RowCountsFollowTheWrapWidth) {
  ViewTestDocument doc("aaaa bbbb cccc\n" + std::string(30, 'w') + "\nshort\n");
  doc.wrapAt(10);
  TextNavigator navigator = doc.navigator();
  EXPECT_EQ(navigator.rowCount(0).value(), 2u);
  EXPECT_EQ(navigator.rowCount(15).value(), 3u);  // a 30-character word, every 10 characters
  EXPECT_EQ(navigator.rowCount(46).value(), 1u);
  doc.view.wrap = false;
  EXPECT_EQ(navigator.rowCount(15).value(), 1u);
}

TEST(TextNavigatorTest, ALongLineIsCountedThroughItsRowLayout) {
  ViewTestDocument doc(std::string(102'400, 'x') + "\n", 1 << 20);
  doc.wrapAt(100);
  TextNavigator navigator = doc.navigator();
  EXPECT_EQ(navigator.rowCount(0).value(), 1'024u);
  EXPECT_EQ(doc.layouts.built(), 1u);
}

TEST(TextNavigatorTest, MovingRowsStopsAtTheDataEnds) {
  ViewTestDocument doc("aaaa bbbb cccc\none\n");
  doc.wrapAt(10);
  TextNavigator navigator = doc.navigator();
  EXPECT_EQ(navigator.moveRows({15, 0}, 5).value(), (RowPosition{15, 0}));
  EXPECT_EQ(navigator.moveRows({0, 0}, -5).value(), (RowPosition{0, 0}));
  EXPECT_EQ(navigator.moveRows({0, 0}, 2).value(), (RowPosition{15, 0}));
  EXPECT_EQ(navigator.moveRows({15, 0}, -1).value(), (RowPosition{0, 1}));
  EXPECT_EQ(navigator.lastPageTop(2).value(), (RowPosition{0, 1}));
}

TEST(TextNavigatorTest, AFollowingViewShowsTheLastPageAndAPausedOneNeverScrollsPastIt) {
  ViewTestDocument doc(tenLines());
  TextNavigator navigator = doc.navigator();
  ASSERT_TRUE(navigator.topForPage(4));
  EXPECT_EQ(doc.view.top, 36u);
  ASSERT_TRUE(navigator.scrollRows(3, 4));  // following: scrolling down does nothing
  EXPECT_EQ(doc.view.top, 36u);
  EXPECT_FALSE(doc.view.paused);
  ASSERT_TRUE(navigator.scrollRows(-2, 4));  // scrolling up pauses
  EXPECT_EQ(doc.view.top, 24u);
  EXPECT_TRUE(doc.view.paused);
  EXPECT_EQ(doc.view.pausedAt, 60u);
  ASSERT_TRUE(navigator.scrollRows(100, 4));
  EXPECT_EQ(doc.view.top, 36u);
  doc.fixture.append("line10\n");
  ASSERT_TRUE(navigator.topForPage(4));
  EXPECT_EQ(doc.view.top, 36u);  // paused: stays while the document grows
  doc.view.paused = false;
  ASSERT_TRUE(navigator.topForPage(4));
  EXPECT_EQ(doc.view.top, 42u);
}

TEST(TextNavigatorTest, AFollowingWrappedViewTopsTheLastPageByRows) {
  ViewTestDocument doc("one\naaaa bbbb cccc\n");
  doc.wrapAt(10);
  TextNavigator navigator = doc.navigator();
  ASSERT_TRUE(navigator.topForPage(2));
  EXPECT_EQ(doc.view.top, 4u);
  EXPECT_EQ(doc.view.topRow, 0u);
  doc.view.paused = true;
  doc.view.top = 4;
  doc.view.topRow = 7;  // beyond the line's rows
  ASSERT_TRUE(navigator.topForPage(1));
  EXPECT_EQ(doc.view.topRow, 1u);
}

TEST(TextNavigatorTest, ACaretAtTheEndFollowsTheGrowingDocument) {
  ViewTestDocument doc("one\ntwo\n");
  doc.placeAt(7);
  doc.view.caretAtEnd = true;
  TextNavigator navigator = doc.navigator();
  doc.fixture.append("three\n");
  ASSERT_TRUE(navigator.normalizeView());
  EXPECT_EQ(doc.view.caret, 13u);
  EXPECT_EQ(doc.view.anchor, 13u);
  doc.view.caretAtEnd = false;
  doc.view.realignCaret = true;
  ASSERT_TRUE(navigator.normalizeView());
  EXPECT_EQ(doc.view.caret, 8u);  // the start of the caret's line
  EXPECT_FALSE(doc.view.realignCaret);
}

TEST(TextNavigatorTest, TheCaretIsKeptOnScreen) {
  ViewTestDocument doc(tenLines());
  doc.view.paused = true;
  doc.view.top = 24;
  doc.view.topValid = true;
  TextNavigator navigator = doc.navigator();
  ASSERT_TRUE(navigator.topLineForCaret(6, 4, 0));  // above: becomes the top
  EXPECT_EQ(doc.view.top, 6u);
  ASSERT_TRUE(navigator.topLineForCaret(48, 4, 0));  // below: the least scroll that shows it
  EXPECT_EQ(doc.view.top, 30u);
  ASSERT_TRUE(navigator.topLineForCaret(36, 4, 0));  // visible: nothing
  EXPECT_EQ(doc.view.top, 30u);
}

TEST(TextNavigatorTest, SeekingAndGoingToTheEnds) {
  ViewTestDocument doc(tenLines());
  TextNavigator navigator = doc.navigator();
  ASSERT_TRUE(navigator.goToFraction(0.25, 4));
  EXPECT_EQ(doc.view.top, 12u);  // byte 15 lies in the third line
  EXPECT_TRUE(doc.view.paused);
  ASSERT_TRUE(navigator.goToFraction(1.5, 4));
  EXPECT_EQ(doc.view.top, 36u);  // never below the last page
  ASSERT_TRUE(navigator.showLastPage(4));
  EXPECT_EQ(doc.view.top, 36u);
  EXPECT_TRUE(doc.view.paused);  // stays paused
  doc.view.paused = false;
  ASSERT_TRUE(navigator.goToStart(4));
  EXPECT_EQ(doc.view.top, 0u);
  EXPECT_TRUE(doc.view.paused);

  ViewTestDocument small("a\nb\n");
  TextNavigator fits = small.navigator();
  ASSERT_TRUE(fits.goToStart(4));
  EXPECT_FALSE(small.view.paused);  // everything is on one page: the view keeps following
}

TEST(TextNavigatorTest, AnEmptyDocumentHasItsTopAtTheDataStart) {
  ViewTestDocument doc("");
  doc.view.top = 50;
  TextNavigator navigator = doc.navigator();
  ASSERT_TRUE(navigator.topForPage(4));
  EXPECT_EQ(doc.view.top, 0u);
  EXPECT_EQ(TextNavigator::lastLineEnd(doc.fixture.scanner).value(), 0u);
}

// After a rotation the new file's reader starts its shrink count again, so only the document's
// generation tells the old file's row counts from the new file's lines at the same offsets.
TEST(TextNavigatorTest, RowCountsOfTheFileBeforeARotationAreNotReused) {
  ViewTestDocument before(std::string(30, 'w') + "\n");
  before.wrapAt(10);
  before.counts.keepForGeneration(1);
  ASSERT_EQ(before.navigator().rowCount(0).value(), 3u);

  ViewTestDocument after("short\n");
  after.wrapAt(10);
  after.counts = before.counts;
  after.counts.keepForGeneration(2);
  EXPECT_EQ(after.navigator().rowCount(0).value(), 1u);
}

}  // namespace
}  // namespace qv
