/*
 * Reads the saved layout once, rebuilds its panes and tabs, and writes the layout back on later
 * saves. A tab opens either at once in restoreLayout or later from an archive or network callback,
 * and both ways feed one tally for the status line and the log. Tabs still on their way sit in
 * lateTabs_ or archiveTabsWaiting_, from which a save puts them back into the snapshot. A save
 * goes through only after the old file has been loaded, found writable, and the restore has ended.
 */
#include "app/session/SessionComponent.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/fileopening/IFileOpening.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/ProblemKey.h"
#include "app/session/IRestoredEvents.h"
#include "app/session/IRestoredTimes.h"
#include "app/session/ISessionHost.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/log/AppLog.h"
#include "core/text/find/CaseText.h"
#include "core/text/paths/PathText.h"
#include "documents/live/CompareFileIdentity.h"
#include "formats/catalogue/FormatReference.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/FileSource.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/file/WorkspaceFileStore.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/MetricSource.h"

namespace qv::app {
namespace {

// Counted from a change to the save it asks for, whereas the periodic interval below runs without
// any change.
constexpr std::int64_t kWorkspaceSaveDelayMs = 3000;
constexpr std::int64_t kPeriodicWorkspaceSaveMs = 60000;
constexpr std::int64_t kTrayRefreshAfterRestoreMs = 250;
// Caps the log and Problems entries for tabs that fail while the layout is rebuilt. With 25 such
// failures 20 are listed, while the status line still counts 25. Tabs that fail later are each
// reported by their own callback, outside this cap.
constexpr std::size_t kNotRestoredReported = 20;

// A compressed tab a safety limit stopped, whose archive is still the file it was: decoding it again
// would stop at the same limit. A replaced archive, or one that cannot be looked at, is opened as usual.
bool stillStoppedByLimit(const FileViewState& file) {
  if (!file.stoppedByLimit) return false;
  const auto split = splitMemberPath(file.path);
  auto archive = FileSource::open(absolutePath(split ? split->first : file.path));
  if (!archive) return false;
  // Without a saved identity there is nothing to compare, so an archive that can still be opened
  // counts as the same one and the limit is taken to apply still.
  if (!file.identity || isEmptyIdentity(*file.identity)) return true;
  const auto identity = (*archive)->identity();
  // An identity that cannot be read gives false, which sends the tab down the usual opening path.
  return identity && *identity == *file.identity;
}

// The source a tab names, for the log and the Problems list.
std::u16string restoredSourceText(const ViewTransferDescriptor& tab) {
  switch (tab.kind) {
    case ViewKind::File:
      return tab.file.path;
    case ViewKind::EventLog:
      return tab.events.source;
    case ViewKind::Metrics:
      return tab.metrics.name;
  }
  return {};
}

// Whether a paused tab's saved position still means the same bytes: the same file, not shorter.
bool savedPositionHolds(const FileViewState& saved, const DocumentSession& session) {
  // Identities are compared when both sides have one; otherwise the size alone decides. A tab
  // saved at size 500 holds in a file of 800 bytes, which has merely grown, and not in one of 300.
  if (saved.identity && !isEmptyIdentity(session.identity()) && !(*saved.identity == session.identity()))
    return false;
  return saved.size <= session.size();
}

// A paused place lies within what the decoder has given so far.
bool heldPlaceReached(const FileViewState& saved, const DocumentSession& session) {
  // The saved size is deliberately not part of this test: while a log is being decoded it can lie
  // far beyond the decoded end although the place itself is already readable.
  return saved.caret <= session.size() && saved.top <= session.size() && saved.anchor <= session.size();
}

// A top saved inside a line (earlier versions saved one after opening a search hit) would hide the
// line's start and its number: the page starts at that line's start. Only what is at hand is read.
std::uint64_t startOfSavedTopLine(DocumentSession& session, std::uint64_t top) {
  if (!session.isOpen()) return top;
  // The scope must be alive before the scanner looks for the line start, so that the lookup does
  // not wait for data. When the start cannot be found this way, the saved top is used unchanged.
  const NonBlockingReadScope noWaiting;
  LineScanner& scanner = session.scanner();
  // The top is limited to the end of the data, so a value past the end asks for the start of the
  // last line instead of a place that does not exist.
  const Result<std::uint64_t> start = scanner.lineStartOf(std::min(top, scanner.dataEnd()));
  return start ? *start : top;
}

}  // namespace

SessionComponent::SessionComponent(const FrameServices& services, ISessionHost& host, IFileOpening& opening,
                                   ISourceWatches& watches)
    : start_(services.start),
      host_(host),
      opening_(opening),
      watches_(watches),
      status_(services.status),
      problems_(services.problems) {}

// Runs its work once: previousWorkspaceHandled_ turns a second call into a no-op. Outcomes other
// than a readable file return early, with the window's layout untouched.
void SessionComponent::restoreSession() {
  if (!host_.sessionPersistenceEnabled() || previousWorkspaceHandled_) return;
  const auto started = std::chrono::steady_clock::now();
  savePeriodically_.start(kPeriodicWorkspaceSaveMs);

  const WorkspaceLoad load = loadWorkspaceFile(start_.paths.dataFolder);
  // Both flags are set before the outcome is looked at, because the early returns below must leave
  // them valid too. saveWorkspace refuses to write until the first is true and for as long as the
  // second is false, which keeps a file that must not be replaced in place.
  previousWorkspaceHandled_ = true;
  workspaceFileUsable_ = load.writable();
  switch (load.outcome) {
    case WorkspaceLoadOutcome::Missing:
      return;
    case WorkspaceLoadOutcome::Unreadable:
      logToOutput(LogCategory::Application,
                  u"The previous workspace could not be read: " +
                      (load.error ? errorText(*load.error) : std::u16string(u"unknown error")) +
                      u" - the file is left as it is",
                  load.path);
      problems_.setProblem(
          FrameProblem{u"workspace|unreadable",
                       u"The previous workspace could not be read - the file is left as it is", load.path, 0,
                       4},
          false);
      return;
    case WorkspaceLoadOutcome::Newer:
      logToOutput(
          LogCategory::Application,
          u"The previous workspace was not restored: " + load.message + u" - the file is left as it is",
          load.path);
      problems_.setProblem(
          FrameProblem{u"workspace|newer", u"The previous workspace was not restored: " + load.message,
                       load.path, 0, 4},
          false);
      status_.setStatus(u"The previous workspace was saved by a newer Varnek - it is left as it is", true);
      return;
    case WorkspaceLoadOutcome::SetAside:
      logToOutput(
          LogCategory::Application,
          u"The previous workspace could not be read (" + load.message + u") - kept as workspace.json.bad",
          load.path);
      problems_.setProblem(FrameProblem{u"workspace|bad",
                                        u"The previous workspace could not be read: " + load.message +
                                            u" (kept as workspace.json.bad)",
                                        load.path, 0, 4},
                           false);
      status_.setStatus(
          u"The previous workspace could not be read - Varnek started with an empty one (see Problems)",
          true);
      return;
    case WorkspaceLoadOutcome::Read:
      break;
  }
  if (!load.snapshot) return;
  std::vector<const LayoutSnapshotNode*> panes;
  collectSnapshotPanes(*load.snapshot, panes);
  std::size_t tabs = 0;
  // A layout without tabs is not rebuilt, so its empty splits do not come back and no status is
  // shown.
  for (const LayoutSnapshotNode* pane : panes) tabs += pane->tabs.size();
  if (tabs == 0) return;
  perfMark(u"restore: the snapshot read");

  // While this is set, saves are neither scheduled nor written, so a half-built layout cannot
  // replace the full one on disk. It also keeps lateTabAnswered from showing a total before the
  // tabs restored here have been added.
  sessionRestoreRunning_ = true;
  const RestoreResult result = restoreLayout(
      *load.snapshot,
      [this](std::uint32_t paneId, const ViewTransferDescriptor& tab) { return openSavedView(paneId, tab); });
  sessionRestoreRunning_ = false;

  // The jump to a time works on the active document, so each moved view waits here until
  // onRestoredViewActivated finds it active. The map is filled before the activation below, so
  // that the first active tab can be served as well.
  for (const MovedView& moved : result.moved) pendingTimePositions_[moved.viewId] = moved.time;
  for (const RestoredEventSelection& selection : result.eventSelections) {
    // Selection needs the document as well as the view, and the view is looked up again because
    // the result carries its id alone.
    if (const ViewState* view = host_.workspace()->findView(selection.viewId))
      peers_->events.selectRestoredEvent(view->documentId, selection.viewId, selection.recordId);
  }
  for (std::size_t i = 0; i < result.notAvailable.size() && i < kNotRestoredReported; ++i)
    reportNotRestored(result.notAvailable[i]);

  host_.refreshWorkspaceView();
  if (result.activeView) host_.onViewActivated(*result.activeView);
  host_.focusActiveView();
  host_.scheduleTrayRefresh(kTrayRefreshAfterRestoreMs);
  perfMark(u"restore: the workspace restored");

  // Tabs that failed in the background before the restore ended are counted already.
  restoredActive_ = result.activeView;
  restoreStarted_ = started;
  // Added to the tally rather than assigned, since a background tab may have answered while the
  // layout was being rebuilt.
  tally_.restored += result.restored;
  // Inserted at the front, so failures found during the rebuild stand before those that arrived
  // from callbacks.
  tally_.notAvailable.insert(tally_.notAvailable.begin(), result.notAvailable.begin(),
                             result.notAvailable.end());
  tally_.moved += result.moved.size();
  tally_.positionsNotKept += result.positionsNotKept;
  const auto [status, attention] = restoreStatusText(tally_);
  status_.setStatus(status, attention);
  // If late tabs are still pending, lateTabAnswered writes this line after the last of them. If
  // they all answered during the restore, it held back because of the running flag, and the line
  // is written here.
  if (pendingLateTabs_ == 0) logRestoreCounts();
}

// The elapsed time runs from the start of the restore to the last answer, so it includes waiting
// for slow shares and archives.
void SessionComponent::logRestoreCounts() const {
  // Written once every tab has answered, tabs opened in the background too, so that the log counts
  // what the status strip counts.
  const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - restoreStarted_)
                             .count();
  appLog(LogCategory::Application,
         format(u"Workspace restored in {} ms: {} tab(s), {} not available, {} moved to the nearest time",
                elapsedMs, tally_.restored, tally_.notAvailable.size(), tally_.moved));
}

// Builds the text from the parts that apply. Three restored tabs and one failure give "Workspace
// restored: 3 tabs; not available: " with that tab's caption and reason; two failures give "2 not
// available (see Problems)" instead.
std::pair<std::u16string, bool> restoreStatusText(const RestoreTally& tally) {
  std::u16string status =
      format(u"Workspace restored: {} tab{}", tally.restored, tally.restored == 1 ? u"" : u"s");
  if (tally.notAvailable.size() == 1) {
    const NotRestoredTab& tab = tally.notAvailable.front();
    status += u"; not available: " + tab.caption + u" (" + tab.reason + u")";
  } else if (tally.notAvailable.size() > 1) {
    status += format(u"; {} not available (see Problems)", tally.notAvailable.size());
  }
  if (tally.moved != 0) status += format(u"; {} changed since - shown at the nearest time", tally.moved);
  if (tally.positionsNotKept != 0)
    status +=
        format(u"; {} of the positions could not be kept: the file changed since (rotated or rewritten)",
               tally.positionsNotKept);
  // Tabs moved to the nearest time do not ask for attention on their own; a missing tab or a lost
  // position does.
  return {status, !tally.notAvailable.empty() || tally.positionsNotKept != 0};
}

// An empty argument means the tab was restored, a filled one that it failed. Each deferred tab
// must be answered exactly once, because the count it lowers decides when the final status and log
// line appear. With two pending, the first answer changes the tally alone and the second reports
// it.
void SessionComponent::lateTabAnswered(std::optional<NotRestoredTab> failed) {
  if (failed) {
    tally_.notAvailable.push_back(std::move(*failed));
  } else {
    ++tally_.restored;
  }
  if (pendingLateTabs_ > 0) --pendingLateTabs_;
  if (pendingLateTabs_ != 0 || sessionRestoreRunning_) return;
  const auto [status, attention] = restoreStatusText(tally_);
  status_.setStatus(status, attention);
  logRestoreCounts();
}

// Settles the tabs that waited for another tab's opening of the same archive. A null failure means
// the document is open and each tab gets its own view of it; otherwise they all fail with that
// reason and documentId is not used.
void SessionComponent::answerArchiveTabsWaiting(const std::u16string& key, std::uint32_t documentId,
                                                const std::u16string* failure) {
  const auto found = archiveTabsWaiting_.find(key);
  if (found == archiveTabsWaiting_.end()) return;
  // The list is taken out and its key erased before any tab is placed, so a save or an opening
  // that happens meanwhile no longer finds these tabs as waiting.
  const std::vector<WaitingTab> waiting = std::move(found->second);
  archiveTabsWaiting_.erase(found);
  Workspace* workspace = host_.workspace();
  for (const WaitingTab& one : waiting) {
    const std::uint32_t paneId = workspace->layout().findPane(one.slot.paneId) != nullptr
                                     ? one.slot.paneId
                                     : workspace->activePaneId();
    const std::optional<std::uint32_t> viewId =
        failure == nullptr ? workspace->addView(documentId, paneId) : std::nullopt;
    if (!viewId) {
      const NotRestoredTab failed{one.tab.kind, one.tab.caption, one.tab.file.path,
                                  failure != nullptr ? *failure : u"it could not be opened"};
      reportNotRestored(failed);
      lateTabAnswered(failed);
      continue;
    }
    // The new view may already be the active one by now. It is then left out, so that it does not
    // pass for a choice made before it arrived; the same is done with the pane's selected tab
    // below.
    const ViewState* active = workspace->activeView();
    const std::optional<std::uint32_t> previous =
        active != nullptr && active->viewId != *viewId ? std::optional(active->viewId) : std::nullopt;
    std::optional<std::uint32_t> selected = selectedTabOf(one.slot.paneId);
    if (selected == *viewId) selected.reset();
    placeLateTab(one.slot, one.tab, *viewId, previous, selected);
    host_.refreshWorkspaceView();
    lateTabAnswered(std::nullopt);
  }
}

std::optional<std::uint32_t> SessionComponent::selectedTabOf(std::uint32_t paneId) {
  const LayoutNode* pane = host_.workspace()->layout().findPane(paneId);
  if (pane == nullptr || pane->pane().tabs.empty()) return std::nullopt;
  const auto& tabs = pane->pane().tabs;
  // The stored index is limited to the last tab, so an index of 5 in a strip of three gives the
  // third tab.
  return tabs[std::min<std::uint64_t>(pane->pane().active, tabs.size() - 1)];
}

// Puts a tab that opened late where it would have stood, then restores the selection of its pane
// and the window's active tab. previousActive and paneSelected describe what was chosen without
// this view, and are empty when nothing else was.
void SessionComponent::placeLateTab(const RestoreSlot& slot, const ViewTransferDescriptor& tab,
                                    std::uint32_t viewId, std::optional<std::uint32_t> previousActive,
                                    std::optional<std::uint32_t> paneSelected) {
  Workspace* workspace = host_.workspace();
  ViewState* view = workspace->findView(viewId);
  if (view == nullptr) return;
  const std::uint32_t target =
      workspace->layout().findPane(slot.paneId) != nullptr ? slot.paneId : workspace->activePaneId();
  // Behind every restored tab that stood before it in the saved strip.
  std::uint64_t index = 0;
  // position counts the other tabs passed so far. index follows it to just behind the last one
  // with a smaller saved order, so tabs with no saved order are stepped over but never set the
  // place themselves. With saved orders 0 and 3 in the strip, a tab of order 2 gets index 1 and
  // lands between them.
  std::uint64_t position = 0;
  std::uint64_t current = 0;
  bool inTarget = false;
  for (const std::uint32_t other : workspace->layout().findPane(target)->pane().tabs) {
    if (other == viewId) {
      inTarget = true;
      current = position;
      continue;
    }
    ++position;
    const auto order = restoredOrder_.find(other);
    if (order != restoredOrder_.end() && order->second < slot.order) index = position;
  }
  // Within one pane the index counts the tab itself when it stands before the place.
  const std::uint64_t at = inTarget && current < index ? index + 1 : index;
  // For a strip of the new tab followed by orders 0 and 3, current is 0 and index is 1, so at
  // becomes 2: the gap between the two when the new tab still counts.
  workspace->moveTab(viewId, WorkspaceTarget{target, TabPlacement::Into, at, true});
  // Recorded so that tabs landing after this one can be placed relative to it.
  restoredOrder_[viewId] = slot.order;
  if (tab.kind == ViewKind::File) {
    const DocumentSession* session = workspace->findEntryById(view->documentId);
    // A compressed log is still being decoded when its tab lands: a paused place the decoder has not
    // reached yet is held, and taken once the decoder passes it.
    if (session != nullptr && tab.file.paused && !session->decodedWhole() &&
        !heldPlaceReached(tab.file, *session)) {
      view->paused = FollowState::Paused;
      view->pausePoint = session->size();
      // Zero caret and anchor also serve as a marker: onDocumentGrown applies the held place only
      // if both are still zero and the view is still paused.
      view->caret = 0;
      view->anchor = 0;
      view->heldPosition = tab.file;
    } else {
      applyLandedFilePosition(*view, tab.file);
    }
  }

  // If this tab was not the selected one, the pane's earlier selection is activated again, so a
  // late arrival does not change what the pane shows.
  if (slot.selected) {
    workspace->activateDocument(viewId);
  } else if (paneSelected && *paneSelected != viewId && workspace->findView(*paneSelected) != nullptr) {
    workspace->activateDocument(*paneSelected);
  }
  // The saved active tab becomes active only while nothing else was chosen since the restore.
  const bool savedActive =
      slot.selected && slot.activePane && (!previousActive || previousActive == restoredActive_);
  // Suppose tab A was made active at the end of the restore and this is the saved active tab: it
  // takes over if A is still active, but if the user has gone to tab B, B stays active.
  std::optional<std::uint32_t> active = savedActive ? std::optional(viewId) : previousActive;
  if (active && workspace->findView(*active) == nullptr) active.reset();
  if (active) {
    // Must come after the pane's selection above, since the last activation decides which tab is
    // active in the window.
    workspace->activateDocument(*active);
    restoredActive_ = savedActive ? active : restoredActive_;
    host_.onViewActivated(*active);
  }
}

// Works in three passes: split the panes, fill them, then drop the empty ones. All panes are made
// before any tab opens, so that each tab can be given its pane's id.
RestoreResult SessionComponent::restoreLayout(const LayoutSnapshotNode& snapshot, const RestoreOpener& open) {
  Workspace* workspace = host_.workspace();
  RestoreResult result;
  // The saved shape is made again below the active pane, with new panes in the snapshot's pane order.
  std::vector<std::uint32_t> paneIds;
  // A lambda cannot name itself, so it receives itself as a parameter. The first half of a split
  // keeps the pane's id and the second gets the new one. A split whose second half is split again,
  // starting from pane 1, could give the ids 1, 2, 3 in reading order.
  const auto build = [&](const auto& self, const LayoutSnapshotNode& node, std::uint32_t paneId) -> void {
    if (!node.isSplit()) {
      paneIds.push_back(paneId);
      return;
    }
    const std::uint32_t second = workspace->splitPane(paneId, node.orientation, node.ratio);
    if (second == 0) {
      // The layout refused the split: the subtree's tabs go into this pane.
      self(self, *node.first, paneId);
      return;
    }
    self(self, *node.first, paneId);
    self(self, *node.second, second);
  };
  build(build, snapshot, workspace->activePaneId());
  std::vector<const LayoutSnapshotNode*> panes;
  collectSnapshotPanes(snapshot, panes);

  // Holds the view each pane will show; 0 stands for none yet.
  std::vector<std::uint32_t> selected(paneIds.size(), 0);
  for (std::size_t i = 0; i < panes.size() && i < paneIds.size(); ++i) {
    const LayoutSnapshotNode& pane = *panes[i];
    for (std::size_t j = 0; j < pane.tabs.size(); ++j) {
      const ViewTransferDescriptor& tab = pane.tabs[j];
      RestoreOpened opened;
      // Files and event logs are looked up among the open documents first. Metrics tabs are not,
      // so each of them goes to the opener.
      std::optional<std::uint32_t> open_document =
          tab.kind == ViewKind::File ? workspace->findOpenDocument(absolutePath(tab.file.path))
                                     : std::nullopt;
      if (tab.kind == ViewKind::EventLog) {
        if (const auto source = parseEventLogSourceText(tab.events.source))
          open_document = workspace->findEventSource(*source);
      }
      if (open_document) {
        // A second tab of a file already open is a second view of the same document.
        if (const auto added = workspace->addView(*open_document, paneIds[i])) opened.viewId = *added;
      } else {
        // The opener's signature carries just the pane and the descriptor, so the rest of the
        // tab's place reaches openSavedView through this member. It is overwritten for the next
        // tab, which is why anything that answers later has to copy it.
        openingSlot_ = RestoreSlot{paneIds[i], j, j == pane.active,
                                   i == std::min<std::size_t>(snapshot.activePane, paneIds.size() - 1)};
        opened = open(paneIds[i], tab);
        // A deferred tab enters neither the counts nor restoredOrder_ here; its callback sees to
        // it once the tab has opened or failed.
        if (opened.deferred) continue;
      }
      ViewState* view = opened.viewId != 0 ? workspace->findView(opened.viewId) : nullptr;
      if (view == nullptr) {
        result.notAvailable.push_back(
            NotRestoredTab{tab.kind, tab.caption, restoredSourceText(tab),
                           opened.reason.empty() ? u"it could not be opened" : opened.reason});
        continue;
      }
      // The view may have ended up in another pane than the one asked for, so it is moved to the
      // saved one.
      if (const LeafLookup leaf = workspace->layout().findLeafOf(view->viewId);
          leaf.found && leaf.paneId != paneIds[i])
        workspace->moveTab(view->viewId, WorkspaceTarget{paneIds[i]});
      // Event tabs do not go through the byte positions below. Their place is a record, handed
      // back to the caller because it can be selected only after the tabs exist.
      if (tab.kind == ViewKind::EventLog && tab.events.paused) {
        view->paused = FollowState::Paused;
        if (tab.events.selectedRecord)
          result.eventSelections.push_back(RestoredEventSelection{view->viewId, *tab.events.selectedRecord});
      }
      // False means a paused file tab whose bytes no longer match. A saved time sends it to the
      // nearest record when it is activated; without one it stays at the start and is counted. In
      // both cases the tab itself still counts as restored.
      if (tab.kind == ViewKind::File && !applyTransferredPosition(*view, tab.file)) {
        if (tab.file.time && tab.file.time->kind != 0)
          result.moved.push_back(MovedView{view->viewId, *tab.file.time});
        else
          ++result.positionsNotKept;
      }
      ++result.restored;
      restoredOrder_[view->viewId] = j;
      // The first tab that opens stands in until the saved active one does. With pane.active 2,
      // the first tab is noted, then replaced by the third; if the third fails or is deferred, the
      // first stays selected.
      if (j == pane.active || selected[i] == 0) selected[i] = view->viewId;
    }
    if (selected[i] != 0) workspace->activateDocument(selected[i]);
  }
  // Goes from the last pane to the first, after all tabs have had their turn. A late tab whose
  // pane is gone by the time it opens is placed in the active pane.
  for (std::size_t i = paneIds.size(); i-- > 0;)
    if (paneIds.size() > 1) workspace->removeEmptyPane(paneIds[i]);

  std::optional<std::uint32_t> active;
  if (!selected.empty()) {
    // The saved index is limited to the panes that were made. If that pane has no usable tab, the
    // first pane that has one supplies the active view.
    const std::size_t wanted = std::min<std::size_t>(snapshot.activePane, selected.size() - 1);
    if (selected[wanted] != 0 && workspace->findView(selected[wanted]) != nullptr) active = selected[wanted];
    for (std::size_t i = 0; !active && i < selected.size(); ++i)
      if (selected[i] != 0 && workspace->findView(selected[i]) != nullptr) active = selected[i];
  }
  if (active) {
    workspace->activateDocument(*active);
    result.activeView = active;
  } else {
    workspace->activatePane(workspace->layout().firstPaneId());
  }
  return result;
}

// Applies a saved place to a file that may be only partly decoded. The outcome is not passed on,
// so a late tab that falls back to the start does not add to positionsNotKept.
void SessionComponent::applyLandedFilePosition(ViewState& view, const FileViewState& tab) {
  // A place within what is there holds.
  FileViewState saved = tab;
  const DocumentSession* session = host_.workspace()->findEntryById(view.documentId);
  // Lowers the saved size so that savedPositionHolds does not reject a log that is merely still
  // growing. With a saved size of 900, a caret at 300 and 400 bytes decoded, the size becomes 400
  // and the place holds. An identity that differs still rejects it.
  if (session != nullptr && heldPlaceReached(saved, *session))
    saved.size = std::min(saved.size, session->size());
  applyTransferredPosition(view, saved);
}

// Gives held places their turn whenever the document changes. Views without one are passed over,
// so the call costs little for ordinary tabs.
void SessionComponent::onDocumentGrown(const DocumentSession& session) {
  Workspace* workspace = host_.workspace();
  for (const std::uint32_t viewId : workspace->viewsOfDocument(session.id())) {
    ViewState* view = workspace->findView(viewId);
    if (view == nullptr || !view->heldPosition) continue;
    // Once decoding has ended the place is tried even if it was never reached, since no more data
    // will come; the check on identity and size then decides between it and the start.
    if (!session.decodedWhole() && !heldPlaceReached(*view->heldPosition, session)) continue;
    // Copied before the reset, which destroys the stored value. The reset comes before the test
    // below, so a place the user has overruled is not tried again on the next change.
    const FileViewState held = *view->heldPosition;
    view->heldPosition.reset();
    // The user moved the caret or followed the tab meanwhile: what they chose stands.
    if (view->paused != FollowState::Paused || view->caret != 0 || view->anchor != 0) continue;
    applyLandedFilePosition(*view, held);
    host_.refreshViewsOfDocument(session.id());
  }
}

// Returns false in one case: a paused tab whose file no longer matches what was saved. Wrapping
// and the find text are restored in any case, since they do not depend on the bytes.
bool SessionComponent::applyTransferredPosition(ViewState& view, const FileViewState& saved) {
  DocumentSession* session = host_.workspace()->findEntryById(view.documentId);
  view.wordWrap = saved.wrap;
  view.findQuery = saved.find;
  bool holds = true;
  if (saved.paused && session != nullptr) {
    view.paused = FollowState::Paused;
    // A file that changed under a paused tab opens at its start rather than at bytes that moved.
    holds = savedPositionHolds(saved, *session);
    // A place that holds pauses at the saved size, so bytes added since then count as new: saved
    // at 500 and now 800, the view pauses at 500. Otherwise it pauses at the present end.
    view.pausePoint = holds ? saved.size : session->size();
    view.caret = holds ? saved.caret : 0;
    view.anchor = holds ? saved.anchor : 0;
    view.top = holds ? startOfSavedTopLine(*session, saved.top) : 0;
    view.hScroll = holds ? saved.hScroll : 0;
  } else {
    // Reached for a tab that was following, and also when the document cannot be found; both count
    // as held, because there is no position to lose.
    view.paused = FollowState::Live;
  }
  // The window's own positions of the view are made afresh from the restored record.
  host_.forgetTailState(view.viewId);
  return holds;
}

// Tries the ways to open a saved tab in a fixed order: refuse a log known to hit the limit, join
// or start an archive opening, ask a network path first, and finally open directly. A deferred
// answer promises that a callback will later call lateTabAnswered for this tab.
RestoreOpened SessionComponent::openSavedView(std::uint32_t paneId, const ViewTransferDescriptor& tab) {
  if (tab.kind == ViewKind::File && stillStoppedByLimit(tab.file))
    return RestoreOpened{0, archiveErrorText(ArchiveFailure::SafetyLimit), false};
  ArchiveMemberJobs* archiveJobs = host_.archiveJobs();
  // An archive entry or a compressed log opens through its archive in the background, as the user opens
  // one; like a tab on a slow share it lands later and is neither counted nor reported now. One that
  // fails is reported as any tab that was not restored.
  if (tab.kind == ViewKind::File && archiveJobs != nullptr) {
    // The lower-case full path is the key, so two saved tabs that write the same archive with
    // different case share one opening.
    const std::u16string key = toLowerCopy(fullReferencePath(tab.file.path));
    // The archive's opening gives one tab; the log's other saved tabs wait for it instead of asking
    // for it again, which would not answer.
    if (const auto waiting = archiveTabsWaiting_.find(key); waiting != archiveTabsWaiting_.end()) {
      waiting->second.push_back(WaitingTab{openingSlot_, tab});
      ++pendingLateTabs_;
      return RestoreOpened{0, {}, true};
    }
    // An entry that is already open gets a further view at once, and restoreLayout then treats it
    // like any tab opened directly.
    if (const DocumentSession* open = host_.workspace()->sessionByPath(fullReferencePath(tab.file.path));
        open != nullptr && open->options().archiveMember) {
      RestoreOpened added;
      if (const auto view = host_.workspace()->addView(open->id(), paneId)) added.viewId = *view;
      return added;
    }
    MemberOpenRequest request;
    request.keepActive = true;
    const std::uint64_t late = ++lastLateTab_;
    // Kept under its own number until a callback erases it, so that a save made in the meantime
    // can still write the tab.
    lateTabs_[late] = WaitingTab{openingSlot_, tab};
    // The slot and the tab are captured by value, because openingSlot_ will describe another tab
    // by the time this runs.
    request.opened = [this, slot = openingSlot_, tab, key, late](std::uint32_t documentId,
                                                                 std::uint32_t viewId) {
      lateTabs_.erase(late);
      Workspace* workspace = host_.workspace();
      const ViewState* active = workspace->activeView();
      const std::optional<std::uint32_t> previous =
          active != nullptr && active->viewId != viewId ? std::optional(active->viewId) : std::nullopt;
      std::optional<std::uint32_t> selected = selectedTabOf(slot.paneId);
      if (selected == viewId) selected.reset();
      placeLateTab(slot, tab, viewId, previous, selected);
      host_.refreshWorkspaceView();
      host_.refreshViewsOfDocument(documentId);
      scheduleWorkspaceSave();
      // This tab is answered before the ones that waited for it. Those are already in the pending
      // count, so the final status is not shown until the last of them is placed.
      lateTabAnswered(std::nullopt);
      answerArchiveTabsWaiting(key, documentId, nullptr);
    };
    request.failed = [this, tab, key, late](const std::u16string& reason) {
      // Erased first, so that a tab which has failed is no longer written by the next save.
      lateTabs_.erase(late);
      const NotRestoredTab failed{tab.kind, tab.caption, tab.file.path, reason};
      reportNotRestored(failed);
      lateTabAnswered(failed);
      answerArchiveTabsWaiting(key, 0, &reason);
    };
    // The count and the empty waiting list are set up before the request, so a callback that runs
    // during the call finds both. The list's mere presence also tells later tabs of the same
    // archive to wait.
    ++pendingLateTabs_;
    archiveTabsWaiting_[key];
    if (archiveJobs->openArchivePath(tab.file.path, request)) return RestoreOpened{0, {}, true};
    // The archive jobs did not take the path, so the registration is undone and the tab goes on as
    // an ordinary file.
    archiveTabsWaiting_.erase(key);
    lateTabs_.erase(late);
    --pendingLateTabs_;
  }
  // A tab on a network share that does not answer at once opens later, when it does; it is neither
  // counted nor reported now.
  if (tab.kind == ViewKind::File) {
    const std::uint64_t late = ++lastLateTab_;
    lateTabs_[late] = WaitingTab{openingSlot_, tab};
    // The callback runs after restoreLayout has moved on, so it brings its own copies of the pane
    // and the tab. A false answer means no callback is to be awaited, and the file is opened
    // directly below.
    if (opening_.probeNetworkPath(absolutePath(tab.file.path),
                                  [this, paneId, tab, late](const PathObservation& seen) {
                                    lateTabs_.erase(late);
                                    onRestoreProbeAnswered(paneId, tab, seen);
                                  })) {
      ++pendingRestoreProbes_;
      ++pendingLateTabs_;
      return RestoreOpened{0, {}, true};
    }
    lateTabs_.erase(late);
  }
  // Opens the tab without its saved position; restoreLayout applies that to the view returned
  // here.
  RestoreOpened opened = openRestoredView(paneId, tab);
  if (opened.viewId != 0 && tab.kind == ViewKind::File)
    if (const ViewState* view = host_.workspace()->findView(opened.viewId))
      watches_.refreshSource(view->documentId);
  return opened;
}

// Finishes a tab whose network path was asked for first. Each branch ends in one lateTabAnswered
// call, which keeps the pending count right.
void SessionComponent::onRestoreProbeAnswered(std::uint32_t paneId, const ViewTransferDescriptor& tab,
                                              const PathObservation& seen) {
  Workspace* workspace = host_.workspace();
  if (pendingRestoreProbes_ > 0) --pendingRestoreProbes_;
  const std::u16string path = absolutePath(tab.file.path);
  if (seen.exists) {
    // The pane the tab was saved in, unless the user closed it meanwhile.
    const std::uint32_t target =
        workspace->layout().findPane(paneId) != nullptr ? paneId : workspace->activePaneId();
    const RestoreOpened opened = openRestoredView(target, tab);
    if (ViewState* view = opened.viewId != 0 ? workspace->findView(opened.viewId) : nullptr) {
      // Applied here because restoreLayout finished with this tab when it was deferred.
      applyTransferredPosition(*view, tab.file);
      watches_.refreshSource(view->documentId);
      host_.refreshWorkspaceView();
      host_.refreshViewsOfDocument(view->documentId);
      lateTabAnswered(std::nullopt);
    } else {
      const NotRestoredTab failed{tab.kind, tab.caption, path,
                                  opened.reason.empty() ? u"it could not be opened" : opened.reason};
      reportNotRestored(failed);
      lateTabAnswered(failed);
    }
  } else {
    const NotRestoredTab failed{tab.kind, tab.caption, path,
                                isNetworkError(seen.error) ? u"the network share cannot be reached"
                                                           : u"the file is not there any more"};
    reportNotRestored(failed);
    lateTabAnswered(failed);
  }
  // One save is asked for after the last probe, not one for each tab that comes back.
  if (pendingRestoreProbes_ == 0) scheduleWorkspaceSave();
}

// Opens a described tab outside a restore and turns a view id of 0 into a refusal with the reason.
// Saved file positions are not applied here, so a caller that wants them has to do so itself.
Checked<std::uint32_t> SessionComponent::openTransferredSource(std::uint32_t paneId,
                                                               const ViewTransferDescriptor& tab) {
  RestoreOpened opened = openRestoredView(paneId, tab);
  if (opened.viewId == 0) return Refusal{std::move(opened.reason)};
  return opened.viewId;
}

// Opens the source and nothing more for file and event tabs: reading positions and record
// selections are left to the caller. An answer with viewId 0 carries a reason for each known kind.
RestoreOpened SessionComponent::openRestoredView(std::uint32_t paneId,
                                                 const ViewTransferDescriptor& descriptor) {
  Workspace* workspace = host_.workspace();
  RestoreOpened answer;
  switch (descriptor.kind) {
    case ViewKind::File: {
      const FileViewState& file = descriptor.file;
      OpenOptions options;
      options.pane = paneId;
      options.paneGiven = true;
      options.startPaused = file.paused;
      options.encoding = file.encoding;
      options.refresh = file.refresh;
      // An empty name leaves the option unset instead of parsing an empty text.
      if (!file.format.empty()) options.format = parseFormatReference(file.format);
      auto opened = workspace->openDocument(file.path, options);
      if (!opened) {
        const ErrorKind kind = opened.error().kind;
        // A FIFO or a device saved by an older version is named for what it is, never opened; any
        // other failure says its cause (no access, a link loop), which decides what the user can do.
        answer.reason = kind == ErrorKind::NotFound ? std::u16string(u"the file is not there any more")
                        : kind == ErrorKind::NotRegularFile || kind == ErrorKind::IsFolder
                            ? errorText(opened.error())
                            : u"the file cannot be opened: " + errorText(opened.error());
        return answer;
      }
      if (ViewState* view = workspace->findView(opened->viewId)) {
        view->seriesManaged = file.seriesManaged;
        view->pinnedGeneration = file.pinnedGeneration;
      }
      if (DocumentSession* session = workspace->findEntryById(opened->documentId)) {
        // Uses the same key as reportNotRestored, so a file that could not be restored earlier
        // loses its Problems entry once it opens.
        problems_.clearProblem(problemKey(u"open", session->path()));
        // The mode is a plain number in the saved state. It is checked before the cast, and a
        // value above Off leaves the document's rotation settings as they are.
        if (file.series <= static_cast<std::uint8_t>(SeriesMode::Off))
          session->setRotationInfo(
              {static_cast<SeriesMode>(file.series), file.seriesPattern, file.seriesHistory});
      }
      answer.viewId = opened->viewId;
      return answer;
    }
    case ViewKind::EventLog: {
      const EventLogViewState& events = descriptor.events;
      const auto source = parseEventLogSourceText(events.source);
      // The source was saved as text and may no longer parse; the tab is then reported as failed
      // without trying to open anything.
      if (!source) {
        answer.reason = u"not an event source";
        return answer;
      }
      OpenOptions options;
      options.pane = paneId;
      options.paneGiven = true;
      auto opened = workspace->attachSource(
          eventLogOpenTarget(*source, EventOptions{events.history, events.filter}), options);
      if (!opened) {
        answer.reason = u"the event log cannot be opened";
        return answer;
      }
      // A saved log is never monitored; a channel only when the tab was.
      if (!events.monitor && source->kind == EventLogSourceKind::Channel)
        workspace->findEntry(opened->documentId)->setMonitoring(false);
      answer.viewId = opened->viewId;
      return answer;
    }
    case ViewKind::Metrics:
      return openRestoredMetricsView(paneId, descriptor.metrics);
  }
  return answer;
}

// Serves a moved tab once, at its first activation. The entry is removed before the jump, so
// coming back to the tab later does not pull the user away from where they were reading.
void SessionComponent::onRestoredViewActivated(std::uint32_t viewId) {
  const auto pending = pendingTimePositions_.find(viewId);
  if (pending == pendingTimePositions_.end()) return;
  const TimePosition time = pending->second;
  pendingTimePositions_.erase(pending);
  // Go To Time takes no view and works on the active document, so the jump is dropped if another
  // view is active by now.
  const ViewState* active = host_.workspace()->activeView();
  if (active == nullptr || active->viewId != viewId) return;
  peers_->times.goToTime(RecordTime{static_cast<TimeKind>(time.kind), time.value});
}

void SessionComponent::reportNotRestored(const NotRestoredTab& tab) {
  logToOutput(LogCategory::Application, u"Not restored: " + tab.caption + u" - " + tab.reason, tab.source);
  // The log gets tabs of all kinds, the Problems list files alone, as its entry is keyed by a
  // path.
  if (tab.kind != ViewKind::File) return;
  const std::u16string path = absolutePath(tab.source);
  problems_.setProblem(FrameProblem{problemKey(u"open", path),
                                    u"Not restored from the last session: " + tab.reason, path, 0, 0},
                       false);
}

RestoreOpened SessionComponent::openRestoredMetricsView(std::uint32_t paneId, const MetricsViewState& saved) {
  Workspace* workspace = host_.workspace();
  RestoreOpened answer;
  // The saved set has to yield a source before anything is attached; one that does not is refused
  // here.
  auto source = makeMetricSource(saved);
  if (!source) {
    answer.reason = u"the Metrics View cannot be opened";
    return answer;
  }
  OpenOptions options;
  options.pane = paneId;
  options.paneGiven = true;
  // Two saved tabs of one set stay two tabs.
  options.alwaysNew = true;
  auto opened = workspace->attachSource(*source, options);
  if (!opened) {
    answer.reason = opened.error().kind == ErrorKind::LimitExceeded ? u"too many metrics are collected"
                                                                    : u"the Metrics View cannot be opened";
    return answer;
  }
  // The saved view state needs an existing view, so it is applied after attaching, and callers
  // have no position left to set.
  workspace->applyMetricsViewState(opened->viewId, saved);
  answer.viewId = opened->viewId;
  return answer;
}

// The same conditions are tested again in saveWorkspace, because they may change before the delay
// has passed.
void SessionComponent::scheduleWorkspaceSave() {
  if (sessionRestoreRunning_ || host_.exiting() || !workspaceFileUsable_ ||
      !host_.sessionPersistenceEnabled())
    return;
  saveSoon_.start(kWorkspaceSaveDelayMs);
}

// A save that is already scheduled keeps its time instead of being put off by another full delay.
void SessionComponent::startWorkspaceSaves() {
  savePeriodically_.start(kPeriodicWorkspaceSaveMs);
  if (!workspaceSaveScheduled()) saveSoon_.start(kWorkspaceSaveDelayMs);
}

void SessionComponent::stopWorkspaceSaves() {
  saveSoon_.stop();
  savePeriodically_.stop();
}

// Stops the timers and writes nothing; a last save has to be requested separately through
// saveWorkspace.
void SessionComponent::shutdown() {
  stopWorkspaceSaves();
}

void SessionComponent::saveWorkspace() {
  // This call covers the change the short timer was waiting for, so the timer is stopped even if
  // the checks below refuse the write.
  saveSoon_.stop();
  // The previous workspace must have been read (and kept aside when broken) before it may be replaced.
  if (sessionRestoreRunning_ || !previousWorkspaceHandled_ || !workspaceFileUsable_ ||
      !host_.sessionPersistenceEnabled())
    return;
  const auto started = std::chrono::steady_clock::now();
  LayoutSnapshotNode snapshot = host_.workspace()->layoutSnapshot();
  // Must come before the text is made, or tabs still opening would be missing from the file and
  // lost if the window closed before they arrived.
  keepWaitingTabs(snapshot);
  const std::string text = writeWorkspaceFile(snapshot);
  // An unchanged layout is not written again, which makes the periodic save cheap. The remembered
  // text is replaced only after a successful write, so a failed save is tried again even when
  // nothing has changed since.
  if (text == lastSavedWorkspace_) return;
  const std::u16string& data = start_.paths.dataFolder;
  Status written = ensureDirectory(data);
  // The file is replaced as a whole, so a write that fails partway does not leave a truncated
  // workspace behind.
  if (written) written = writeFileAtomic(start_.paths.workspaceFile, text);
  if (!written) {
    // Logged once for a run of failures. A successful save clears the flag, so a later failure is
    // logged again.
    if (!workspaceSaveErrorReported_) {
      workspaceSaveErrorReported_ = true;
      logToOutput(LogCategory::Application,
                  u"The workspace could not be saved: " + errorText(written.error()),
                  start_.paths.workspaceFile);
    }
    return;
  }
  lastSavedWorkspace_ = text;
  workspaceSaveErrorReported_ = false;
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
          .count();
  appLogDebug(LogCategory::Application, format(u"Workspace saved in {} us ({} bytes)", micros, text.size()));
}

namespace {

// Lists the leaves with the first half before the second and gives pointers that can be changed.
// keepWaitingTabs pairs them with the layout's pane ids by index, so this order has to match the
// layout's.
void collectPanesOf(LayoutSnapshotNode& node, std::vector<LayoutSnapshotNode*>& out) {
  if (!node.isSplit()) {
    out.push_back(&node);
    return;
  }
  collectPanesOf(*node.first, out);
  collectPanesOf(*node.second, out);
}

}  // namespace

// Puts tabs that have not opened yet back into the snapshot. The two containers do not overlap:
// lateTabs_ has the tabs with an opening or probe of their own, archiveTabsWaiting_ those relying
// on another tab's opening, so none is written twice.
void SessionComponent::keepWaitingTabs(LayoutSnapshotNode& snapshot) const {
  if (lateTabs_.empty() && archiveTabsWaiting_.empty()) return;
  std::vector<LayoutSnapshotNode*> panes;
  collectPanesOf(snapshot, panes);
  // The snapshot lists the panes in the layout's order.
  const std::vector<std::uint32_t> paneIds = host_.workspace()->layout().paneIds();
  const auto keep = [&](const WaitingTab& waiting) {
    const auto found = std::find(paneIds.begin(), paneIds.end(), waiting.slot.paneId);
    // A pane closed meanwhile: the tab lands in the active one, as it would when it opens.
    std::size_t index = found != paneIds.end() ? static_cast<std::size_t>(found - paneIds.begin())
                                               : static_cast<std::size_t>(snapshot.activePane);
    if (index >= panes.size()) index = 0;
    LayoutSnapshotNode& pane = *panes[index];
    // Fewer tabs may stand in the pane than when it was saved, so the place is limited to its end:
    // order 4 in a strip of two inserts at 2.
    const std::size_t at = std::min(waiting.slot.order, pane.tabs.size());
    // Keeps the same tab active after the insertion. With tabs A, B, C and B active at 1,
    // inserting at 0 moves the index to 2, which is B again. If the waiting tab was itself the
    // selected one, the next line overrides this.
    if (!pane.tabs.empty() && at <= pane.active) ++pane.active;
    if (waiting.slot.selected) pane.active = at;
    pane.tabs.insert(pane.tabs.begin() + static_cast<std::ptrdiff_t>(at), waiting.tab);
  };
  for (const auto& [number, waiting] : lateTabs_) keep(waiting);
  for (const auto& [key, waiting] : archiveTabsWaiting_)
    for (const WaitingTab& one : waiting) keep(one);
}

// Marks requests as held and appends those that arrived, so repeated calls keep the order of
// arrival.
void SessionComponent::holdRequests(std::vector<IpcCommand> arrived) {
  requestsHeld_ = true;
  for (IpcCommand& command : arrived) heldRequests_.push_back(std::move(command));
}

// Ends the holding and hands over the requests; ownership goes to the caller, and a second call
// returns an empty list. The clear is needed because a vector that was moved from has no
// guaranteed content.
std::vector<IpcCommand> SessionComponent::takeHeldRequests() {
  requestsHeld_ = false;
  std::vector<IpcCommand> held = std::move(heldRequests_);
  heldRequests_.clear();
  return held;
}

void SessionComponent::subscribe(FrameEvents& events) {
  events.activeViewChanged.subscribe([this](std::uint32_t, std::uint32_t viewId) {
    // The map is tested first because most tab changes have no saved time waiting.
    if (!pendingTimePositions_.empty()) onRestoredViewActivated(viewId);
    scheduleWorkspaceSave();
  });
  events.layoutChanged.subscribe([this] { scheduleWorkspaceSave(); });
  // Growth of a document is what lets a held place be reached, so every change is passed on to
  // look for one.
  events.documentChanged.subscribe(
      [this](const DocumentSession& session, bool) { onDocumentGrown(session); });
}

// Must run before restoreSession, which uses the event peer for saved selections; the Go To peer
// is needed at the first activation of a moved tab.
void SessionComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.times = peers.take<IRestoredTimes>(), .events = peers.take<IRestoredEvents>()});
}

void SessionComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IWorkspaceSaves>(*this);
}

}  // namespace qv::app
