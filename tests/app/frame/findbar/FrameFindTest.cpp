// Find in a real main window: Ctrl+F opens the bar under the tabs, Enter finds the first match and puts
// the caret on it, F3 and Shift+F3 step on and back around the file, and what cannot be searched for, or
// is not there, says so in the bar. Huge lines, binary files and a search text given with an open are
// served through the same road.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindBarButton.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/CaretAtStart.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/topchrome/CTopChrome.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "ipc/message/IpcCodec.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/archive/ArchiveReaderSlot.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/archive/IdleArchiveStreams.h"
#include "sources/descriptor/EventLogSource.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// "needle" starts at these offsets; line 2, 4 and 6.
const std::string kLog =
    "first line\n"     // 0
    "a needle here\n"  // 11: needle at 13
    "nothing\n"        // 25
    "needle again\n"   // 33: needle at 33
    "plain\n"          // 46
    "last needle\n";   // 52: needle at 57

class FrameFindTest : public test::OpenFrameFixture {
 protected:
  void SetUp() override {
    OpenFrameFixture::SetUp();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }

  CTailView* activeTailView() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }
  const ViewState& active() { return *frame->workspace()->activeView(); }
  QLineEdit* box() { return test::findBarOf(*frame)->queryBox()->lineEdit(); }

  // The focused view with "needle" of line 2 selected, as the keyboard selects it.
  static void selectTheFirstNeedle(CTailView* tail) {
    tail->setFocus();
    tail->viewport()->grab();
    tail->moveCaret(CaretMovement::DocumentStart, false);
    tail->moveCaret(CaretMovement::LineDown, false);
    for (int i = 0; i < 2; ++i) tail->moveCaret(CaretMovement::CharRight, false);
    for (int i = 0; i < 6; ++i) tail->moveCaret(CaretMovement::CharRight, true);
  }

  // Ctrl+F on the focused tab, then the text typed into the bar.
  void openBarAndType(const QString& text) {
    CTailView* view = activeTailView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(test::findBarOf(*frame), nullptr);
    ASSERT_TRUE(test::findBarOf(*frame)->isOpen());
    ASSERT_TRUE(test::findBarOf(*frame)->isVisible());
    ASSERT_TRUE(box()->hasFocus());
    QTest::keyClicks(box(), text);
  }

  // Waits for the bar to read `text`; false (with what it read) when it never does.
  ::testing::AssertionResult statusBecomes(const std::u16string& text) {
    if (test::waitForQtCondition([&] { return test::findBarOf(*frame)->statusText() == text; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the bar reads '" << utf16ToUtf8(test::findBarOf(*frame)->statusText()) << "', not '"
           << utf16ToUtf8(text) << "'";
  }

  std::u16string caretField() {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.text.rfind(u"Ln ", 0) == 0) return field.text;
    return {};
  }
};

TEST_F(FrameFindTest, CtrlFEnterAndF3StepThroughTheMatchesAndWrap) {
  openLogInFrame("find.log", kLog);
  openBarAndType(QStringLiteral("needle"));
  // Ctrl+F again keeps what was typed.
  QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(box()->selectedText(), QStringLiteral("needle"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"1 / 3"));
  EXPECT_FALSE(test::findBarOf(*frame)->statusIsError());
  EXPECT_EQ(active().anchor, 13u);
  EXPECT_EQ(active().caret, 19u);
  EXPECT_TRUE(test::waitForQtCondition([&] { return caretField().rfind(u"Ln 2,", 0) == 0; }))
      << utf16ToUtf8(caretField());

  QTest::keyClick(box(), Qt::Key_F3);
  ASSERT_TRUE(statusBecomes(u"2 / 3"));
  EXPECT_EQ(active().anchor, 33u);
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"3 / 3"));
  EXPECT_EQ(active().anchor, 57u);
  QTest::keyClick(box(), Qt::Key_F3);
  ASSERT_TRUE(statusBecomes(u"(wrapped) 1 / 3"));
  EXPECT_EQ(active().anchor, 13u);
  QTest::keyClick(box(), Qt::Key_F3, Qt::ShiftModifier);
  ASSERT_TRUE(statusBecomes(u"(wrapped) 3 / 3"));
  EXPECT_EQ(active().anchor, 57u);
  QTest::keyClick(box(), Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(statusBecomes(u"2 / 3"));
  EXPECT_EQ(active().anchor, 33u);

  // Closed, F3 on the tab goes on with the tab's query.
  QTest::keyClick(box(), Qt::Key_Escape);
  EXPECT_FALSE(test::findBarOf(*frame)->isVisible());
  CTailView* view = activeTailView();
  EXPECT_TRUE(view->hasFocus());
  QTest::keyClick(view, Qt::Key_F3);
  ASSERT_TRUE(test::waitForQtCondition([&] { return active().anchor == 57u; }));
  EXPECT_EQ(frame->settings().search.history, (std::vector<std::u16string>{u"needle"}));
}

// The bar tells the find of the tab in front: opened on another tab, it does not show the count of the
// tab it was closed on.
TEST_F(FrameFindTest, TheBarShowsTheFindOfTheTabInFront) {
  openLogInFrame("other.log", "no match here\n");
  const std::uint32_t other = active().viewId;
  openLogInFrame("find.log", kLog);
  const std::uint32_t searched = active().viewId;
  openBarAndType(QStringLiteral("needle"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"1 / 3"));
  QTest::keyClick(box(), Qt::Key_Escape);

  frame->onViewActivated(other);
  openBarAndType(QString());
  EXPECT_EQ(test::findBarOf(*frame)->statusText(), u"");
  frame->onViewActivated(searched);
  EXPECT_TRUE(statusBecomes(u"1 / 3"));
}

// Switched to a tab that never searched, the open bar keeps what was typed; Ctrl+F there opens that
// tab's own last query, not the other tab's text and toggles.
TEST_F(FrameFindTest, CtrlFOpensTheTabsOwnQueryNotTheOneKeptFromTheTabBefore) {
  openLogInFrame("other.log", "no match here\n");
  const std::uint32_t other = active().viewId;
  openLogInFrame("find.log", kLog);
  openBarAndType(QStringLiteral("level = ERROR"));
  CSearchBar& bar = *test::findBarOf(*frame);
  QTest::mouseClick(bar.button(CSearchBar::kFieldCondition), Qt::LeftButton);
  ASSERT_TRUE(bar.button(CSearchBar::kFieldCondition)->isChecked());

  frame->onViewActivated(other);
  // The pane shows the other tab once the workspace view has caught up; a focus before that would be
  // a click into the tab the user left.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const CTailView* tail = activeTailView();
    return tail != nullptr && tail->viewId() == other;
  }));
  EXPECT_EQ(box()->text(), QStringLiteral("level = ERROR"));  // kept while the bar stays open
  openBarAndType(QString());
  EXPECT_EQ(box()->text(), QString());
  EXPECT_FALSE(bar.button(CSearchBar::kFieldCondition)->isChecked());
  // What is typed for this tab stays at a second Ctrl+F.
  QTest::keyClicks(box(), QStringLiteral("match"));
  QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(box()->selectedText(), QStringLiteral("match"));
}

TEST_F(FrameFindTest, AFindStartsOnTheShownPageAndScrollsOnlyToAMatchOffIt) {
  std::string text;
  std::vector<std::uint64_t> lineStart;
  for (int line = 1; line <= 600; ++line) {
    lineStart.push_back(text.size());
    text += line == 10 || line == 590 ? "needle here\n" : line == 300 ? "magpie here\n" : "filler line\n";
  }
  openLogInFrame("page.log", text);
  // The caret put at the top of the file, then the tab live again on its last page: the caret is off the
  // page, and the find starts on the page.
  ASSERT_TRUE(test::putCaretAtStart(*frame));
  QAction* goLive = test::openedMenuItem(*frame->menuBar(), cmd::kGoLive);
  ASSERT_NE(goLive, nullptr);
  goLive->trigger();
  activeTailView()->viewport()->grab();
  ASSERT_EQ(active().paused, FollowState::Live);
  ASSERT_EQ(active().caret, 0u);
  openBarAndType(QStringLiteral("needle"));
  // The page under the open bar.
  const std::uint32_t rows = frame->rowsPerPageOf(active().viewId);
  ASSERT_GT(rows, 3u);
  ASSERT_LT(rows, 250u);
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"2 / 2"));
  EXPECT_EQ(active().anchor, lineStart[589]);
  EXPECT_EQ(active().paused, FollowState::Live) << "a match on the page needs no scrolling";

  box()->clear();
  QTest::keyClicks(box(), QStringLiteral("magpie"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"(wrapped) 1 / 1"));
  EXPECT_EQ(active().anchor, lineStart[299]);
  EXPECT_EQ(active().paused, FollowState::Paused);
  EXPECT_EQ(active().top, lineStart[299 - rows / 3]) << "a third of a page above the match";
  // Once the line index has reached it, the status strip names the match's line.
  EXPECT_TRUE(test::waitForQtCondition([&] { return caretField().rfind(u"Ln 300,", 0) == 0; }))
      << utf16ToUtf8(caretField());
}

TEST_F(FrameFindTest, WithoutWrapTheEndIsNoMatch) {
  openLogInFrame("nowrap.log", kLog);
  ASSERT_TRUE(test::putCaretAtStart(*frame));
  openBarAndType(QStringLiteral("last"));
  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kWrap), Qt::LeftButton);
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"1 / 1"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"No matches"));
  EXPECT_TRUE(test::findBarOf(*frame)->statusIsError());
}

TEST_F(FrameFindTest, EmptyInvalidAndMissingQueriesSaySoInTheBar) {
  openLogInFrame("errors.log", kLog);
  openBarAndType(QString());
  QTest::keyClick(box(), Qt::Key_Return);
  EXPECT_EQ(test::findBarOf(*frame)->statusText(), u"Type something to find");
  EXPECT_TRUE(test::findBarOf(*frame)->statusIsError());

  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kRegex), Qt::LeftButton);
  QTest::keyClicks(box(), QStringLiteral("(unclosed"));
  QTest::keyClick(box(), Qt::Key_Return);
  EXPECT_EQ(active().findState, FindState::Failed);
  EXPECT_TRUE(test::findBarOf(*frame)->statusIsError());
  EXPECT_FALSE(test::findBarOf(*frame)->statusText().empty());
  EXPECT_NE(test::findBarOf(*frame)->statusText(), u"Searching...");

  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kRegex), Qt::LeftButton);
  box()->clear();
  QTest::keyClicks(box(), QStringLiteral("absent"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"No matches"));
  EXPECT_TRUE(test::findBarOf(*frame)->statusIsError());
  EXPECT_EQ(active().caret, active().anchor) << "nothing is selected";
}

// A case-sensitive expression whose only literal lies inside it: lines without that literal are passed
// over in their bytes, and the matches are still found and counted.
TEST_F(FrameFindTest, ARegexWithALiteralInsideFindsItsMatches) {
  openLogInFrame("regex.log", kLog);
  ASSERT_TRUE(test::putCaretAtStart(*frame));
  openBarAndType(QString());
  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kRegex), Qt::LeftButton);
  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kMatchCase), Qt::LeftButton);
  QTest::keyClicks(box(), QStringLiteral("[a-z] needle"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"1 / 2"));
  EXPECT_EQ(active().anchor, 11u);
  EXPECT_EQ(active().caret, 19u);
  QTest::keyClick(box(), Qt::Key_F3);
  ASSERT_TRUE(statusBecomes(u"2 / 2"));
  EXPECT_EQ(active().anchor, 55u);
}

// A line longer than the pieces the log is read in is matched whole: "a$" finds nothing in a line that
// ends in "b", and a look-ahead finds an "a" at the end of one piece before the "b" at the start of the next.
TEST_F(FrameFindTest, ARegexMatchesALongLineAsOneLine) {
  std::string line(50'000, 'a');
  line += 'b';
  line.replace(16'384 - 5 - 1, 2, "ab");  // the long line starts at 5; a piece ends at byte 16,384
  line.replace(40'000, 1, "b");
  openLogInFrame("long.log", "head\n" + line + "\ntail\n");
  ASSERT_TRUE(test::putCaretAtStart(*frame));
  openBarAndType(QString());
  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kRegex), Qt::LeftButton);
  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kMatchCase), Qt::LeftButton);
  QTest::keyClicks(box(), QStringLiteral("a$"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"No matches"));
  EXPECT_EQ(active().caret, active().anchor) << "nothing is selected";

  box()->clear();
  QTest::keyClicks(box(), QStringLiteral("a(?=b)"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"1 / 3"));
  EXPECT_EQ(active().anchor, 16'383u);
  EXPECT_EQ(active().caret, 16'384u);
  QTest::keyClick(box(), Qt::Key_F3);
  ASSERT_TRUE(statusBecomes(u"2 / 3"));
  EXPECT_EQ(active().anchor, 5u + 40'000u - 1u);
  QTest::keyClick(box(), Qt::Key_F3);
  ASSERT_TRUE(statusBecomes(u"3 / 3"));
  EXPECT_EQ(active().anchor, 5u + 50'000u - 1u);
}

TEST_F(FrameFindTest, AHugeLineAndABinaryFileEndTheirFind) {
  std::string huge(10 * 1024 * 1024, 'x');
  huge += "needle\nafter\n";
  openLogInFrame("huge.log", huge);
  openBarAndType(QStringLiteral("needle"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(test::waitForQtCondition([&] { return active().findState != FindState::Searching; },
                                       std::chrono::seconds(120)));
  EXPECT_NE(active().findState, FindState::Failed) << utf16ToUtf8(active().findStatus);
  EXPECT_NE(test::findBarOf(*frame)->statusText(), u"Searching...");

  std::string binary;
  for (int i = 0; i < 200'000; ++i) binary.push_back(static_cast<char>((i * 37) & 0xFF));
  openLogInFrame("blob.bin", binary);
  CTailView* view = activeTailView();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(test::waitForQtCondition([&] { return active().findState != FindState::Searching; },
                                       std::chrono::seconds(60)));
  EXPECT_NE(test::findBarOf(*frame)->statusText(), u"Searching...");
}

TEST_F(FrameFindTest, TheFindCommandsAreEnabledOnlyWithATab) {
  const QMenuBar& bar = *frame->menuBar();
  for (const std::uint32_t id : {40025u, 40026u, 40027u})
    EXPECT_FALSE(test::openedMenuItemEnabled(bar, id)) << id;
  // Without a tab the commands do nothing at all.
  frame->dispatchCommand(cmd::kFindNext);
  EXPECT_EQ(test::findBarOf(*frame), nullptr);
  EXPECT_NE(frame->components().status_->statusText(), u"This command is not available yet.");
  openLogInFrame("menu.log", kLog);
  for (const std::uint32_t id : {40025u, 40026u, 40027u})
    EXPECT_TRUE(test::openedMenuItemEnabled(bar, id)) << id;
  // F3 with nothing to find yet opens the bar.
  frame->dispatchCommand(cmd::kFindNext);
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  EXPECT_TRUE(test::findBarOf(*frame)->isOpen());
}

TEST_F(FrameFindTest, AShortSelectionOnOneLineFillsTheBar) {
  openLogInFrame("prefill.log", kLog);
  CTailView* tail = activeTailView();
  selectTheFirstNeedle(tail);
  QTest::keyClick(tail, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(ui::fromQString(test::findBarOf(*frame)->queryBox()->currentText()), u"needle");
  EXPECT_EQ(box()->selectedText(), QStringLiteral("needle"));

  // A selection over a line break is no find text.
  QTest::keyClick(box(), Qt::Key_Escape);
  tail->moveCaret(CaretMovement::LineDown, true);
  QTest::keyClick(tail, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(ui::fromQString(test::findBarOf(*frame)->queryBox()->currentText()), u"");
}

// Ctrl+Shift+F takes a one-line selection to the toolbar's box, or, with the toolbar hidden, searches
// the open files for it; a selection over a line break gives way to the find bar's text.
TEST_F(FrameFindTest, FindInAllOpenFilesSearchesForTheSelectedLine) {
  openLogInFrame("all.log", kLog);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->findChild<CTopChrome*>()->textCombo() != nullptr &&
           frame->findChild<CTopChrome*>()->textCombo()->isVisible();
  }));
  CTailView* tail = activeTailView();
  selectTheFirstNeedle(tail);
  QTest::keyClick(tail, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(frame->findChild<CTopChrome*>()->textCombo()->currentText(), QStringLiteral("needle"));

  SearchService& searches = frame->workspace()->searchService();
  const auto searchedFor = [&]() -> std::u16string {
    const auto sessions = searches.listSessions();
    return sessions.empty() ? u"(none)" : sessions.back().request.query.text;
  };
  frame->dispatchCommand(40330);  // View > Toolbar: hidden
  ASSERT_FALSE(frame->findChild<CTopChrome*>()->isVisible());
  tail->setFocus();
  QTest::keyClick(tail, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(searchedFor(), u"needle") << toUtf8(frame->components().status_->statusText());

  // Over a line break: the find bar's text.
  openBarAndType(QStringLiteral("plain"));
  tail->setFocus();
  tail->moveCaret(CaretMovement::LineDown, true);
  QTest::keyClick(tail, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(searchedFor(), u"plain") << toUtf8(frame->components().status_->statusText());
}

TEST_F(FrameFindTest, ASearchTextGivenWithAnOpenFindsItsFirstMatch) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("opened.log", kLog)));
  open.searchText = u"NEEDLE";
  open.flags = IpcFlag::CaseSensitive;
  // As another process hands it over: through the wire format.
  const Result<IpcCommand> received = decodeIpcCommand(encodeIpcCommand(open));
  ASSERT_TRUE(received);
  frame->handleIpcCommand(*received);
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  ASSERT_TRUE(statusBecomes(u"No matches")) << "case-sensitive";

  open.flags = IpcFlag::Regex;
  open.searchText = u"n[e]+dle a";
  frame->handleIpcCommand(*decodeIpcCommand(encodeIpcCommand(open)));
  ASSERT_TRUE(statusBecomes(u"1 / 1"));
  EXPECT_EQ(active().anchor, 33u);
  EXPECT_EQ(ui::fromQString(test::findBarOf(*frame)->queryBox()->currentText()), u"n[e]+dle a");
}

TEST_F(FrameFindTest, AnEventTabFindsThroughTheSameBar) {
  IpcCommand open;
  open.kind = IpcKind::OpenEventLog;
  EventLogSource source;
  source.channel = u"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";
  open.eventSource = eventLogSourceUri(source);
  frame->openEventLog(open);
  const std::uint32_t viewId = active().viewId;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const EventLogSession* session = frame->workspace()->findEntry(active().documentId);
    return session != nullptr && session->rows()->count() == 50 && session->rows()->pendingMessages() == 0;
  }));
  CEventLogView* view = frame->workspaceView()->findEventView(viewId);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  ASSERT_TRUE(test::findBarOf(*frame)->isVisible());
  QTest::keyClicks(box(), QStringLiteral("Synthetic event"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"Found in the message"));
  EXPECT_EQ(active().findState, FindState::Found);

  // A field condition is for record files: it fails at once and says where events are filtered.
  QTest::mouseClick(test::findBarOf(*frame)->button(CSearchBar::kFieldCondition), Qt::LeftButton);
  QTest::keyClick(box(), Qt::Key_Return);
  EXPECT_EQ(active().findState, FindState::Failed);
  EXPECT_TRUE(test::findBarOf(*frame)->statusIsError());
  EXPECT_EQ(
      test::findBarOf(*frame)->statusText(),
      u"Field conditions search log records - for events use Filter Events (levels, providers, IDs, XPath)");
}

// A compressed log's tab whose reader places are all held by readers that stay busy: the find waits for
// its turn and the bar says so, never that it failed; once a place frees it lands on the line.
TEST_F(FrameFindTest, AFindInACompressedTabWaitsForAReaderAndThenLandsOnItsLine) {
  std::string text = test::numberedLines(400'000);
  text.resize(text.rfind('\n') + 1);
  const std::uint64_t needleLine = text.size();
  text += "the needle line\n" + test::numberedLines(200'000) + "\n";
  const std::string gz = folder.path("find.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, text);
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(gz));
  frame->openFiles(open);
  DocumentSession* session = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    session = frame->workspace()->sessionByPath(utf8ToUtf16(gz));
    return session != nullptr && session->size() == text.size();
  }));
  // The tab's own readers give their places up once idle; then every place is taken.
  ASSERT_TRUE(test::waitForQtCondition([] {
    IdleArchiveStreams::freeOne(nullptr);
    return ArchiveReaderSlot::inUse(ArchivePool::Tab) == 0;
  }));
  const CompressedMemberRef member = test::memberOf(gz);
  ArchiveReadOptions tab;
  tab.pool = ArchivePool::Tab;
  std::vector<std::unique_ptr<ArchiveStreamSource>> busyReaders;
  // The view may read again meanwhile and take a place back; the find would then free that idle
  // reader instead of waiting. The test's own readers, never idle, must hold every place.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    IdleArchiveStreams::freeOne(nullptr);
    while (ArchiveReaderSlot::inUse(ArchivePool::Tab) < ArchiveReaderSlot::capacity(ArchivePool::Tab)) {
      auto opened = ArchiveStreamSource::open(member.archivePath, tab);
      if (!opened) return false;
      busyReaders.push_back(std::move(*opened));
    }
    return ArchiveReaderSlot::inUse(ArchivePool::Tab) == busyReaders.size();
  }));

  openBarAndType(QStringLiteral("needle"));
  QTest::keyClick(box(), Qt::Key_Return);
  ASSERT_TRUE(statusBecomes(u"Waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy)));
  EXPECT_FALSE(test::findBarOf(*frame)->statusIsError());
  EXPECT_EQ(active().findState, FindState::Searching);

  busyReaders.pop_back();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return test::findBarOf(*frame)->statusText().ends_with(u"1 / 1");
  })) << utf16ToUtf8(test::findBarOf(*frame)->statusText());
  EXPECT_FALSE(test::findBarOf(*frame)->statusIsError());
  EXPECT_EQ(active().findState, FindState::Found);
  EXPECT_EQ(active().anchor, needleLine + 4);
  EXPECT_EQ(active().caret, needleLine + 10);
}

}  // namespace
}  // namespace qv::app
