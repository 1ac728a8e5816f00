// Typing into the find bar and Advanced Search of the real main window: a field condition typed in the
// default Text mode says that it was read as text and how to ask it as a condition, the funnel asks it
// again at once, and a refusal of Advanced Search stays when Enter follows the last keystroke at once.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindBarButton.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searches/SearchesComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Drives the shown main window with synthetic keys and clicks, then reads back the texts and
// search results a user would see. The fixture builds a new frame for each test, and its helpers
// open the log, reach the two search views and step through lists. Searches finish later than the
// key that starts them, so the tests wait on a condition before they check a result. The two
// records below differ in level, so "level = error" as a field condition matches just the second,
// while those words appear nowhere as plain text.
constexpr char kJsonLog[] =
    "{\"time\":\"2024-03-11T08:00:00Z\",\"level\":\"info\",\"msg\":\"started\"}\n"
    "{\"time\":\"2024-03-11T08:00:01Z\",\"level\":\"error\",\"msg\":\"disk full\"}\n";

class FrameSearchTypingTest : public ::testing::Test {
 protected:
  // ASSERT_NE here ends the test before its body runs, so the helpers can use the frame without a
  // null check.
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  // A failed ASSERT leaves only this helper, not the calling test, so callers still check the view
  // they get next.
  void openJsonLog() {
    test::openFileInFrame(*frame, folder.write("app.jsonl", kJsonLog));
    ASSERT_NE(frame->activeDocument(), nullptr);
  }
  // Gives null when the active pane has no log view; callers assert on the result before they use
  // it.
  CTailView* activeTailView() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }
  // Sends Ctrl+Alt+F to the widget that has the focus, as a real key press would arrive, and to
  // the frame when none has it. It returns a pointer, so it can't use ASSERT itself: the caller
  // checks for null.
  CAdvancedSearchView* openAdvancedSearch() {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : frame.get(), Qt::Key_F,
                    Qt::ControlModifier | Qt::AltModifier);
    return test::toolViewOf<app::CAdvancedSearchView>(*frame);
  }
  // The service belongs to the frame's workspace, so sessions add up within one test and start
  // from none in the next.
  SearchService& searches() { return frame->workspace()->searchService(); }
  // Steps with the arrow keys until the entry is reached, so the view sees the changes a user
  // makes. The index must be one the list can reach by keys, or the loop doesn't end. Focus stays
  // in the list afterwards.
  static void chooseEntry(QComboBox* list, int index) {
    list->setFocus();
    while (list->currentIndex() < index) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > index) QTest::keyClick(list, Qt::Key_Up);
  }

  // Members are destroyed in reverse order: the frame goes first, while the folder it was built on
  // still exists.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameSearchTypingTest, AConditionTypedAsTextInTheFindBarSaysSoAndTheFunnelAsksItAgain) {
  openJsonLog();
  CTailView* view = activeTailView();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
  CSearchBar* bar = test::findBarOf(*frame);
  ASSERT_NE(bar, nullptr);
  QLineEdit* box = bar->queryBox()->lineEdit();
  // Ctrl+F has to move the focus from the log into the box, ready for typing.
  ASSERT_TRUE(box->hasFocus());
  QTest::keyClicks(box, QStringLiteral("level = error"));
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_TRUE(test::waitForQtCondition([&] { return bar->statusText().starts_with(u"No matches"); }))
      << toUtf8(bar->statusText());
  EXPECT_EQ(bar->statusText(), u"No matches as text - for a field condition turn on Field condition");
  EXPECT_TRUE(bar->statusIsError());
  EXPECT_NE(bar->statusTooltip().find(u"\"level = error\" was searched as text"), std::u16string::npos)
      << toUtf8(bar->statusTooltip());

  // The funnel alone, without Enter: the same text as a condition finds the error record.
  const std::uint64_t errorRecord = std::string(kJsonLog).find("{\"time\":\"2024-03-11T08:00:01Z\"");
  QTest::mouseClick(bar->button(CSearchBar::kFieldCondition), Qt::LeftButton);
  // The first record with its line end takes 63 bytes, so the error record starts at offset 63. A
  // match that starts before it would be in the info record and doesn't count.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const ViewState* active = frame->workspace()->activeView();
    return active->findState == FindState::Found && active->findMatch &&
           active->findMatch->start >= errorRecord;
  })) << toUtf8(bar->statusText());
  // This also keeps the last wait below honest: the plain "No matches" can't be a leftover of this
  // search.
  EXPECT_FALSE(bar->statusText().starts_with(u"No matches"));

  // Text that is no condition, or a search as a regular expression, keeps the plain "No matches".
  bar->showQuery(FindSettings{u"nothing like this", false, false, true, false});
  QTest::keyClick(bar->queryBox()->lineEdit(), Qt::Key_Return);
  // Compares the whole text, since the longer "No matches as text" hint would pass a prefix check.
  EXPECT_TRUE(test::waitForQtCondition([&] { return bar->statusText() == u"No matches"; }))
      << toUtf8(bar->statusText());
}

TEST_F(FrameSearchTypingTest, AConditionTypedAsTextInAdvancedSearchIsToldWithItsOutcome) {
  openJsonLog();
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->modeList()->currentIndex(), 0) << "Text is the default mode";
  chooseEntry(view->scopeList(), 1);  // All open sources
  view->queryBox()->setFocus();
  QTest::keyClicks(view->queryBox(), QStringLiteral("level = error"));
  QTest::keyClick(view->queryBox(), Qt::Key_Return);
  // Checked without a wait: Enter must have added the session by the time the key click returns.
  ASSERT_EQ(searches().listSessions().size(), 1u);
  const std::uint64_t session = searches().listSessions()[0].id;
  // Waits for two things: the session has stopped running, and the label names it, as "#7" for id
  // 7. The label may still show older text when the session ends.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches().summaryText(session);
    return summary && summary->state != SessionState::running &&
           ui::fromQString(view->stateLabel()->text())
               .starts_with(u"#" + utf8ToUtf16(std::to_string(session)));
  })) << view->stateLabel()->text().toStdString();
  EXPECT_TRUE(view->stateLabel()->text().contains(
      QStringLiteral("\"level = error\" was searched as text - choose Field condition")))
      << view->stateLabel()->text().toStdString();

  // As a field condition it finds the record, and nothing more is said.
  chooseEntry(view->modeList(), 2);
  // chooseEntry left the focus in the mode list; the query text is still there and is asked again
  // unchanged.
  view->queryBox()->setFocus();
  QTest::keyClick(view->queryBox(), Qt::Key_Return);
  ASSERT_EQ(searches().listSessions().size(), 2u);
  // The new session comes after the first in the list, so index 1 is the second search.
  const std::uint64_t second = searches().listSessions()[1].id;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches().summaryText(second);
    return summary && summary->state != SessionState::running &&
           ui::fromQString(view->stateLabel()->text())
               .starts_with(u"#" + utf8ToUtf16(std::to_string(second)));
  }));
  EXPECT_EQ(searches().summaryText(second)->totals.counters[scan::Counter::matches], 1u);
  EXPECT_FALSE(view->stateLabel()->text().contains(QStringLiteral("was searched as text")));
}

// Enter at once after the last keystroke: the refusal stays after the typing check would have run, and
// nothing starts.
TEST_F(FrameSearchTypingTest, ARefusalStaysWhenEnterFollowsTheLastEditAtOnce) {
  // No log is opened in this test: the case about the current source needs a window without a tab.
  CAdvancedSearchView* view = openAdvancedSearch();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* name;
    std::function<QWidget*()> edit;  // the last edit; gives the box Enter is pressed in
    std::u16string refusal;
  };
  const auto between = [&] {
    chooseEntry(view->scopeList(), 1);
    chooseEntry(view->timeList(), 5);  // Between...
  };
  // Edits by keys because QLineEdit reports textEdited for user edits, not for setText. An empty
  // text leaves just the Backspace, which changes nothing in a box that is already empty.
  const auto retype = [](QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    return box;
  };
  // The order matters, as all cases share one view and each starts from what the last one left.
  const Case cases[] = {
      {"a From that reads as no time",
       [&] {
         between();
         return retype(view->fromBox(), QStringLiteral("garbage"));
       },
       u"From: "},
      {"Between with neither bound",
       [&] {
         // The lists already stand here after the first case. Clearing the "garbage" that case
         // left in From is the edit that counts.
         between();
         retype(view->toBox(), QString());
         return retype(view->fromBox(), QString());
       },
       u"Between: give From, To or both."},
      {"the current source with no tab",
       [&] {
         // Leaves Between first, so that the empty bounds of the case before don't bring their own
         // refusal.
         chooseEntry(view->timeList(), 0);
         chooseEntry(view->scopeList(), 0);
         return retype(view->queryBox(), QStringLiteral("x"));
       },
       u"No source is focused - open a file or an event log, or search all open sources."},
      {"file names without a folder",
       [&] {
         chooseEntry(view->scopeList(), 4);  // Folder file names
         retype(view->queryBox(), QStringLiteral("x"));
         return retype(view->folderBox(), QString());
       },
       u"Choose a folder to search"},
  };
  for (const Case& c : cases) {
    QWidget* box = c.edit();
    // Without a waiting check at this point, Enter would not be tested against it and the case
    // would prove nothing.
    ASSERT_TRUE(view->checkPending()) << c.name << ": the edit starts the typing check";
    QTest::keyClick(box, Qt::Key_Return);
    // A check still waiting would empty the refusal when it ran.
    EXPECT_TRUE(test::waitForQtCondition([&] { return !view->checkPending(); })) << c.name;
    // Compares only the start, so a refusal such as "From: " may go on with details.
    EXPECT_TRUE(ui::fromQString(view->stateLabel()->text()).starts_with(c.refusal))
        << c.name << ": " << view->stateLabel()->text().toStdString();
    // The list covers the whole test, so a session started by an earlier case would show here too.
    EXPECT_TRUE(searches().listSessions().empty()) << c.name;
  }
}

}  // namespace
}  // namespace qv::app
