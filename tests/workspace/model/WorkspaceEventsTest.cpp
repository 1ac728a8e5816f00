/*
 * Checks how a workspace opens, reuses, describes and closes event-log documents. An open gives
 * back a document id and a view id at once, while the history arrives later, so tests poll through
 * the fixture until rows, a generation or a state appear before they look at them. View state such
 * as the pause, the selected row and the recorded generation is checked in the workspace and again
 * after a round trip through the workspace file's text.
 */
#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/model/EventDocumentFixture.h"

namespace qv {
namespace {

using WorkspaceEventsTest = test::EventDocumentFixture;

// Opens one source three times: as it is, with a letter's case changed, and with alwaysNew. The
// first two must share document and view, and the third must get a document of its own.
TEST_F(WorkspaceEventsTest, AnOpenEventLogIsShownAgainForTheSameSource) {
  const WorkspaceOpenResult first = openEvents();
  EXPECT_FALSE(first.reused);
  EXPECT_EQ(workspace_->documentKind(first.documentId), DocumentKind::EventLog);
  EXPECT_EQ(workspace_->eventDocumentIds(), std::vector<std::uint32_t>{first.documentId});
  EXPECT_TRUE(workspace_->fileDocumentIds().empty());
  EXPECT_EQ(utf16ToUtf8(workspace_->displayNameOf(first.viewId)), utf16ToUtf8(test::kQuietSyntheticChannel));
  ASSERT_TRUE(historyRead(first.documentId));
  EXPECT_EQ(lastChanged(), first.documentId);

  // Channel names compare ignoring case.
  std::u16string otherCase(test::kQuietSyntheticChannel);
  // The source handed over next is no longer the same string, so a plain comparison of the names
  // would open a second document.
  otherCase[0] = u'v';
  const WorkspaceOpenResult again = openEvents(eventSource(otherCase));
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(again.documentId, first.documentId);
  EXPECT_EQ(again.viewId, first.viewId);

  OpenOptions fresh;
  fresh.alwaysNew = true;
  const WorkspaceOpenResult second = openEvents(eventSource(), fresh);
  EXPECT_FALSE(second.reused);
  EXPECT_NE(second.documentId, first.documentId);
  // Two documents now read the same source, and the lookup gives the older one.
  EXPECT_EQ(workspace_->findEventSource(eventSource().eventSource), first.documentId);
}

// Asks an open document for a shorter history, first without and then with reapplyEventQuery. With
// the flag the document starts a new generation and reads its rows again.
TEST_F(WorkspaceEventsTest, ARequestsQueryIsAppliedToTheOpenDocumentOnlyWhenAsked) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  // Kept for comparison: a different number later shows that the rows were read again, and the
  // first view must still carry this one.
  const std::uint64_t generation = workspace_->findEntry(opened.documentId)->generation();

  SourceDescriptor narrower = eventSource();
  // Only the query differs from the open document's. The source is what identifies a document, so
  // the request still finds it.
  narrower.history.count = 10;
  openEvents(narrower);
  EXPECT_EQ(workspace_->findEntry(opened.documentId)->options().history.count, kDefaultEventHistoryCount)
      << "without reapplyEventQuery the open document keeps its query";

  OpenOptions reapply;
  reapply.reapplyEventQuery = true;
  const WorkspaceOpenResult reused = openEvents(narrower, reapply);
  EXPECT_TRUE(reused.reused);
  EventLogSession& document = *workspace_->findEntry(opened.documentId);
  EXPECT_EQ(document.options().history.count, 10u);
  // Both conditions are needed: the generation may change before the ten rows are there, and the
  // count alone would not show that they come from a new reading.
  ASSERT_TRUE(pollUntil(opened.documentId, [&] {
    return document.generation() != generation && document.rows()->count() == 10;
  }));

  // A view made now records the new generation; the first view still names the one it was built from.
  const auto added = workspace_->addView(opened.documentId, workspace_->activePaneId());
  ASSERT_TRUE(added);
  EXPECT_EQ(workspace_->findView(*added)->eventGeneration, document.generation());
  EXPECT_EQ(workspace_->findView(opened.viewId)->eventGeneration, generation);

  // The same query again starts no new generation: nothing is read twice.
  const std::uint64_t current = document.generation();
  openEvents(narrower, reapply);
  // Polled once before the comparison, so that a restart which shows up at polling would be
  // noticed.
  document.poll();
  EXPECT_EQ(document.generation(), current);
}

TEST_F(WorkspaceEventsTest, SourcesThatCannotBeOpenedAreRefused) {
  struct Case {
    const char* name;
    EventLogSource source;
    ErrorKind kind;
    const char* context;
  };
  EventLogSource remote;
  remote.computer = u"server";
  remote.channel = u"Application";
  EventLogSource badChannel;
  // The asterisk is what makes this name unacceptable; the plain word opens in the next test.
  badChannel.channel = u"Appli*cation";
  EventLogSource noFile;
  // Nothing but the kind is set, so the source asks for a log file without naming one.
  noFile.kind = EventLogSourceKind::LogFile;
  const Case cases[] = {
      {"remote", remote, ErrorKind::Unsupported, "remote event logs"},
      {"bad channel", badChannel, ErrorKind::InvalidArgument, "event source"},
      {"no file", noFile, ErrorKind::InvalidArgument, "event source"},
  };
  for (const Case& c : cases) {
    SourceDescriptor source;
    source.kind = DocumentKind::EventLog;
    source.eventSource = c.source;
    const auto opened = workspace_->attachSource(source, OpenOptions{});
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error(), makeError(c.kind, c.context)) << c.name;
  }
  EXPECT_TRUE(workspace_->eventDocumentIds().empty());
  // View ids count from 1 in a new workspace, so a view left behind by a refused open would be
  // found here.
  EXPECT_EQ(workspace_->findView(1), nullptr);
}

// The document opens; its reader then reports why the channel cannot be read.
TEST_F(WorkspaceEventsTest, AWindowsChannelOpensAndReportsWhyItCannotBeRead) {
  const WorkspaceOpenResult opened = openEvents(eventSource(u"Application"));
  EXPECT_EQ(utf16ToUtf8(workspace_->displayNameOf(opened.viewId)), "Application");
  const EventLogSession* document = workspace_->findEntry(opened.documentId);
  // The failure comes through polling and not from the open call, so the state is awaited before
  // its text is read.
  ASSERT_TRUE(pollUntil(opened.documentId, [&] { return document->state() == EventLogState::Error; }));
  EXPECT_TRUE(document->stateText().starts_with(u"There is no event log named "))
      << utf16ToUtf8(document->stateText());
}

TEST_F(WorkspaceEventsTest, ClosingTheLastViewClosesTheDocument) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  EXPECT_GE(workspace_->estimatedMemoryBytes(), workspace_->findEntry(opened.documentId)->memoryEstimate());
  EXPECT_GT(workspace_->estimatedMemoryBytes(), 0u);
  const auto split = workspace_->splitView(opened.viewId, 0);
  ASSERT_TRUE(split);

  workspace_->closeView(opened.viewId);
  EXPECT_NE(workspace_->findEntry(opened.documentId), nullptr) << "the split still shows it";
  workspace_->closeView(*split);
  EXPECT_EQ(workspace_->findEntry(opened.documentId), nullptr);
  // File is also the answer for an id without a document, so this value does not prove that a file
  // document exists.
  EXPECT_EQ(workspace_->documentKind(opened.documentId), DocumentKind::File);
  EXPECT_EQ(workspace_->estimatedMemoryBytes(), 0u);

  // A closed source opens as a new document.
  EXPECT_FALSE(openEvents().reused);
}

TEST_F(WorkspaceEventsTest, StoppingClosesTheEventLogsAndRefusesNewOnes) {
  const WorkspaceOpenResult opened = openEvents();
  // stop() already closes the event-log document; shutdown() is what later takes the state to
  // Stopped.
  workspace_->stop();
  EXPECT_EQ(workspace_->findEntry(opened.documentId), nullptr);
  const auto refused = workspace_->attachSource(eventSource(), OpenOptions{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), makeError(ErrorKind::Cancelled, "workspace stopping"));
  workspace_->shutdown();
  EXPECT_EQ(workspace_->state(), Workspace::State::Stopped);
}

// Two views share one document, one live and one paused on an event. The file must keep the
// selected event by its record id, and for the paused tab alone.
TEST_F(WorkspaceEventsTest, APausedViewKeepsItsSelectedEventThroughTheWorkspaceFile) {
  SourceDescriptor source = eventSource();
  source.history.count = 40;
  const WorkspaceOpenResult opened = openEvents(source);
  ASSERT_TRUE(pollUntil(opened.documentId,
                        [&] { return workspace_->findEntry(opened.documentId)->rows()->count() == 40; }));
  const EventLogSession& document = *workspace_->findEntry(opened.documentId);
  const std::uint32_t live = opened.viewId;
  const std::uint32_t held = *workspace_->addView(opened.documentId, workspace_->activePaneId());
  // The state is edited in place through this reference, and once more at the end, so the view has
  // to stay open until then.
  ViewState& view = *workspace_->findView(held);
  view.paused = FollowState::Paused;
  // selectedRow holds a sequence number and not an index. If the first sequence is 100, the
  // selected row is 102, which is index 2 and so the event whose record id is read next.
  view.selectedRow = static_cast<std::int64_t>(document.rows()->firstSequence() + 2);
  const std::uint64_t selectedRecord = document.rows()->row(2).recordId;

  const LayoutSnapshotNode snapshot = workspace_->layoutSnapshot();
  const auto read = readWorkspaceFile(writeWorkspaceFile(snapshot));
  ASSERT_TRUE(read);
  // Both tabs are indexed below, so the count is asserted first. They stand in the order the views
  // were made: live, then held.
  ASSERT_EQ(read->tabs.size(), 2u);
  const EventLogViewState& liveState = read->tabs[0].events;
  const EventLogViewState& heldState = read->tabs[1].events;
  EXPECT_EQ(read->tabs[0].kind, ViewKind::EventLog);
  EXPECT_EQ(utf16ToUtf8(liveState.source), utf16ToUtf8(eventLogSourceUri(source.eventSource)));
  EXPECT_EQ(liveState.history.count, 40u);
  EXPECT_TRUE(liveState.monitor);
  EXPECT_FALSE(liveState.paused);
  EXPECT_FALSE(liveState.selectedRecord) << "a live tab keeps no selection";
  EXPECT_TRUE(heldState.paused);
  EXPECT_EQ(heldState.selectedRecord, selectedRecord);
  EXPECT_EQ(read->tabs[1].caption, workspace_->displayNameOf(live));

  // A view built from an earlier generation keeps no selection: its row numbers mean other events.
  view.eventGeneration = document.generation() + 1;
  // The view is still paused and still has its selected row; the generation that is off by one
  // must be enough to drop the record.
  const auto described = workspace_->describeView(held);
  ASSERT_TRUE(described);
  EXPECT_FALSE(described->events.selectedRecord);
}

TEST_F(WorkspaceEventsTest, AViewOpenedPausedHoldsTheRowsReadSoFar) {
  const WorkspaceOpenResult opened = openEvents();
  ASSERT_TRUE(historyRead(opened.documentId));
  const std::uint32_t viewId =
      workspace_->createViewState(opened.documentId, workspace_->activePaneId(), true);
  const ViewState& view = *workspace_->findView(viewId);
  EXPECT_EQ(view.paused, FollowState::Paused);
  // The held rows run from the first sequence up to the number the next event will get, which is
  // itself outside the pause.
  EXPECT_EQ(view.pausePoint, workspace_->findEntry(opened.documentId)->rows()->nextSequence());
  EXPECT_EQ(view.eventPauseFirst, workspace_->findEntry(opened.documentId)->rows()->firstSequence());
  EXPECT_EQ(workspace_->rowsLeftByPausedViews(opened.documentId), 0u) << "nothing has left the tab";
}

}  // namespace
}  // namespace qv
