#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/frame/CMainFrame.h"
#include "core/text/Utf.h"
#include "support/OpenFrameFixture.h"
#include "support/QtWaitFor.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameTabDragTest : public test::OpenFrameFixture {};

// A tab dragged out of its strip has no window to go to yet: it stays, and the status line says so.
TEST_F(FrameTabDragTest, ATabDraggedOutStaysAndTheStatusSaysWhy) {
  openLogInFrame("drag.log", "one\ntwo\n");
  ViewState* view = frame->activeView();
  ASSERT_NE(view, nullptr);
  const std::uint32_t viewId = view->viewId;
  frame->startTabDrag(viewId);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->statusText().starts_with(u"A tab cannot be moved");
  })) << toUtf8(frame->statusText());
  ASSERT_NE(frame->activeView(), nullptr);
  EXPECT_EQ(frame->activeView()->viewId, viewId);
  EXPECT_NE(frame->workspace()->findView(viewId), nullptr);
}

}  // namespace
}  // namespace qv::app
