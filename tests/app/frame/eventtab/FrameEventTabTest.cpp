// Event-log tabs in a real main window: opening the synthetic channel as the command line does, the
// news of its session reaching the view, the tab's commands, copying parts of the selected event and a
// search result's event.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/eventtab/IEventSourceOpening.h"
#include "app/eventtab/IEventTabs.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/EventFilterAnswers.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/menus/MainMenu.h"
#include "app/searches/SearchesComponent.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/recordpane/CLineView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "eventlog/export/EventCopyText.h"
#include "eventlog/session/EventLogSession.h"
#include "eventlog/synthetic/SyntheticChannel.h"
#include "search/service/SearchService.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// 50 events of history and nothing later, formatted at once.
constexpr std::u16string_view kFrameQuietChannel =
    u"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";

// Holds what the tests of one event tab share. Tabs are addressed by view id and looked up anew on
// each call, so the helpers keep no pointer of their own to a view, its state or its session.
class FrameEventTabTest : public test::OpenFrameFixture {
 protected:
  // Opens the channel as the command line's request does and waits until its view shows the history.
  std::uint32_t openChannel(std::uint32_t flags = 0) {
    IpcCommand open;
    open.kind = IpcKind::OpenEventLog;
    open.flags = flags;
    EventLogSource source;
    source.channel = std::u16string(kFrameQuietChannel);
    open.eventSource = eventLogSourceUri(source);
    frame->openEventLog(open);
    const ViewState* view = frame->workspace()->activeView();
    EXPECT_NE(view, nullptr);
    // A function that returns a value cannot use ASSERT, so a failed opening is recorded by the
    // EXPECT above and reported to the caller as id 0.
    if (view == nullptr) return 0;
    const std::uint32_t viewId = view->viewId;
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const EventLogSession* session = sessionOf(viewId);
      // The 50 is the history named in the channel's text. Waiting for the pending messages as
      // well means that tests which search, copy or paint start with complete rows.
      return session != nullptr && session->rows()->count() == 50 && session->rows()->pendingMessages() == 0;
    }));
    return viewId;
  }
  // Gives null for a view that is gone, which lets openChannel() poll it without a check of its
  // own.
  EventLogSession* sessionOf(std::uint32_t viewId) const {
    const ViewState* view = frame->workspace()->findView(viewId);
    return view != nullptr ? frame->workspace()->findEntry(view->documentId) : nullptr;
  }
  // Dereferences the lookup unchecked, so the id must belong to an open view. The reference is to
  // the live state: reading it after a command shows what the command changed.
  ViewState& stateOf(std::uint32_t viewId) const { return *frame->workspace()->findView(viewId); }
  CEventLogView* viewOf(std::uint32_t viewId) const { return frame->workspaceView()->findEventView(viewId); }
  // The selected event as the Record pane reads it.
  EventRecordDetails selectedEvent() const {
    // Returns the details as they are now; a test that waits for a change has to call this again,
    // as detailsRead() does on each poll.
    return test::peerOf<ISelectedEvent>(*frame).selectedEventDetails();
  }
  // Until the selected event's details have been read.
  bool detailsRead() {
    // The selection moves at once but the details follow later; until then the record pointer is
    // null.
    return test::waitForQtCondition([&] { return selectedEvent().record != nullptr; });
  }
};

TEST_F(FrameEventTabTest, TheSyntheticChannelOpensAsALiveTabThatPaintsItsEvents) {
  const std::uint32_t viewId = openChannel();
  ASSERT_NE(viewId, 0u);
  EXPECT_EQ(frame->documentKind(viewId), DocumentKind::EventLog);
  CEventLogView* view = viewOf(viewId);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isHidden()) << "the pane shows its event view";
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // grab() makes the view paint without the window being shown. The painted lines and the badge
    // are filled by painting, so each poll paints again before it looks at them.
    view->viewport()->grab();
    return view->shownLineCount() > 1 && view->badgeText() == u"LIVE";
  }));
  // Rows are counted from 0, so the newest of 50 is row 49.
  EXPECT_EQ(view->shownLines()[view->shownLineCount() - 1].lineStart, 49u) << "the newest row at the bottom";

  const std::string tooltip = utf16ToUtf8(frame->tabTooltip(viewId));
  EXPECT_EQ(tooltip.rfind("systemd journal \u00b7 Varnek-Synthetic", 0), 0u) << tooltip;
  EXPECT_NE(tooltip.find("\nLIVE  \u00b7  50 events"), std::string::npos) << tooltip;
  EXPECT_EQ(tooltip.find("Filter:"), std::string::npos);
}

// An event log brings its own structure: the Record pane's Format button names the source and offers
// no format to choose, and a file tab gets its format back.
TEST_F(FrameEventTabTest, TheRecordPaneSaysAnEventLogHasNoFormatToChoose) {
  openLogInFrame("app.log", "one line\n");
  frame->dispatchCommand(40332);  // Inspect Record: the Record pane
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  // The arrow at the end of the caption marks a button with formats to choose from. It is waited
  // for first, so the caption without it below is a change made by the event tab.
  ASSERT_TRUE(test::waitForQtCondition([&] { return pane->formatButtonText().ends_with(u" \u25BE"); }))
      << toUtf8(pane->formatButtonText());
  ASSERT_NE(openChannel(), 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] { return pane->formatButtonText() == u"Format: Event Log"; }))
      << toUtf8(pane->formatButtonText());
}

// Runs the commands one after another on a single tab, so each step starts from the state the one
// before it left: paused, live again, everything selected, filtered, cleared.
TEST_F(FrameEventTabTest, TheTabsCommandsPauseSelectAndFilter) {
  const std::uint32_t viewId = openChannel();
  frame->dispatchCommand(40041);
  EXPECT_EQ(stateOf(viewId).paused, FollowState::Paused);
  EXPECT_EQ(stateOf(viewId).selectedRow, 49) << "a pause without a caret stands on the newest row";
  frame->dispatchCommand(40061);
  EXPECT_EQ(stateOf(viewId).paused, FollowState::Live);
  frame->dispatchCommand(40024);
  // The selection runs from the anchor to the selected row with both ends included: 0 to 49 makes
  // the 50 that the status names.
  EXPECT_EQ(stateOf(viewId).eventAnchor, 0);
  EXPECT_EQ(stateOf(viewId).selectedRow, 49);
  const std::string status = utf16ToUtf8(selectedEvent().status);
  EXPECT_NE(status.find("  \u00b7  50 selected"), std::string::npos) << status;

  ASSERT_TRUE(detailsRead());
  // Taken before the filter command, because the filter changes which rows the tab holds. The
  // command turns the number into the filter's text, so an id of 7 is expected as "7".
  const std::uint16_t eventId = sessionOf(viewId)->rows()->row(viewOf(viewId)->caretRow()).eventId;
  frame->dispatchCommand(40159);
  // One reference serves for the rest of the test: the filter, the history size and monitoring are
  // changed in the options of the same session, not by opening another tab.
  EventLogSession& session = *sessionOf(viewId);
  EXPECT_EQ(session.options().filter.eventIds, utf8ToUtf16(std::to_string(eventId)));
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText()).rfind("Filter: ", 0), 0u);
  EXPECT_NE(utf16ToUtf8(frame->tabTooltip(viewId)).find("\nFilter: "), std::string::npos);
  frame->dispatchCommand(40161);
  EXPECT_TRUE(session.options().filter.isEmpty());
  EXPECT_EQ(frame->components().status_->statusText(), u"Filter cleared - all events");

  frame->dispatchCommand(40165);
  // The options are read straight after the command, without waiting for the rows to be read
  // again.
  EXPECT_EQ(session.options().history.count, 100u);
  frame->dispatchCommand(40156);
  EXPECT_FALSE(session.options().monitoring);
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText()).rfind("Stopped monitoring ", 0), 0u);
}

TEST_F(FrameEventTabTest, AFindSelectsTheFoundEventAndPausesTheTabOnIt) {
  const std::uint32_t viewId = openChannel();
  CEventLogView* view = viewOf(viewId);
  ASSERT_NE(view, nullptr);
  const EventRowsShared& rows = *sessionOf(viewId)->rows();
  FindSettings query;
  // The colon closes the number, so that a search for record 3 does not stop at record 31. With
  // matchCase the text must also match letter for letter.
  query.text = format(u"Synthetic event {}:", rows.row(30).recordId);
  query.matchCase = true;
  test::peerOf<IEventTabs>(*frame).runEventFind(viewId, query, SearchDirection::next);
  // The find goes on after the call returns. Waiting for the end of Searching, rather than for
  // Found, lets a find that failed show its status text instead of running into the time limit.
  ASSERT_TRUE(test::waitForQtCondition([&] { return stateOf(viewId).findState != FindState::Searching; }));
  EXPECT_EQ(stateOf(viewId).findState, FindState::Found) << utf16ToUtf8(stateOf(viewId).findStatus);
  EXPECT_EQ(stateOf(viewId).paused, FollowState::Paused);
  // Row 30 of the session and row 30 of the view are the same event here, as the channel adds
  // nothing after its history.
  EXPECT_EQ(view->caretRow(), 30u);
  EXPECT_EQ(selectedEvent().recordId, rows.row(30).recordId);
  // The found row is painted.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->viewport()->grab();
    return view->badgeText() != u"LIVE" && view->shownLineCount() > 1;
  }));
  const auto& shown = view->shownLines();
  // The search ends at shownLineCount(), the number of lines the last painting filled, and not at
  // the end of the container.
  const auto found = std::find_if(shown.begin(), shown.begin() + view->shownLineCount(),
                                  [](const auto& line) { return line.lineStart == 30u; });
  ASSERT_NE(found, shown.begin() + view->shownLineCount());
  // The match is drawn over the found text of the message column.
  const auto mark = std::find_if(found->highlights.begin(), found->highlights.end(),
                                 [](const HighlightSpan& span) { return span.kind == kSearchHighlight; });
  ASSERT_NE(mark, found->highlights.end());
  // The end of a span is one past its last character, so end - start is its length and the marked
  // text must equal the query exactly.
  EXPECT_EQ(found->text.substr(mark->start, mark->end - mark->start), query.text);

  // A field condition fails at once and posts no step.
  query.structured = true;
  test::peerOf<IEventTabs>(*frame).runEventFind(viewId, query, SearchDirection::next);
  // Read without waiting, unlike the first find: the failure has to be in place when the call
  // returns, with no find left waiting in the workspace.
  EXPECT_EQ(stateOf(viewId).findState, FindState::Failed);
  EXPECT_FALSE(frame->workspace()->hasEventFinds());
}

TEST_F(FrameEventTabTest, TheMainMenuServesTheEventTab) {
  openChannel();
  const QMenuBar& bar = *frame->menuBar();
  // These items must be usable for an event tab; each is read from its opened menu, so the state
  // checked is the one a user would see.
  for (const std::uint32_t id : {40020u, 40024u, 40040u, 40041u, 40043u})
    EXPECT_TRUE(test::openedMenuItemEnabled(bar, id)) << id;
  // Live is checked before the pause and Pause after it, so the marks follow the tab's state and
  // are not fixed.
  EXPECT_TRUE(test::openedMenuItemChecked(bar, 40040));
  frame->dispatchCommand(40041);
  EXPECT_TRUE(test::openedMenuItemChecked(bar, 40041));
  EXPECT_FALSE(test::openedMenuItemEnabled(bar, 40306)) << "Go To Line is a file tab's";
}

TEST_F(FrameEventTabTest, PartsOfTheSelectedEventAreCopied) {
  const std::uint32_t viewId = openChannel();
  ASSERT_TRUE(viewOf(viewId)->goToRow(10));
  const EventLogSession& session = *sessionOf(viewId);
  const EventRow& row = session.rows()->row(10);
  // Index and sequence agree because the rows start at sequence 0. goToRow() above takes the
  // sequence and row() the index, so the test relies on this.
  EXPECT_EQ(row.sequence, 10u);
  EXPECT_EQ(selectedEvent().recordId, row.recordId);
  // The event id and the provider are fields of the row itself, so both can be copied before the
  // details have been read.
  frame->dispatchCommand(40154);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), std::to_string(row.eventId));
  frame->dispatchCommand(40155);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), session.providerName(row));

  ASSERT_TRUE(detailsRead());
  // The XML is compared with the session's details, so these must first be shown to belong to the
  // selected record and not to another one.
  ASSERT_TRUE(session.details() && session.details()->recordId == row.recordId);
  frame->dispatchCommand(40153);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), session.details()->xml);
  frame->dispatchCommand(40150);
  EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), selectedEvent().message);

  // Copy takes the selected rows whole, one line each.
  viewOf(viewId)->setCaret(12, true);
  frame->dispatchCommand(40020);
  const std::u16string expected = eventRangeCopyText(*sessionOf(viewId)->rows(), 10, 12);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), expected);

  const EventRecordDetails pane = selectedEvent();
  EXPECT_EQ(utf16ToUtf8(pane.title).rfind("Event \u2014 ", 0), 0u);
  EXPECT_NE(utf16ToUtf8(pane.status).find("  \u00b7  record "), std::string::npos);
}

// The first right-click on an event finds its details still being read: Copy Message is offered all the
// same, and the message is copied once the event is read.
TEST_F(FrameEventTabTest, CopyMessageOfTheFirstRightClickCopiesOnceTheEventIsRead) {
  const std::uint32_t viewId = openChannel();
  ASSERT_TRUE(viewOf(viewId)->goToRow(20));
  // A known text on the clipboard shows that the message arrives through this menu and was not
  // left there by an earlier copy.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  bool offered = false;
  // Set up before the menu is shown, because the answer has to be given while the menu is open.
  // The item is found by its command id and chosen with the keyboard.
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (commandIdOf(action) != 40150) continue;
      offered = action->isEnabled();
      // A disabled item cannot be chosen: the loop ends and the menu is closed below, so the test
      // fails on offered instead of being held up by an open menu.
      if (!offered) break;
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Return);
      return;
    }
    menu.close();
  });
  frame->showViewMenu(viewId, frame->mapToGlobal(QPoint(100, 100)));
  EXPECT_TRUE(offered);
  ASSERT_TRUE(detailsRead());
  const std::u16string message = selectedEvent().message;
  ASSERT_FALSE(message.empty());
  // The copy may land a little after the details are read, so the clipboard is polled until it
  // holds the message.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return QGuiApplication::clipboard()->text().toStdU16String() == message;
  })) << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(FrameEventTabTest, TheFilterDialogChangesTheTabOnlyWhenItsFilterChanged) {
  const std::uint32_t viewId = openChannel();
  EventLogSession& session = *sessionOf(viewId);
  std::vector<std::u16string> offered;
  // Noted before both dialogs. If it is 1 here, it must be 2 at the end: accepting an unchanged
  // filter adds nothing and the changed one adds a single restart. A 3 would mean that the first
  // dialog restarted the tab too.
  const std::uint64_t generation = session.generation();
  {
    // The answers are in place before the command opens the dialog. None left over proves that the
    // dialog did appear.
    test::ModalAnswers answers({test::acceptEventFilter({}, &offered)});
    frame->dispatchCommand(40157);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_FALSE(offered.empty());
  EXPECT_EQ(std::count(offered.begin(), offered.end(), std::u16string()), 0);

  {
    test::ModalAnswers answers({test::acceptEventFilter({kEventLevelError})});
    frame->dispatchCommand(40157);
  }
  EXPECT_EQ(session.options().filter.levels, kEventLevelError);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session.generation() != generation; }));
  EXPECT_EQ(session.generation(), generation + 1) << "the unchanged filter did not restart the tab";
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText()).rfind("Filter: ", 0), 0u);

  // Without a tab of the source, the filter opens one.
  EventLogSource other;
  // The history setting is part of the channel's text, so this counts as another source than the
  // open tab's, and a tab of its own is expected for it.
  other.channel = u"Varnek-Synthetic/history=5/rate=0";
  {
    test::ModalAnswers answers({test::acceptEventFilter({kEventLevelError})});
    test::peerOf<IEventTabs>(*frame).editEventFilter(other);
  }
  const ViewState* opened = frame->workspace()->activeView();
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->viewId, viewId);
  EXPECT_EQ(frame->workspace()->findEntry(opened->documentId)->options().filter.levels, kEventLevelError);
}

TEST_F(FrameEventTabTest, ASearchResultsEventIsSelectedOrReportedAsGone) {
  const std::uint32_t viewId = openChannel();
  const EventRowsShared& rows = *sessionOf(viewId)->rows();
  const std::uint64_t recordId = rows.row(20).recordId;
  // Built from the source of the open tab, so the record is expected to be selected in that tab
  // rather than in a second one.
  const std::u16string uri = eventLogSourceUri(sessionOf(viewId)->source());
  test::peerOf<IEventSourceOpening>(*frame).openEventSource(uri, recordId);
  EXPECT_EQ(stateOf(viewId).selectedRow, 20);
  EXPECT_EQ(stateOf(viewId).paused, FollowState::Paused);

  // The source is found but has no such record. The status names the record, and the selection
  // from the step before must stay at row 20.
  test::peerOf<IEventSourceOpening>(*frame).openEventSource(uri, 999'999'999);
  EXPECT_EQ(utf16ToUtf8(frame->components().status_->statusText())
                .rfind("Event record 999999999 is no longer in the ", 0),
            0u)
      << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_EQ(stateOf(viewId).selectedRow, 20) << "no other row is selected in its place";
  // A text that cannot be read as a source is reported back word for word.
  test::peerOf<IEventSourceOpening>(*frame).openEventSource(u"not a source", 1);
  EXPECT_EQ(frame->components().status_->statusText(), u"Cannot open the event's source: not a source");
}

// Advanced Search's "Current source" is the event-log tab in front, named by its source's address.
TEST_F(FrameEventTabTest, AdvancedSearchOfTheCurrentSourceSearchesTheEventLogTabInFront) {
  const std::uint32_t viewId = openChannel();
  const std::u16string uri = eventLogSourceUri(sessionOf(viewId)->source());
  frame->show();
  frame->activateWindow();
  // The shortcut is sent as key presses, which need an active window with its focus settled.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  // There may be no focused widget even in an active window; the frame then takes the keys itself.
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused != nullptr ? focused : frame.get(), Qt::Key_F,
                  Qt::ControlModifier | Qt::AltModifier);
  CAdvancedSearchView* search = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  ASSERT_NE(search, nullptr);
  QComboBox* scope = search->scopeList();
  scope->setFocus();
  // Each Up moves the list one entry towards the start, so the loop ends on the current source,
  // whichever later entry was chosen before.
  while (scope->currentIndex() > static_cast<int>(FormScope::currentSource))
    QTest::keyClick(scope, Qt::Key_Up);
  search->queryBox()->setFocus();
  QTest::keyClicks(search->queryBox(), QStringLiteral("e"));
  QTest::keyClick(search->queryBox(), Qt::Key_Return);
  const std::uint64_t session = search->lastSession();
  // A session number of 0 means that no search was started; the form's label is printed to tell
  // why.
  ASSERT_NE(session, 0u) << search->stateLabel()->text().toStdString();
  const std::optional<SessionSummary> summary = frame->workspace()->searchService().summaryText(session);
  ASSERT_TRUE(summary.has_value());
  // The source is part of the request, so it can be checked before any result has come in.
  EXPECT_EQ(summary->request.source, uri);
  // Results are stored while the search runs, so the summary is fetched anew on each poll; the one
  // read above keeps its old count.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const auto now = frame->workspace()->searchService().summaryText(session);
    return now && now->stored > 0;
  })) << toUtf8(frame->components().status_->statusText());
}

TEST_F(FrameEventTabTest, AFileThatIsNoEventLogOpensAsATabThatSaysSo) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  // The name ends like a saved log's but the content is plain text. The tab must still get an
  // event-log session, which then carries the error as its state.
  open.paths.push_back(utf8ToUtf16(folder.write("saved.evtx", "not a real log")));
  frame->openFiles(open);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->options().monitoring && session->source().kind != EventLogSourceKind::LogFile);
  // The content is found unreadable only when the session reads it, after the tab has opened, so
  // the error is waited for.
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->state() == EventLogState::Error; }));
  EXPECT_EQ(session->stateText(), u"The file does not exist or is not an event log.");
}

// Channels named "Varnek-Synthetic..." are generated streams only in a window started with
// --internal-synthetic-events; any other window asks the system for a channel of that name.
TEST(FrameEventChannelsTest, GeneratedChannelsNeedTheInternalSwitch) {
  // Both values run the same steps, each with its own folder and frame, so the switch is the one
  // difference between them.
  for (const bool asked : {true, false}) {
    test::TempFolder folder;
    WindowStartRequest start;
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    // Part of the start request, so it is set before the frame is built from it.
    start.global.internalSyntheticEvents = asked;
    CMainFrame frame(start);
    ASSERT_TRUE(frame.createWindow(QRect(0, 0, 900, 600)));
    EventLogSource source;
    source.channel = std::u16string(kFrameQuietChannel);
    const auto channel = frame.workspace()->eventChannelFactory()(source);
    // The factory may fail or return another kind of channel. Both count as not generated, so with
    // the switch off the result does not depend on whether the system knows the name.
    const bool generated = channel && dynamic_cast<const SyntheticChannel*>(channel->get()) != nullptr;
    EXPECT_EQ(generated, asked) << "internal-synthetic-events " << asked;
  }
}

}  // namespace
}  // namespace qv::app
