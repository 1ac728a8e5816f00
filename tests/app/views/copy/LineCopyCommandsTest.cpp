/*
 * Runs the copy commands on small documents whose byte offsets can be counted by hand. A command
 * gets the scanner and the view state; its outcome holds a byte range to copy, or a status text
 * when there is nothing to copy, and some commands move the view's anchor and caret instead.
 */
#include "app/views/copy/LineCopyCommands.h"

#include <gtest/gtest.h>

#include "app/views/ViewTestDocument.h"

namespace qv {
namespace {

using test::ViewTestDocument;

TEST(LineCopyCommandsTest, PartsOfTheCaretLine) {
  // The second line's text runs from 11 to 22, its line feed not counted, so 11 and 22 are the
  // places where one side of the caret is empty.
  ViewTestDocument doc("first line\nsecond line\n");
  doc.placeAt(11);
  auto atStart = copyLinePart(kCommandCopyLineStartToCaret, doc.fixture.scanner, doc.view);
  ASSERT_TRUE(atStart);
  EXPECT_FALSE(atStart->copy);
  EXPECT_EQ(atStart->status, u"The caret is at the start of the line - nothing to copy.");
  EXPECT_FALSE(atStart->statusIsError);

  doc.placeAt(22);
  auto atEnd = copyLinePart(kCommandCopyCaretToLineEnd, doc.fixture.scanner, doc.view);
  ASSERT_TRUE(atEnd);
  EXPECT_EQ(atEnd->status, u"The caret is at the end of the line - nothing to copy.");

  doc.placeAt(17);
  auto head = copyLinePart(kCommandCopyLineStartToCaret, doc.fixture.scanner, doc.view).value();
  EXPECT_EQ(head.copy->start, 11u);
  EXPECT_EQ(head.copy->end, 17u);
  EXPECT_EQ(head.description, u"the line up to the caret");
  auto tail = copyLinePart(kCommandCopyCaretToLineEnd, doc.fixture.scanner, doc.view).value();
  EXPECT_EQ(tail.copy->start, 17u);
  EXPECT_EQ(tail.copy->end, 22u);
  auto line = copyLinePart(kCommandCopyLine, doc.fixture.scanner, doc.view).value();
  EXPECT_EQ(line.copy->start, 11u);
  EXPECT_EQ(line.copy->end, 22u);
}

TEST(LineCopyCommandsTest, SelectedLinesAreCopiedOrSelectedWhole) {
  ViewTestDocument doc("one\ntwo\nthree\n");
  // 1 lies in "one" and 5 in "two", so the whole lines run from 0 to 7, without the line feed
  // after "two".
  doc.view.anchor = 1;
  doc.view.caret = 5;
  EXPECT_TRUE(selectionSpansLines(doc.fixture.scanner, doc.view).value());
  auto numbered = copyLinePart(kCommandCopyFullSelectedLinesNumbered, doc.fixture.scanner, doc.view).value();
  EXPECT_EQ(numbered.copy->start, 0u);
  EXPECT_EQ(numbered.copy->end, 7u);
  EXPECT_TRUE(numbered.withLineNumbers);
  EXPECT_EQ(numbered.description, u"the selected lines");
  auto expand = copyLinePart(kCommandExpandSelection, doc.fixture.scanner, doc.view).value();
  EXPECT_TRUE(expand.selectionChanged);
  EXPECT_EQ(doc.view.anchor, 0u);
  EXPECT_EQ(doc.view.caret, 7u);
  // Expanding has left the selection at 0 and 7; the caret is placed anew inside "three", which
  // runs from 8 to 13.
  doc.placeAt(9);
  copyLinePart(kCommandSelectLine, doc.fixture.scanner, doc.view).value();
  EXPECT_EQ(doc.view.anchor, 8u);
  EXPECT_EQ(doc.view.caret, 13u);
  EXPECT_FALSE(selectionSpansLines(doc.fixture.scanner, doc.view).value());
}

}  // namespace
}  // namespace qv
