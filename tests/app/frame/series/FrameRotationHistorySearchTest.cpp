// "Search the Rotation History..." of a tab's rotation menu: Advanced Search opens its builder with the
// tab's log as one log-history source, and a search there finds a line that lives only in a compressed
// previous generation.

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/RotationHistory.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "app/searches/SearchesComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/tabstrip/CDocTabStrip.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Walks the whole path from a tab's history button to a search result in a real window. The tab's
// rotation history has to be known before its button can be clicked; the menu item then opens the
// builder with its source filled in, a typed condition starts the search, and the finished session
// is looked up by its id. Each stage waits for the one before it, since history, layout and search
// finish in their own time.
constexpr std::uint32_t kSearchRotationHistory = 40836;

class FrameRotationHistorySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  // Counts the previous files known for the active tab, and gives 0 while there is no view or no
  // history yet, so it can be polled from the start.
  std::size_t historySize() {
    const ViewState* view = frame->activeView();
    const RotationResult* history = view ? test::rotationHistoryOf(*frame, view->documentId) : nullptr;
    return history != nullptr ? history->previousPaths.size() : 0;
  }

  // Declared before the window, so it is destroyed after it: the files outlive the frame that has
  // them open.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameRotationHistorySearchTest, TheRotationMenuSearchesTheLogsHistoryAndFindsALineOfACompressedFile) {
  folder.write("app.log.1", "service ready\n");
  // The only file with the searched line; the other two hold just "service ready", so a hit can
  // come from nowhere else.
  folder.write("app.log.2", "service ready\nDISK FULL on /var\n");
  // gzip replaces app.log.2 with app.log.2.gz, so the line is left only in compressed form. This
  // is done before the log is opened, so that the history is found complete.
  ASSERT_EQ(std::system(("gzip -n -f '" + folder.path("app.log.2") + "'").c_str()), 0);
  test::openFileInFrame(*frame, folder.write("app.log", "service ready\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return historySize() == 2; }));
  CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
  // The button has an empty rectangle until it is shown, and a click at its centre would miss.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !strip.historyButtonRect(0).isEmpty(); }));

  bool offered = false;
  // Set before the click that opens the menu. The item is found by its command id and its text
  // checked apart, so a changed text fails the check but still lets the search run.
  ui::test::whenMenuOpens([&offered](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->data().toUInt() != kSearchRotationHistory) continue;
      offered = action->isEnabled() && action->text() == QStringLiteral("&Search the Rotation History...");
      QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
      return;
    }
    // Without the item the menu is closed, so that the test fails at the wait below and does not
    // hang in an open menu.
    menu.close();
  });
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.historyButtonRect(0).center());
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return test::toolViewOf<app::CAdvancedSearchView>(*frame) != nullptr &&
           test::toolViewOf<app::CAdvancedSearchView>(*frame)->inBuilder();
  }));
  EXPECT_TRUE(offered);
  CAdvancedSearchView* view = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  CSearchBuilderPane* pane = view->builderPane();
  ASSERT_EQ(pane->draft().sources.size(), 1u);
  EXPECT_EQ(pane->draft().sources[0].kind, SourceKind::history);
  EXPECT_EQ(pane->draft().sources[0].path, folder.wide("app.log"));

  // A text condition, typed and run with Enter.
  pane->setMenuChooser([](QWidget*, const std::vector<BuilderMenuEntry>&) { return 0; });
  const Row* header = pane->findRow(RowKind::WhereHeader, -1, nullptr);
  ASSERT_NE(header, nullptr);
  QTest::mouseClick(header->slots[kFirstButtonSlot], Qt::LeftButton);
  // Lets pending events run, so that the row added by the click exists when it is looked up.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  const DraftPath first{0};
  const Row* row = pane->findRow(RowKind::Condition, -1, &first);
  ASSERT_NE(row, nullptr);
  auto* condition = qobject_cast<QLineEdit*>(row->slots[kFirstEditSlot]);
  ASSERT_NE(condition, nullptr);
  QTest::keyClicks(condition, QStringLiteral("DISK FULL"));
  QTest::keyClick(condition, Qt::Key_Return);
  const std::uint64_t sessionId = view->lastSession();
  // An id of 0 means no search was started; the state label then gives the reason in the failure
  // message.
  ASSERT_NE(sessionId, 0u) << view->stateLabel()->text().toStdString();

  SearchService& searches = frame->workspace()->searchService();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // The session may not be found yet, so it is tested for null before being asked whether it
    // still runs.
    const std::shared_ptr<SearchSession> found = searches.findSession(sessionId);
    return found && !found->isRunning();
  }));
  const std::shared_ptr<SearchSession> session = searches.findSession(sessionId);
  // The hits are shared with the search, so they are read under the session's mutex, held to the
  // end of the test.
  std::lock_guard lock(session->mutex);
  ASSERT_EQ(session->hits.size(), 1u) << toUtf8(session->statusText);
  // The hit's source is the oldest generation, not the file the tab shows.
  const std::optional<ScopeTarget> target = session->ledger->target(session->hits[0].source);
  ASSERT_TRUE(target.has_value());
  EXPECT_FALSE(target->current);
  // Generations count from the oldest, so the file whose name ended in .2 is generation 1.
  EXPECT_EQ(target->generation, 1u);
}

}  // namespace
}  // namespace qv::app
