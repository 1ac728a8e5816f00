// Views of the workspace: creating, splitting, activating, moving and closing tabs.

#include "workspace/model/Workspace.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/base/Format.h"
#include "workspace/file/WorkspaceFile.h"

namespace qv {
namespace {

// The top line that shows the line starting at `lineStart` within `rows` lines: the view's own top
// while the line lies on that page, else the line itself. A top that is not a readable line start
// (a live view's data end) counts as off the page.
std::uint64_t topShowingLine(LineScanner& scanner, std::uint64_t top, std::uint64_t lineStart,
                             std::uint32_t rows) {
  if (top > lineStart) return lineStart;
  std::uint64_t position = top;
  // Walks line by line from the top. With lines at 0, 10, 25 and 40, a top of 10 and 2 rows, the
  // line at 25 is met in the second row and the top stays 10; the line at 40 is not reached and
  // becomes the top. Zero rows are treated as one.
  for (std::uint32_t row = 0; row < std::max<std::uint32_t>(rows, 1); ++row) {
    if (position == lineStart) return top;
    auto line = scanner.lineAt(position);
    // A line that does not advance would keep the walk in place, and one that passes `lineStart`
    // shows that the top does not lead to it.
    if (!line || line->nextStart <= position || line->nextStart > lineStart) break;
    position = line->nextStart;
  }
  return lineStart;
}

}  // namespace

// Makes the view, puts its tab in the pane and makes that pane active. The tab limit is not
// checked here: addView and splitView call checkNewTab first.
std::uint32_t Workspace::createViewState(std::uint32_t documentId, std::uint32_t paneId, bool startPaused) {
  auto view = std::make_unique<ViewState>();
  view->viewId = nextViewId_++;
  view->documentId = documentId;
  view->lineNumbers = settings_.viewer.lineNumbers;
  view->observationTime = settings_.viewer.observationTime;
  view->wordWrap = settings_.viewer.wordWrap;
  view->findQuery.regex = settings_.search.regex;
  view->findQuery.matchCase = settings_.search.matchCase;
  view->findQuery.wrap = settings_.search.wrap;
  if (const DocumentSession* session = findEntryById(documentId)) {
    view->format = session->formatReference();
    // A file view starts at the end of the data. A metrics document matches neither branch and
    // keeps the defaults.
    view->top = session->size();
    if (startPaused) {
      view->paused = FollowState::Paused;
      view->pausePoint = session->size();
    }
  } else if (const EventLogSession* document = findEntry(documentId)) {
    view->eventGeneration = document->generation();
    if (startPaused) {
      // Paused at the newest row read so far: the rows received until now are the ones it holds.
      const EventRowsShared& rows = *document->rows();
      // The shared lock keeps rows from being added or dropped between the two reads, so both
      // bounds describe the same set of rows.
      std::shared_lock lock(rows.lock);
      view->paused = FollowState::Paused;
      // For event logs the pause point is a row sequence, for files a byte offset.
      view->pausePoint = rows.nextSequence();
      view->eventPauseFirst = rows.firstSequence();
    }
  }
  // The id is copied because `view` is empty after the move.
  const std::uint32_t viewId = view->viewId;
  views_.emplace(viewId, std::move(view));
  // The pane may have been closed since the caller chose it; the tab then goes to the first one.
  if (!layout_.findPane(paneId)) paneId = layout_.firstPaneId();
  layout_.appendTab(paneId, viewId);
  activePaneId_ = paneId;
  refreshDisplayNames();
  return viewId;
}

std::optional<std::uint32_t> Workspace::addView(std::uint32_t documentId, std::uint32_t paneId) {
  // Files, event logs and metrics are kept apart, so an id counts as open when one of the three
  // lookups knows it.
  const bool open = findEntryById(documentId) || findEntry(documentId) || documentById(documentId);
  if (!layout_.findPane(paneId) || !open || !checkNewTab()) return std::nullopt;
  return createViewState(documentId, paneId, false);
}

Checked<void> Workspace::checkSplit(std::uint32_t paneId) const {
  const auto depth = layout_.splitDepthOf(paneId);
  if (!depth) return Refusal{u"The pane no longer exists."};
  if (layout_.paneIds().size() >= kMaxWorkspacePanes) {
    return Refusal{format(u"The window holds at most {} panes; close a pane before splitting again.",
                          kMaxWorkspacePanes)};
  }
  // The new panes lie one level deeper than the one split, so a pane already at the greatest depth
  // is refused.
  if (*depth + 1 > kMaxWorkspaceSplitDepth) {
    return Refusal{
        format(u"Panes nest at most {} splits deep; split another pane.", kMaxWorkspaceSplitDepth)};
  }
  return {};
}

Checked<void> Workspace::checkNewTab() const {
  // Views are counted, not documents: a second view of the same document takes a tab too.
  if (views_.size() < kMaxWorkspaceTabs) return {};
  return Refusal{format(u"Varnek keeps at most {} tabs - close some to open more", kMaxWorkspaceTabs)};
}

// Opens a second view of the same document in a new pane beside the first, each pane getting half
// the space.
std::optional<std::uint32_t> Workspace::splitView(std::uint32_t viewId, std::uint8_t orientation) {
  const ViewState* old = findView(viewId);
  const LeafLookup leaf = layout_.findLeafOf(viewId);
  // Everything is checked before the layout is touched, so a refusal changes nothing.
  if (!old || !leaf.found || !checkSplit(leaf.paneId) || !checkNewTab()) return std::nullopt;
  const std::uint32_t paneId = layout_.splitPane(leaf.paneId, orientation, false, 0.5);
  // The map owns views through unique pointers, so `old` stays valid while the new one is added.
  // The copy starts unpaused because its follow state is set below.
  const std::uint32_t copyId = createViewState(old->documentId, paneId, false);
  ViewState& copy = *findView(copyId);
  // Positions and follow state go with the copy, without the selection; the find does not.
  copy.top = old->top;
  copy.hScroll = old->hScroll;
  copy.paused = old->paused;
  copy.pausePoint = old->pausePoint;
  copy.caret = old->caret;
  // An anchor equal to the caret means an empty selection.
  copy.anchor = old->caret;
  copy.eventGeneration = old->eventGeneration;
  copy.selectedRow = old->selectedRow;
  copy.eventAnchor = old->selectedRow;
  copy.eventTop = old->eventTop;
  copy.eventPauseFirst = old->eventPauseFirst;
  copy.metrics = old->metrics;
  return copyId;
}

std::optional<std::uint32_t> Workspace::activateDocument(std::uint32_t viewId) {
  const LeafLookup leaf = layout_.findLeafOf(viewId);
  if (!leaf.found) return std::nullopt;
  layout_.selectDocument(viewId);
  activePaneId_ = leaf.paneId;
  return leaf.paneId;
}

// Shows a range in a file view and makes that view active. Null when the view does not exist or
// shows another kind of document.
ViewState* Workspace::goToPosition(std::uint32_t viewId, ByteRange range, std::uint8_t mode,
                                   std::uint64_t data, std::uint32_t rowsPerPage) {
  ViewState* view = findView(viewId);
  DocumentSession* session = view ? findEntryById(view->documentId) : nullptr;
  if (!session) return nullptr;
  // A range past the data (the file shrank since the caller looked) is held to what is there.
  const std::uint64_t size = session->size();
  // The ends may come in either order. With 100 bytes of data, a range from 120 to 80 becomes 80
  // to 100.
  const std::uint64_t start = std::min(std::min(range.begin, range.end), size);
  const std::uint64_t end = std::min(std::max(range.begin, range.end), size);
  view->hasTarget = true;
  view->target = {start, end};
  view->targetMode = mode;
  view->targetData = data;
  view->caret = start;
  view->anchor = start;
  // A live view is paused at the present size so that it stays at the target; a view already
  // paused keeps its pause point.
  if (view->paused == FollowState::Live) {
    view->paused = FollowState::Paused;
    view->pausePoint = size;
  }
  std::uint64_t top = start;
  // Without an open session no line start can be looked up, so the target itself becomes the top.
  if (session->isOpen()) {
    auto lineStart = session->scanner().lineStartOf(start);
    top = topShowingLine(session->scanner(), view->top, lineStart ? *lineStart : start, rowsPerPage);
  }
  // The row offset belongs to the old top, so it is reset only when the top really changes.
  if (top != view->top) {
    view->top = top;
    view->topRow = 0;
  }
  activateDocument(viewId);
  return view;
}

std::optional<std::uint32_t> Workspace::activatePane(std::uint32_t paneId) {
  if (!layout_.findPane(paneId)) return std::nullopt;
  activePaneId_ = paneId;
  return paneId;
}

TabMoveResult Workspace::moveTab(std::uint32_t viewId, const WorkspaceTarget& target) {
  const TabMoveResult result = layout_.moveTab(viewId, target);
  // A move that did not happen leaves the active pane alone.
  if (result == TabMoveResult::Moved) activateDocument(viewId);
  return result;
}

// Makes a pane without giving it a view, unlike splitView. Returns 0 when the split is refused.
std::uint32_t Workspace::splitPane(std::uint32_t paneId, std::uint8_t orientation, double ratio,
                                   bool newFirst) {
  if (!checkSplit(paneId)) return 0;
  const std::uint32_t created = layout_.splitPane(paneId, orientation, newFirst, ratio);
  if (created != 0) activePaneId_ = created;
  return created;
}

bool Workspace::removeEmptyPane(std::uint32_t paneId) {
  const LayoutNode* pane = layout_.findPane(paneId);
  // Only a pane without tabs is removed, and the layout itself can still refuse. The active pane
  // is looked at after that, as it may be the one removed.
  if (!pane || !pane->pane().tabs.empty() || !layout_.removePane(paneId)) return false;
  if (!layout_.findPane(activePaneId_)) activePaneId_ = layout_.firstPaneId();
  return true;
}

std::optional<PollMode> Workspace::refreshModeOf(std::uint32_t documentId) const {
  const auto found = refreshModes_.find(documentId);
  if (found == refreshModes_.end()) return std::nullopt;
  return found->second;
}

void Workspace::setRefreshMode(std::uint32_t documentId, const PollMode& mode) {
  // Ids that are not open file documents are ignored, so no mode is kept for them.
  if (fileDocuments_.count(documentId) != 0) refreshModes_[documentId] = mode;
}

void Workspace::resetViewsOfDocument(std::uint32_t documentId, bool readAgainFromStart) {
  const DocumentSession* session = findEntryById(documentId);
  if (!session || !readAgainFromStart) return;
  const std::uint64_t size = session->size();
  for (std::uint32_t viewId : viewsOfDocument(documentId)) {
    ViewState& view = *findView(viewId);
    // Offsets from the earlier reading may lie past the new end: a caret at 500 in a file now 200
    // bytes long moves to 200, and the selection is dropped.
    view.caret = std::min(view.caret, size);
    view.anchor = view.caret;
    view.stale = true;
    view.format = session->formatReference();
    if (view.paused == FollowState::Paused) view.pausePoint = std::min(view.pausePoint, size);
    // Were the old match kept, findStartOf could continue from an offset that means nothing in the
    // new content.
    view.findMatch.reset();
    cancelSearch(viewId);
    cancelMatchCount(viewId);
  }
}

// The jobs go first, since they are kept by view id and would outlast the view. The document id is
// copied before the view is erased, and the document is looked at only afterwards, when this view
// no longer counts as a use of it.
void Workspace::closeView(std::uint32_t viewId) {
  const auto it = views_.find(viewId);
  if (it == views_.end()) return;
  cancelSearch(viewId);
  eventFinds_.drop(viewId);
  cancelMatchCount(viewId);
  const std::uint32_t documentId = it->second->documentId;
  const LeafLookup leaf = layout_.removeTab(viewId, true);
  views_.erase(it);
  dropDocumentIfUnused(documentId);
  // The pane can go with its last tab. The view's former pane is preferred if it still exists,
  // else the first one.
  if (!layout_.findPane(activePaneId_))
    activePaneId_ = leaf.found && layout_.findPane(leaf.paneId) ? leaf.paneId : layout_.firstPaneId();
  refreshDisplayNames();
}

void Workspace::closeAll() {
  // The ids are collected first because closeView erases from the map being walked.
  std::vector<std::uint32_t> ids;
  for (const auto& [id, view] : views_) ids.push_back(id);
  for (std::uint32_t id : ids) closeView(id);
  // File documents that have no view are not reached by closing views, so they are gone through
  // here.
  for (std::uint32_t documentId : fileDocumentIds()) dropDocumentIfUnused(documentId);
}

}  // namespace qv
