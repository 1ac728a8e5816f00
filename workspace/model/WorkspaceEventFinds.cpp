// Finds in event-log tabs: started from the tab's previous match or current row, stepped on the window
// thread, and their outcome written into the tab's find state and event part.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "workspace/model/Workspace.h"

namespace qv {
namespace {

// A LIVE tab pauses on a match, holding the rows it has now; the caret and the top go to the match.
void showEventFindMatch(ViewState& view, const EventRowsShared& rows, const EventFindStep& step) {
  // A tab that is already paused keeps its pause range, so stepping from match to match does not
  // shift the rows it holds. With firstSequence 100 and nextSequence 500, a newly paused tab holds
  // rows 100 to 499.
  if (view.paused != FollowState::Paused) {
    view.paused = FollowState::Paused;
    view.pausePoint = rows.nextSequence();
    view.eventPauseFirst = rows.firstSequence();
  }
  view.selectedRow = static_cast<std::int64_t>(step.match.sequence);
  view.eventAnchor = -1;
  view.eventTop = step.match.sequence;
  // The match is kept because startEventFind passes its sequence on as the previous match of the
  // next find.
  view.eventMatch = step.match;
  view.eventMatchHighlight = true;
}

}  // namespace

// The tab's running find is dropped before any check, so it ends even when no new one can start.
// Nothing is returned: the outcome is written into the ViewState, and stepEventFinds does the
// searching afterwards.
void Workspace::startEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction,
                               std::uint64_t rowsPerPage) {
  eventFinds_.drop(viewId);
  ViewState* view = findView(viewId);
  EventLogSession* session = view != nullptr ? findEntry(view->documentId) : nullptr;
  if (session == nullptr || state_ != State::Running) return;
  const bool backward = direction == SearchDirection::previous;
  view->findQuery = query;
  view->findDirection = backward ? 1 : 0;
  view->findWrapped = false;
  view->findStatus.clear();
  view->findProgress = 0;
  view->searchId = nextSearchId_++;

  SearchQuery asked;
  asked.text = query.text;
  asked.regex = query.regex;
  asked.matchCase = query.matchCase;
  asked.wrap = query.wrap;
  asked.fieldCondition = query.structured;
  // The window thread is the rows' only writer: it reads them without the lock.
  const EventRowsShared& rows = *session->rows();
  const std::optional<std::uint64_t> previousMatch =
      view->eventMatch ? std::optional<std::uint64_t>(view->eventMatch->sequence) : std::nullopt;
  std::optional<std::uint64_t> currentRow;
  // The selected row counts only while the document still holds it. A negative selectedRow, or a
  // sequence whose row has left, gives no current row.
  if (view->selectedRow >= 0 && rows.slotOf(static_cast<std::uint64_t>(view->selectedRow)))
    currentRow = static_cast<std::uint64_t>(view->selectedRow);
  EventFindStart started = startEventFindOver(rows, view->documentId, session->generation(), asked, backward,
                                              rowsPerPage, previousMatch, currentRow);
  // Without a find object the reason goes into the tab's status and nothing is added to
  // eventFinds_, so there is nothing to step for this view.
  if (!started.find) {
    view->findState = FindState::Failed;
    view->findStatus = std::move(started.failure);
    return;
  }
  view->findState = FindState::Searching;
  eventFinds_.replace(viewId, std::move(started.find));
}

Workspace::EventFindStepResult Workspace::stepEventFinds(std::chrono::steady_clock::time_point now) {
  const auto tabOf = [this](std::uint32_t viewId, std::uint32_t documentId) {
    EventFindTab tab;
    const ViewState* view = findView(viewId);
    EventLogSession* session = findEntry(documentId);
    // When the view or its document is gone, the tab goes back as default-made, with no rows or
    // generation filled in.
    if (view == nullptr || session == nullptr) return tab;
    tab.rows = session->rows().get();
    tab.generation = session->generation();
    tab.paused = view->paused == FollowState::Paused;
    if (tab.paused) tab.pausedRowsLeft = rowsLeftByPausedViews(documentId);
    // The callback captures a bare session pointer, which is good only while the document stays in
    // eventDocuments_, so it must not be kept beyond that.
    tab.requestMessages = [session](std::vector<std::uint64_t> recordIds) {
      session->requestMessages(std::move(recordIds));
    };
    return tab;
  };
  EventFinds::StepResult stepped = eventFinds_.stepAll(now, tabOf);
  EventFindStepResult result;
  result.stepAgain = stepped.stepAgain;
  result.waiting = stepped.waiting;
  for (const EventFinds::Stepped& one : stepped.changed) {
    ViewState* view = findView(one.viewId);
    // A view that no longer exists is neither updated nor listed in the result.
    if (view == nullptr) continue;
    const EventFindStep& step = one.step;
    view->findProgress = step.progress;
    switch (step.outcome) {
      case EventFindOutcome::Found: {
        view->findState = FindState::Found;
        view->findWrapped = step.wrapped;
        view->findStatus = step.message;
        // The find state is set to Found in either case, but moving the caret and pausing need the
        // document's rows.
        if (const EventLogSession* session = findEntry(view->documentId))
          showEventFindMatch(*view, *session->rows(), step);
        break;
      }
      case EventFindOutcome::NoMatches:
        view->findState = FindState::NoMatches;
        view->findStatus = step.message;
        break;
      case EventFindOutcome::Cancelled:
        view->findState = FindState::Cancelled;
        view->findStatus = step.message;
        break;
      case EventFindOutcome::Failed:
        view->findState = FindState::Failed;
        view->findStatus = step.message;
        break;
      // These two outcomes leave the find state as it was, yet the view is still reported as
      // changed, since its progress was written above.
      case EventFindOutcome::Searching:
      case EventFindOutcome::Dropped:
        break;
    }
    result.changed.push_back(one.viewId);
  }
  return result;
}

}  // namespace qv
