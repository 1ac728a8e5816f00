// How a tab's find reaches the bar: WM_APP + 3 (a find or count job of a view made progress or ended)
// takes the outcome into the view, moves the view to a new match and refreshes the find bar's status
// line from the tab's find state and match count.

#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindBarComponent.h"
#include "app/findbar/FindStatusText.h"
#include "app/findbar/IFindBarHost.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "search/matchers/TextAsCondition.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Tells the end of a find from other messages of the view by comparing its state before and after
// finishFind. Only a change from Searching to Found moves the page; a count that reports later
// finds the state already at Found and leaves the user's scrolling alone.
void FindBarComponent::OnDocumentStateChanged(std::uint32_t viewId) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || host_.exiting()) return;
  const ViewState* view = workspace->findView(viewId);
  if (view == nullptr) return;
  // Read before finishFind, which can change the state of this same view.
  const bool wasSearching = view->findState == FindState::Searching;
  const bool finishing = workspace->finishFind(viewId, 0);
  const bool moved = finishing && wasSearching && view->findState == FindState::Found && view->findMatch;
  const ViewState* active = workspace->activeView();
  // The bar shows one tab at a time, so a find in a background tab leaves the status line alone,
  // yet that tab is still moved to its match below.
  if (active != nullptr && active->viewId == viewId) findStatusText(viewId);
  if (!moved) return;
  revealFoundMatch(viewId);
  if (CWorkspaceView* workspaceView = host_.workspaceView()) workspaceView->arrange();
  strip_.updateStatusStrip();
}

// Collects plain facts from the view and the workspace, lets findStatusLine word them and hands
// the result to the bar. A view that no longer exists clears the line.
void FindBarComponent::findStatusText(std::uint32_t viewId) {
  Workspace* workspace = host_.workspace();
  if (!searchBar_ || workspace == nullptr) return;
  const ViewState* view = workspace->findView(viewId);
  if (view == nullptr) return searchBar_->setStatusText({}, false, {});
  FindStatusFacts facts;
  // Passed as a number that findStatusLine switches on, so the order of the FindState values must
  // match its cases.
  facts.state = static_cast<std::uint8_t>(view->findState);
  facts.message = view->findStatus;
  facts.progress = view->findProgress;
  facts.waitingForReader = view->findWaiting;
  facts.wrapped = view->findWrapped;
  const FindSettings& query = view->findQuery;
  facts.textReadAsCondition = textReadsAsFieldCondition(
      SearchQuery{query.text, query.regex, query.matchCase, query.wrap, query.structured});
  facts.queryText = query.text;
  // An event-log tab leaves the count facts at their defaults, so its line names the field of the
  // match or reads just "Found".
  if (workspace->findEntry(view->documentId) != nullptr) {
    if (view->eventMatchHighlight && view->eventMatch) facts.eventField = view->eventMatch->field;
  } else {
    const Workspace::MatchCountState count = workspace->matchCountOf(viewId);
    facts.countRunning = count.running;
    facts.countDone = count.done;
    facts.countTotal = count.total;
    facts.countProgress = count.progress;
    facts.countIncomplete = count.incomplete;
    facts.countReason = count.reason;
    facts.countWaitingForReader = count.waitingForReader;
    // The index may be empty, for which the line falls back to the total alone.
    if (view->findMatch) facts.ordinal = workspace->matchIndexOf(viewId, view->findMatch->start);
  }
  const FindStatusLine line = findStatusLine(facts);
  searchBar_->setStatusText(line.text, line.isError, line.tooltip);
}

}  // namespace qv::app
