// Yesterday's file of a log that a tab follows, opened in a tab of its own: it is read, not followed. The
// tab stays while the user reads it, and closes once the user has gone back to another tab and its
// file has been read; a file the tab series does not cover keeps its tab.

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/time/TimeValue.h"
#include "series/patterns/NameDigits.h"
#include "support/window/QtWaitFor.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/tabstrip/CDocTabStrip.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameOlderViewsTest : public test::OpenFrameFixture {
 protected:
  std::vector<std::u16string> captions() const {
    std::vector<std::u16string> names;
    for (const std::uint32_t pane : frame->workspace()->layout().paneIds())
      for (const std::uint32_t view : frame->workspace()->layout().findPane(pane)->pane().tabs)
        names.push_back(frame->workspace()->displayNameOf(view));
    return names;
  }

  void clickTab(std::size_t index) {
    CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.tabRects()[index].center());
  }
};

TEST_F(FrameOlderViewsTest, AnOlderFileOfAFollowedLogClosesOnceTheUserLeftItAndItWasRead) {
  frame->show();
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  folder.write("app-2026-12-15.log", "yesterday\n");
  openLogInFrame("app-2026-12-16.log", "today\n");
  const std::uint32_t today = frame->activeView()->viewId;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series =
        test::peerOf<IFollowedSeries>(*frame).seriesOf(frame->activeView()->documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));
  // Not of the series (another name): its tab is the user's to close.
  openLogInFrame("other-2026-12-15.log", "elsewhere\n");

  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(folder.wide("app-2026-12-15.log"));
  frame->openFiles(open);
  const std::uint32_t older = frame->activeView()->viewId;
  ASSERT_NE(older, today);
  // Read, not followed: it rests where it is and starts no series of its own.
  EXPECT_FALSE(frame->tabLive(older));
  EXPECT_EQ(test::peerOf<IFollowedSeries>(*frame).seriesOf(frame->activeView()->documentId), nullptr);
  // While the user reads it, it stays, also once its file is quiet: the rotation tick's step, asked
  // well past the quiet time, keeps it.
  SeriesFrameState& state = *test::peerOf<IFollowedSeries>(*frame).state();
  const auto queued = [&] {
    for (const OlderViewToClose& entry : state.viewsToCloseWhenRead)
      if (entry.viewId == older) return std::optional<std::int64_t>(entry.queuedAt);
    return std::optional<std::int64_t>();
  };
  ASSERT_TRUE(test::waitForQtCondition([&] { return queued().has_value(); }, std::chrono::seconds(10)));
  auto* series = dynamic_cast<SeriesComponent*>(&test::peerOf<IFollowedSeries>(*frame));
  ASSERT_NE(series, nullptr);
  EXPECT_FALSE(series->closeReadOlderViews(*queued() + 3600 * kTicksPerSecond));
  ASSERT_TRUE(queued().has_value());
  ASSERT_EQ(captions(), (std::vector<std::u16string>{u"app-2026-12-16.log", u"other-2026-12-15.log",
                                                     u"app-2026-12-15.log"}));

  clickTab(0);
  ASSERT_EQ(frame->activeView()->viewId, today);
  ASSERT_TRUE(test::waitForQtCondition([&] { return captions().size() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(captions(), (std::vector<std::u16string>{u"app-2026-12-16.log", u"other-2026-12-15.log"}));
  EXPECT_EQ(frame->activeView()->viewId, today);
}

}  // namespace
}  // namespace qv::app
