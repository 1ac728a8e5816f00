/*
 * Drives the status strip as a live widget: fields go in through `setFields`, and rectangles,
 * texts, hover, clicks and painted regions are read back. The fixture shows a strip of 800 by 26
 * with four fields, and a field's position in that list is the index the strip uses for hover and
 * text. Text widths depend on the font, so the tests compare edges with each other instead of
 * expecting fixed widths.
 */
#include "app/status/CStatusStrip.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"

namespace qv::app {
namespace {

// With rank 0 a field stays when room runs out; a higher rank lets it be hidden.
StatusField makeField(std::int32_t id, std::u16string text, bool clickable = false, std::int32_t rank = 0) {
  StatusField field;
  field.id = id;
  field.text = std::move(text);
  field.clickable = clickable;
  field.hideRank = rank;
  return field;
}

class StatusStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strip.resize(800, 26);
    strip.show();
    fields = {makeField(kFieldMessage, u"Ready"), makeField(kFieldLive, u"● LIVE", true),
              makeField(kFieldLineEndings, u"LF"), makeField(kFieldFormat, u"AppLog", true, 2)};
    fields[1].tooltip = u"Following the end of the file";
    fields[3].compactText = u"";  // nothing shorter: compact keeps the full text
    strip.setFields(fields);
  }

  CStatusStrip strip;
  // The test's own copy of the list: a test changes one entry and hands the whole list over again.
  std::vector<StatusField> fields;
};

TEST_F(StatusStripTest, FieldsLineUpFromTheRightAndTheMessageTakesTheRest) {
  // `fieldRect` is empty for a hidden field, so reading these four directly relies on 800 pixels
  // being enough for all of them.
  const QRect message = *strip.fieldRect(kFieldMessage);
  const QRect live = *strip.fieldRect(kFieldLive);
  const QRect endings = *strip.fieldRect(kFieldLineEndings);
  const QRect format = *strip.fieldRect(kFieldFormat);
  // QRect's `right()` is the last pixel inside, so adding 1 gives the edge where the next field
  // starts. The last field ends 4 pixels before the strip does.
  EXPECT_EQ(format.right() + 1, strip.width() - 4);
  EXPECT_EQ(endings.right() + 1, format.left());
  EXPECT_EQ(live.right() + 1, endings.left());
  EXPECT_EQ(message.left(), 0);
  EXPECT_EQ(message.right() + 1, live.left());
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(strip.paintedText(i), fields[i].text);

  // Too narrow for everything: the ranked field goes, the others stay inside the strip.
  strip.resize(120, 26);
  // The resize alone refits the row, with no new `setFields`. Only the format field has a rank, so
  // it is the one to lose its rectangle and its text.
  EXPECT_FALSE(strip.fieldRect(kFieldFormat).has_value());
  ASSERT_TRUE(strip.fieldRect(kFieldLive).has_value());
  EXPECT_GE(strip.fieldRect(kFieldLive)->left(), 0);
  EXPECT_TRUE(strip.displayText(3).empty());
}

TEST_F(StatusStripTest, OnlyClickableFieldsTakeTheHandAndReportTheirClicks) {
  std::vector<std::pair<std::int32_t, bool>> clicks;
  strip.onFieldClicked = [&](std::int32_t id, bool right, QRect) { clicks.emplace_back(id, right); };
  const QPoint live = strip.fieldRect(kFieldLive)->center();
  QTest::mouseMove(&strip, live);
  EXPECT_EQ(strip.hoverIndex(), 1);
  EXPECT_EQ(strip.cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(&strip, strip.fieldRect(kFieldMessage)->center());
  // Hover follows fields that can't be clicked as well; only the cursor tells them apart.
  EXPECT_EQ(strip.hoverIndex(), 0);
  EXPECT_NE(strip.cursor().shape(), Qt::PointingHandCursor);

  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, live);
  QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.fieldRect(kFieldFormat)->center());
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.fieldRect(kFieldLineEndings)->center());
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.fieldRect(kFieldMessage)->center());
  // Four clicks give two reports: the line endings and the message are not clickable. The flag is
  // true for the right button.
  EXPECT_EQ(clicks, (std::vector<std::pair<std::int32_t, bool>>{{kFieldLive, false}, {kFieldFormat, true}}));
}

// A new value that leaves every field in place repaints its own field alone, and the screen shows what a
// paint of the whole strip shows; a value that moves the fields repaints the whole strip.
TEST_F(StatusStripTest, ANewValueRepaintsItsFieldAndTheScreenShowsTheWholeStrip) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  // Lets the paints of the first showing finish before the filter is installed, so they are not
  // counted as caused by a new value.
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  test::PaintRegions paints;
  strip.installEventFilter(&paints);
  const auto setAndPaint = [&](std::u16string endings) {
    // Drops the regions of the step before, so the count of 1 below speaks of this change alone.
    paints.regions.clear();
    fields[2].text = std::move(endings);
    strip.setFields(fields);
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
  };

  setAndPaint(u"L");  // narrower: the field keeps the width it had
  ASSERT_EQ(paints.regions.size(), 1u);
  EXPECT_EQ(paints.regions.front().boundingRect(), *strip.fieldRect(kFieldLineEndings));
  EXPECT_EQ(test::shownOnScreen(strip), test::paintedWhole(strip));

  setAndPaint(u"CRLF and a long note");
  // The longer text widens its field, which pushes the live field left and narrows the message, so
  // one paint has to cover the whole strip.
  ASSERT_EQ(paints.regions.size(), 1u);
  EXPECT_EQ(paints.regions.front().boundingRect(), strip.rect());
  EXPECT_EQ(test::shownOnScreen(strip), test::paintedWhole(strip));
}

}  // namespace
}  // namespace qv::app
