// Copy Visible Lines: the rows the active log view shows go to the clipboard as lines of the document,
// with word wrap on as with it off.

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameCopyVisibleTest : public test::OpenFrameFixture {
 protected:
  CTailView* activeTailView() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }
  // Painted as the user sees it, then copied.
  std::u16string copyVisibleLines(CTailView& view) {
    view.viewport()->grab();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    frame->dispatchCommand(cmd::kCopyVisibleLines);
    return ui::fromQString(QGuiApplication::clipboard()->text());
  }
};

TEST_F(FrameCopyVisibleTest, TheShownLinesAreCopiedWithWrapOffAndOn) {
  const std::string longLine(300, 'y');
  openLogInFrame("visible.log", "short one\n" + longLine + "\n\tlast\n");
  CTailView* view = activeTailView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->viewport()->grab();
    return view->shownRows().count >= 3;
  }));
  const std::u16string expected = u"short one\r\n" + utf8ToUtf16(longLine) + u"\r\n\tlast";
  EXPECT_EQ(copyVisibleLines(*view), expected);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Copied the visible lines (" + utf8ToUtf16(std::to_string(expected.size())) + u" characters)");

  frame->dispatchCommand(cmd::kWordWrap);
  view->viewport()->grab();
  ASSERT_GT(view->shownRows().count, 3u);  // the long line takes several rows
  EXPECT_EQ(copyVisibleLines(*view), expected);
}

}  // namespace
}  // namespace qv::app
