// Live views turned into transfer descriptors, and the layout into a snapshot of them.

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "documents/current/CurrentRecord.h"
#include "documents/live/CompareFileIdentity.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "workspace/model/LastPathPart.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/MetricSource.h"

namespace qv {
namespace {

// The time of the record at the caret: where a paused tab goes when its file changed so that the saved
// bytes no longer mean the same place.
std::optional<TimePosition> recordTimeAtCaret(DocumentSession& session, std::uint64_t caret) {
  // A closed session has no record to read, so the descriptor carries no time and the saved byte
  // offsets stand alone.
  if (!session.isOpen()) return std::nullopt;
  std::vector<std::uint8_t> scratch;
  const CurrentRecordSource source{
      session.scanner(), session.format(), scratch,
      [&session](std::uint64_t position) { return session.lineNumberAt(position); },
      builtinRecordPresenters()};
  CurrentRecordKey key;
  key.documentId = session.id();
  key.generation = session.generation();
  key.formatIdentity = session.format().get();
  key.caret = caret;
  const std::shared_ptr<const CurrentRecord> record = readCurrentRecord(source, key);
  // A missing record, a failed read and a record without a time of its own all end the same way,
  // as an empty optional. The caller stores that unchanged, so a place without a time is a normal
  // result and not an error.
  if (!record || !record->ok || record->time.kind == TimeKind::none) return std::nullopt;
  return TimePosition{static_cast<std::uint8_t>(record->time.kind), record->time.ticks};
}

// The selection crosses over as a record id and not as selectedRow, because that is a row sequence
// that has meaning only within one generation of this document.
void describeEventView(const ViewState& view, const EventLogSession& document,
                       ViewTransferDescriptor& descriptor) {
  descriptor.kind = ViewKind::EventLog;
  EventLogViewState& events = descriptor.events;
  events.source = eventLogSourceUri(document.source());
  events.history = document.options().history;
  events.filter = document.options().filter;
  // A saved log is reported as monitored whatever its own option says, so the flag is false only
  // when the source is no saved log and monitoring is off.
  events.monitor = document.options().monitoring || document.isSavedLog();
  events.paused = view.paused == FollowState::Paused;
  // The sign test must come before the cast to unsigned below, where a selectedRow of -1 would
  // turn into a huge sequence. A selection made under another generation is left out, since the
  // same sequence may now name a different row.
  if (!events.paused || view.selectedRow < 0 || view.eventGeneration != document.generation()) return;
  const EventRowsShared& rows = *document.rows();
  // The lock spans both the slot lookup and the copy of recordId, because a slot points at the
  // wanted row only while the rows cannot change.
  std::shared_lock lock(rows.lock);
  if (const auto slot = rows.slotOf(static_cast<std::uint64_t>(view.selectedRow))) {
    const EventRow& row = rows.row(*slot);
    if (row.isEvent()) events.selectedRecord = row.recordId;
  }
}

// An archive entry's tab is not handed to another window, but the next start opens it through its
// archive again: the snapshot carries it as the entry's path ("logs.zip::app.log", or the compressed
// log's own path), and a paused tab its place in the entry's text.
std::optional<ViewTransferDescriptor> describeArchiveEntry(const ViewState& view,
                                                           const DocumentSession& session,
                                                           std::u16string caption) {
  const std::optional<CompressedMemberRef>& member = session.options().archiveMember;
  if (!member) return std::nullopt;
  ViewTransferDescriptor descriptor;
  descriptor.kind = ViewKind::File;
  descriptor.caption = std::move(caption);
  FileViewState& file = descriptor.file;
  file.path = member->displayPath();
  file.paused = view.paused == FollowState::Paused;
  file.wrap = view.wordWrap;
  file.find = view.findQuery;
  // The stop at the limit is carried for live and paused tabs alike, together with the identity if
  // one is known.
  if (session.readStopped() == ArchiveFailure::SafetyLimit) {
    file.stoppedByLimit = true;
    if (!isEmptyIdentity(session.identity())) file.identity = session.identity();
  }
  // A held position is copied whole, with its own size, and is not clamped to the session's
  // present size, because its offsets were taken against that size. Only without one do the view's
  // current offsets count, each cut to the session's size.
  if (file.paused && view.heldPosition) {
    file.size = view.heldPosition->size;
    file.caret = view.heldPosition->caret;
    file.anchor = view.heldPosition->anchor;
    file.top = view.heldPosition->top;
    file.hScroll = view.heldPosition->hScroll;
  } else if (file.paused) {
    file.size = session.size();
    file.caret = std::min(view.caret, file.size);
    file.anchor = std::min(view.anchor, file.size);
    file.top = std::min(view.top, file.size);
    file.hScroll = view.hScroll;
  }
  return descriptor;
}

}  // namespace

// The document's kind is settled by lookup: metrics first, then a file session, then an event log.
// An archive entry returns Unsupported on purpose, and describeLayoutNode answers that error by
// trying describeArchiveEntry.
Result<ViewTransferDescriptor> Workspace::describeView(std::uint32_t viewId) const {
  const ViewState* view = findView(viewId);
  if (!view) return makeError(ErrorKind::NotFound, "view");
  ViewTransferDescriptor descriptor;
  descriptor.sourceView = viewId;
  descriptor.caption = displayNameOf(viewId);
  DocumentSession* session = findEntryById(view->documentId);
  if (const MetricsDocument* metrics = documentById(view->documentId)) {
    descriptor.kind = ViewKind::Metrics;
    descriptor.metrics = view->metrics;
    describeMetricsDocument(*metrics, descriptor.metrics);
    return descriptor;
  }
  if (!session) {
    const EventLogSession* document = findEntry(view->documentId);
    if (!document) return makeError(ErrorKind::Unsupported, "view kind");
    describeEventView(*view, *document, descriptor);
    return descriptor;
  }
  if (session->options().archiveMember) return makeError(ErrorKind::Unsupported, "an archive entry's tab");

  descriptor.kind = ViewKind::File;
  FileViewState& file = descriptor.file;
  file.path = session->path();
  file.format = formatIdText(session->formatReference());
  // The refresh mode is stored per document and not per view, so two tabs on one document carry
  // the same one. Without an entry the descriptor's default stays.
  if (const auto refresh = refreshModes_.find(view->documentId); refresh != refreshModes_.end())
    file.refresh = refresh->second;
  if (session->options().encoding != 0) file.encoding = session->options().encoding;
  file.paused = view->paused == FollowState::Paused;
  file.wrap = view->wordWrap;
  file.find = view->findQuery;
  // The document's own dated-rotation choice goes with the tab.
  const SeriesChoice& rotation = session->rotationInfo();
  file.series = static_cast<std::uint8_t>(rotation.mode);
  file.seriesPattern = rotation.chosenPattern;
  file.seriesHistory = rotation.historyDepth;
  file.seriesManaged = view->seriesManaged;
  file.pinnedGeneration = view->pinnedGeneration;
  // A tab that follows a generation is described by that generation's path and caption. Clearing
  // paused also skips the block below, so the identity, offsets and time of the session's own file
  // are never attached to this other path.
  if (!view->generationPath.empty()) {
    file.path = view->generationPath;
    file.seriesFollowing = true;
    file.paused = false;
    descriptor.caption = std::u16string(lastPathPart(view->generationPath));
  }
  if (file.paused) {
    if (!isEmptyIdentity(session->identity())) file.identity = session->identity();
    // The size is set first because the next three lines clamp to it: with a size of 600, a caret
    // of 900 is stored as 600. The time is then read at the clamped caret.
    file.size = session->size();
    file.caret = std::min(view->caret, file.size);
    file.anchor = std::min(view->anchor, file.size);
    file.top = std::min(view->top, file.size);
    file.hScroll = view->hScroll;
    file.time = recordTimeAtCaret(*session, file.caret);
  }
  return descriptor;
}

// Recursion handles the first child and the loop walks down the second, so panes are met first
// side before second. A split of A and a split of B and C gives paneIds A, B, C, and
// layoutSnapshot relies on that order.
void Workspace::describeLayoutNode(const LayoutNode& node, LayoutSnapshotNode& out,
                                   std::vector<std::uint32_t>& paneIds) const {
  const LayoutNode* at = &node;
  LayoutSnapshotNode* into = &out;
  while (!at->isPane()) {
    const SplitNode& split = at->split();
    into->orientation = split.orientation;
    into->ratio = split.ratio;
    into->first = std::make_unique<LayoutSnapshotNode>();
    into->second = std::make_unique<LayoutSnapshotNode>();
    describeLayoutNode(*split.first, *into->first, paneIds);
    at = split.second.get();
    into = into->second.get();
  }
  paneIds.push_back(at->id);
  const LayoutPane& pane = at->pane();
  for (std::size_t i = 0; i < pane.tabs.size(); ++i) {
    Result<ViewTransferDescriptor> described = describeView(pane.tabs[i]);
    if (!described) {
      const ViewState* view = findView(pane.tabs[i]);
      const DocumentSession* session = view != nullptr ? findEntryById(view->documentId) : nullptr;
      std::optional<ViewTransferDescriptor> entry =
          session != nullptr ? describeArchiveEntry(*view, *session, displayNameOf(pane.tabs[i]))
                             : std::nullopt;
      if (!entry) continue;  // unknown kinds are not carried
      described = std::move(*entry);
    }
    described->sourceView = 0;
    // The active index counts carried tabs, so it is taken before the push. If tab 1 of four is
    // skipped and tab 2 is active, the stored index is 1. When the active tab itself is skipped,
    // the node keeps its default.
    if (i == pane.active) into->active = into->tabs.size();
    into->tabs.push_back(std::move(*described));
  }
}

LayoutSnapshotNode Workspace::layoutSnapshot() const {
  LayoutSnapshotNode root;
  std::vector<std::uint32_t> paneIds;
  describeLayoutNode(layout_.root(), root, paneIds);
  const auto active = std::find(paneIds.begin(), paneIds.end(), activePaneId_);
  // The active pane is stored as its position in the walk and not by its id: with paneIds 7, 3, 9
  // and pane 9 active, the result is 2. An id not found falls back to 0, the first pane.
  root.activePane = active == paneIds.end() ? 0 : static_cast<std::uint64_t>(active - paneIds.begin());
  return root;
}

}  // namespace qv
