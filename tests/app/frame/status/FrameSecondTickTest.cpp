// The window's one-second tick: a shown window samples the growth meter of the log in front (the rate
// its status strip shows); a hidden or minimised one has nothing to show and leaves it alone.

#include <gtest/gtest.h>

#include "app/frame/support/OpenFrameFixture.h"
#include "documents/session/DocumentSession.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

using FrameSecondTickTest = test::OpenFrameFixture;

TEST_F(FrameSecondTickTest, OnlyAShownWindowSamplesTheGrowthMeterOfTheLogInFront) {
  openLogInFrame("growing.log", "first line\nsecond line\n");
  DocumentSession* session = frame->activeDocument();
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const LineIndexState index = session->lineIndexState();
    return index.tailScannedTo >= index.dataEnd && session->linesAfter(0).has_value();
  }));

  // Made and never shown.
  session->rateMeter().reset();
  frame->onTick();
  EXPECT_TRUE(session->rateMeter().empty());

  frame->show();
  ASSERT_TRUE(frame->isVisible());
  frame->onTick();
  EXPECT_FALSE(session->rateMeter().empty());

  frame->showMinimized();
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->isMinimized(); }));
  session->rateMeter().reset();
  frame->onTick();
  EXPECT_TRUE(session->rateMeter().empty());
}

}  // namespace
}  // namespace qv::app
