// Where a find in a text tab starts and how the tab shows what it found: the start is the caret while
// it is on the visible page, else the page's first line; a match already on the page is not scrolled
// to, any other is shown a third of a page below the top.

#include <algorithm>

#include "app/findbar/FindBarComponent.h"
#include "app/findbar/IFindBarHost.h"
#include "app/views/navigation/PageMeasure.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/jobs/FindPlacement.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Measures the visible page as a range of file positions and leaves the choice to findStartOnPage,
// which gets the caret, that range, the stored top and the end of the data. The range stays empty
// when there is no data or a row or line cannot be read. Without a tab state or a scanner the
// start is 0.
std::uint64_t FindBarComponent::findStartOf(std::uint32_t viewId) {
  const TailViewTarget target = host_.currentDocument(viewId);
  if (target.view == nullptr || target.document.scanner == nullptr) return 0;
  TabView& view = *target.view;
  LineScanner& scanner = *target.document.scanner;
  const std::uint32_t rows = host_.rowsPerPageOf(viewId);
  PageMeasure measure(scanner, view);
  std::optional<VisiblePage> page;
  if (scanner.dataEnd() > scanner.dataStart()) {
    const Result<RowPosition> top = measure.shownTop(rows);
    // The top row is itself on the page, so 40 rows put the last one 39 below it. The cast comes
    // before the subtraction, so 0 rows give -1 instead of a huge unsigned count.
    const Result<RowPosition> last =
        top ? measure.navigator.moveRows(*top, static_cast<std::int64_t>(rows) - 1) : top;
    const Result<LineExtent> lastLine =
        last ? scanner.lineAt(last->lineStart) : Result<LineExtent>(last.error());
    // The range covers whole lines: a wrapped line that is only partly on the page counts from its
    // first byte up to the start of the next line.
    if (top && lastLine) page = VisiblePage{top->lineStart, lastLine->nextStart};
  }
  return findStartOnPage(view.caret, page, view.top, scanner.dataEnd());
}

// Brings a finished find from the workspace into the tab's own state, marks the match and scrolls
// only if it is off the page. If a row cannot be measured, the match is still marked and stored,
// and the page stays where it is.
void FindBarComponent::revealFoundMatch(std::uint32_t viewId) {
  const Workspace* workspace = host_.workspace();
  const ViewState* state = workspace != nullptr ? workspace->findView(viewId) : nullptr;
  const TailViewTarget target = host_.currentDocument(viewId);
  if (state == nullptr || !state->findMatch || target.view == nullptr || target.document.scanner == nullptr)
    return;
  const FindMatch match = *state->findMatch;
  TabView& view = *target.view;
  LineScanner& scanner = *target.document.scanner;
  // The selection the workspace set for the match must be taken over before storeTailState writes
  // the tab's state back; an old caret would overwrite it, and the next find could not go on from
  // this match.
  view.anchor = state->anchor;
  view.caret = state->caret;
  view.caretAffinity = false;
  view.caretAtEnd = false;
  view.goalColumnKnown = false;
  view.searchStart = match.start;
  view.searchEnd = match.end();
  view.searchShown = true;
  view.revealStart = match.start;
  view.revealEnd = match.end();
  view.revealRequested = true;

  const std::uint32_t rows = host_.rowsPerPageOf(viewId);
  PageMeasure measure(scanner, view);
  TextNavigator& navigator = measure.navigator;
  const Result<RowPosition> at = measure.rowOf(match.start);
  const Result<RowPosition> top = measure.shownTop(rows);
  if (at && top) {
    if (!measure.onPage(*at, *top, rows)) {
      // With 30 rows the page starts 10 rows above the match; with fewer than 3 rows the division
      // gives 0 and the match is the top row.
      const Result<RowPosition> wanted = navigator.moveRows(*at, -static_cast<std::int64_t>(rows / 3));
      const Result<RowPosition> lastPage = navigator.lastPageTop(rows);
      if (wanted && lastPage) {
        // A match near the end would otherwise pull the page past the last full one, so there it
        // stands lower than a third.
        const RowPosition next = std::min(*wanted, *lastPage);
        // A view that follows the end stops doing so, or the new top would not hold. One already
        // paused keeps the position it was first paused at.
        if (!view.paused) {
          view.paused = true;
          view.pausedAt = scanner.dataEnd();
        }
        view.top = next.lineStart;
        view.topRow = view.wraps() ? next.row : 0;
        view.topValid = true;
      }
    }
  }
  host_.storeTailState(viewId);
  if (CWorkspaceView* workspaceView = host_.workspaceView())
    workspaceView->refreshViewsOfDocument(state->documentId, viewId);
}

// Puts page, caret and anchor at the start of the data and stores them, so that a find started
// next begins there and no old selection is left.
void FindBarComponent::showDataStart(std::uint32_t viewId) {
  const TailViewTarget target = host_.currentDocument(viewId);
  if (target.view == nullptr || target.document.scanner == nullptr) return;
  TabView& view = *target.view;
  LineScanner& scanner = *target.document.scanner;
  PageMeasure measure(scanner, view);
  const Result<RowPosition> lastPage = measure.navigator.lastPageTop(host_.rowsPerPageOf(viewId));
  // A file that fits on one page keeps following its end.
  const bool fits = lastPage && lastPage->lineStart <= scanner.dataStart() && lastPage->row == 0;
  // A failed measurement counts as not fitting, so the view is paused then too.
  if (!fits && !view.paused) {
    view.paused = true;
    view.pausedAt = scanner.dataEnd();
  }
  view.top = scanner.dataStart();
  view.topRow = 0;
  view.topValid = true;
  view.caret = view.anchor = scanner.dataStart();
  view.caretAtEnd = false;
  host_.storeTailState(viewId);
}

}  // namespace qv::app
