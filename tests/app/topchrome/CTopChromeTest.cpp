#include "app/topchrome/CTopChrome.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"

namespace qv::app {
namespace {

void settleRow() {
  for (int round = 0; round < 4; ++round) QApplication::processEvents();
}

// A document that pauses changes the Live button alone: that button is painted again, not the row with
// its search boxes, and the screen shows what a whole paint does.
TEST(CTopChromeTest, AStateChangePaintsOnlyTheButtonsItChanges) {
  QWidget window;
  window.resize(1400, 60);
  CTopChrome row(&window, true);
  row.createSearchBox({});
  row.setGeometry(0, 0, 1400, row.preferredHeight());
  CTopChrome::State state;
  state.documentActive = true;
  state.documentLive = true;
  row.setState(state);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settleRow();
  const QRect live = row.buttons()[kLiveButtonIndex].rect;
  ASSERT_FALSE(live.isEmpty());
  test::PaintRegions painted;
  row.installEventFilter(&painted);
  state.documentLive = false;
  row.setState(state);
  settleRow();
  EXPECT_EQ(row.buttons()[kLiveButtonIndex].label, u"PAUSED");
  ASSERT_EQ(painted.regions.size(), 1u);
  EXPECT_EQ(painted.regions.front().boundingRect(), live);
  EXPECT_EQ(test::shownOnScreen(row), test::paintedWhole(row));
  // The same state again paints nothing.
  painted.regions.clear();
  row.setState(state);
  settleRow();
  EXPECT_TRUE(painted.regions.empty());
}

}  // namespace
}  // namespace qv::app
