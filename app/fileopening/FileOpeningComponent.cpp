#include "app/fileopening/FileOpeningComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/fileopening/IEventSourceTabs.h"
#include "app/fileopening/IFileOpeningHost.h"
#include "app/fileopening/IOpenSearches.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/ProblemKey.h"
#include "app/recent/IRecentEntries.h"
#include "app/views/navigation/PageMeasure.h"
#include "app/views/state/FieldMark.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/system/FileFacts.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/paths/PathText.h"
#include "core/time/TimeValue.h"
#include "documents/navigation/RecordNavigation.h"
#include "eventlog/history/EventSourceNames.h"
#include "formats/catalogue/FormatReference.h"
#include "ipc/message/IpcCommand.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/PathHelpers.h"
#include "sources/file/SlowIo.h"
#include "sources/gate/AsyncReadGate.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr double kOpenSplitRatio = 0.5;
// The rows a go-to leaves above the line it shows (at most a quarter of the page).
constexpr std::int64_t kContextRowsAbove = 3;

bool hasFlag(const IpcCommand& command, std::uint32_t flag) {
  return (command.flags & flag) != 0;
}

}  // namespace

FileOpeningComponent::FileOpeningComponent(const FrameServices& services, IFileOpeningHost& host,
                                           IRecentEntries& recent, ISourceWatches& watches)
    : host_(host),
      recent_(recent),
      watches_(watches),
      status_(services.status),
      problems_(services.problems),
      settings_(services.settings),
      executors_(services.executors),
      netProbeResults_(std::make_shared<NetProbeResults>()) {}

OpenOptions FileOpeningComponent::openOptionsFor(const IpcCommand& command, std::uint32_t splitPane) const {
  OpenOptions options;
  if (hasFlag(command, IpcFlag::Paused)) {
    options.startPaused = true;
  } else if (hasFlag(command, IpcFlag::Follow)) {
    options.startPaused = false;
  } else {
    options.startPaused = !settings_.settings().viewer.followOnOpen;
  }
  options.encoding = command.encoding;
  if (!command.formatKey.empty()) options.format = parseFormatReference(command.formatKey);
  if (splitPane != 0) {
    options.pane = splitPane;
    options.paneGiven = true;
  }
  return options;
}

void FileOpeningComponent::reportOpenFailure(const std::u16string& path, const Error& error) {
  const std::u16string reason = errorText(error);
  const std::u16string absolute = absolutePath(path);
  logToOutput(LogCategory::Application, u"File cannot be opened: " + reason, absolute);
  problems_.setProblem(
      FrameProblem{problemKey(u"open", absolute), u"File cannot be opened: " + reason, absolute, 0, 0},
      false);
  status_.setStatus(format(u"Cannot open {}: {}", path, reason), true);
}

void FileOpeningComponent::reportTabLimit(const std::u16string& text, std::size_t leftOut) {
  logToOutput(LogCategory::Application,
              format(u"{} ({} file{} not opened)", text, leftOut, leftOut == 1 ? u"" : u"s"));
  problems_.setProblem(FrameProblem{problemKey(u"open", u"tab limit"), text, {}, 0, 0}, false);
  status_.setStatus(text, true);
}

void FileOpeningComponent::openFiles(const IpcCommand& command) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  ArchiveMemberJobs* archiveJobs = host_.archiveJobs();
  std::uint32_t splitPane = 0;
  Checked<void> splitAllowed;
  if (hasFlag(command, IpcFlag::SplitRight) || hasFlag(command, IpcFlag::SplitBelow)) {
    const std::uint8_t orientation = hasFlag(command, IpcFlag::SplitRight) ? 0 : 1;
    // At a limit of the workspace file the files open in the active pane, and the user is told why.
    splitAllowed = workspace->checkSplit(workspace->activePaneId());
    if (splitAllowed) {
      splitPane = workspace->splitPane(workspace->activePaneId(), orientation, kOpenSplitRatio);
    }
  }

  std::size_t failures = 0;
  std::size_t leftOutForTabs = 0;
  std::size_t opened = 0;
  std::size_t pending = 0;
  std::size_t archived = 0;
  std::uint32_t openedView = 0;
  std::u16string openedPath;
  const std::uint64_t archiveBatch =
      archiveJobs != nullptr && command.paths.size() > 1 ? archiveJobs->newBatch() : 0;
  for (const std::u16string& path : command.paths) {
    const std::u16string absolute = absolutePath(path);
    // An archive's entry ("logs.zip::app.log") or a compressed log opens on a worker; its tab comes
    // when the entry is ready.
    if (archiveJobs != nullptr && parseArchiveMemberRef(path) &&
        archiveJobs->openArchivePath(
            path, MemberOpenRequest{command.line, command.offset, {}, {}, {}, archiveBatch})) {
      ++archived;
      continue;
    }
    if (peers_->explorer.browseArchiveInExplorer(absolute)) {
      ++archived;
      status_.setStatus(u"Listing " + std::u16string(fileNameOfPath(absolute)) +
                            u" in the Explorer - open an entry to read it",
                        false);
      continue;
    }
    if (isSavedEventLogPath(absolute)) {
      // A folder named like a saved log is no log: said as for any folder, not shown as an empty tab.
      if (const auto facts = sys::factsOfPath(absolute, true, "openFiles"); facts && facts->isDirectory()) {
        ++failures;
        reportOpenFailure(path, makeError(ErrorKind::IsFolder, "openFiles"));
        continue;
      }
      EventLogSource saved;
      saved.kind = EventLogSourceKind::LogFile;
      saved.path = absolute;
      EventOptions query;
      query.history.kind = static_cast<std::uint8_t>(EventHistoryKind::All);
      // The tab says when the log cannot be read on this system.
      if (peers_->eventTabs.openEventSourceInTab(eventLogOpenTarget(std::move(saved), std::move(query)),
                                                 OpenOptions{})) {
        ++opened;
        openedPath = path;
      } else {
        ++failures;
      }
      continue;
    }
    // The callback holds a copy of the whole command: it opens the path alone once the share answered.
    if (probeNetworkPath(absolute, [this, retry = command, path](const PathObservation& seen) {
          openAfterProbe(retry, path, seen);
        })) {
      ++pending;
      continue;
    }
    auto result = workspace->openDocument(path, openOptionsFor(command, splitPane));
    if (!result) {
      ++failures;
      // The tab limit is said once for the whole request, not once per file it left out.
      if (result.error().kind == ErrorKind::LimitExceeded && !workspace->checkNewTab())
        ++leftOutForTabs;
      else
        reportOpenFailure(path, result.error());
      continue;
    }
    ++opened;
    watches_.refreshSource(result->documentId);
    if (const DocumentSession* session = workspace->findEntryById(result->documentId)) {
      problems_.clearProblem(problemKey(u"open", absolutePath(session->path())));
      recent_.rememberRecentFile(session->path());
    }
    openedView = result->viewId;
    openedPath = path;
  }

  if (leftOutForTabs != 0) {
    const Checked<void> tabs = workspace->checkNewTab();
    reportTabLimit(tabs ? std::u16string() : tabs.problem(), leftOutForTabs);
  }
  if (splitPane != 0) workspace->removeEmptyPane(splitPane);
  host_.refreshWorkspaceView();
  host_.refreshTrayIconSoon();
  if (opened == 0) return;
  if (!splitAllowed) {
    status_.setStatus(splitAllowed.problem(), true);
    return;
  }

  // Only what really opened is counted, and what still waits is said apart; a failed path already
  // left its own status.
  if (failures == 0) {
    if (pending > 0) {
      status_.setStatus(format(u"Opened {} file{}, {} waiting for the network share", opened,
                               opened == 1 ? u"" : u"s", pending),
                        false);
    } else {
      status_.setStatus(opened + archived == 1 ? u"Opened " + std::u16string(fileNameOfPath(openedPath))
                                               : format(u"Opened {} files", opened + archived),
                        false);
    }
  }
  goToLine(openedView, command);
  if (!hasFlag(command, IpcFlag::NoActivate)) host_.focusActiveView();
}

bool FileOpeningComponent::probeNetworkPath(const std::u16string& absolute,
                                            std::function<void(const PathObservation&)> callback) {
  TaskExecutor* executor = executors_.normalExecutor();
  if (probeRetry_ || executor == nullptr || classifyPathLocation(absolute) != PathLocation::Network)
    return false;
  const std::uint64_t id = nextProbeId_++;
  struct ProbeSignal {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  auto signal = std::make_shared<ProbeSignal>();
  executor->post(
      [id, path = absolute, signal, results = netProbeResults_, post = host_.probeResultsPoster()] {
        // A simulated slow share (--internal-slow-io) answers as late as its reads do.
        if (isUnderSlowIoFolder(path)) applySlowIoDelay();
        const PathObservation seen = fileIdentityOf(path);
        {
          std::lock_guard lock(results->mutex);
          results->finished.emplace_back(id, seen);
        }
        {
          std::lock_guard lock(signal->mutex);
          signal->done = true;
        }
        signal->ended.notify_all();
        post();
        return false;
      },
      "network path probe");
  std::unique_lock lock(signal->mutex);
  if (signal->ended.wait_for(lock, std::chrono::milliseconds(kNetProbeWaitMs), [&] { return signal->done; }))
    return false;  // the share answered in time; the late result finds no callback and is dropped
  pendingProbes_.emplace(id, std::move(callback));
  status_.setStatus(u"Waiting for the network share: " + absolute, false);
  return true;
}

void FileOpeningComponent::OnPathProbeResults() {
  std::vector<std::pair<std::uint64_t, PathObservation>> finished;
  {
    std::lock_guard lock(netProbeResults_->mutex);
    finished.swap(netProbeResults_->finished);
  }
  if (host_.exiting() || host_.workspace() == nullptr) return;
  for (const auto& [id, seen] : finished) {
    const auto waiting = pendingProbes_.find(id);
    if (waiting == pendingProbes_.end()) continue;
    auto callback = std::move(waiting->second);
    pendingProbes_.erase(waiting);
    // A waiter registered without a continuation is a fault of its caller; throwing from an event
    // handler would end the process, and the other answers still have their waiters.
    if (!callback) {
      appLogError(LogCategory::Application,
                  format(u"A network path probe answered without a continuation (probe {})", id));
      continue;
    }
    callback(seen);
  }
}

void FileOpeningComponent::openAfterProbe(const IpcCommand& command, const std::u16string& path,
                                          const PathObservation& seen) {
  if (!seen.exists && isNetworkError(seen.error)) {
    status_.setStatus(u"Cannot open " + path + u": the network share cannot be reached", true);
    logToOutput(LogCategory::Application, u"File cannot be opened: the network share cannot be reached",
                path);
    return;
  }
  IpcCommand single = command;
  single.paths = {path};
  single.flags &= ~static_cast<std::uint32_t>(IpcFlag::SplitRight | IpcFlag::SplitBelow);
  probeRetry_ = true;
  openFiles(single);
  probeRetry_ = false;
}

void FileOpeningComponent::withoutNetworkProbe(const std::function<void()>& retry) {
  const bool answering = probeRetry_;
  probeRetry_ = true;
  retry();
  probeRetry_ = answering;
}

namespace {

// Every line of the file is counted: a line the index does not know is past the end. A document that
// shows no data yet (an archive entry just opened) has not been counted at all, and a compressed log
// still being decoded has more lines to come. The index counts up to the last whole code unit, which is
// short of the size when a two-byte text ends in half a unit.
bool lineIndexComplete(DocumentSession& session) {
  const LineIndexState state = session.lineIndexState();
  return session.size() > 0 && session.decodedWhole() && state.dataEnd >= session.scanner().dataEnd() &&
         state.tailScannedTo >= state.dataEnd && state.headComplete;
}

}  // namespace

void FileOpeningComponent::onLineIndexProgress(const DocumentSession& session) {
  for (auto it = pendingLines_.begin(); it != pendingLines_.end();) {
    if (it->second.first != session.id()) {
      ++it;
      continue;
    }
    const std::uint32_t viewId = it->first;
    const IpcCommand command = std::move(it->second.second);
    it = pendingLines_.erase(it);
    goToLine(viewId, command);
  }
}

void FileOpeningComponent::goToLine(std::uint32_t viewId, const IpcCommand& command) {
  // A newer request for the view replaces one still waiting.
  pendingLines_.erase(viewId);
  if (!command.offset && !command.line) return peers_->searches.applyOpenSearch(viewId, command, false);
  Workspace* workspace = host_.workspace();
  ViewState* view = workspace->findView(viewId);
  DocumentSession* session = view != nullptr ? workspace->findEntryById(view->documentId) : nullptr;
  if (session == nullptr) return;
  PositionRequest request;
  request.offset = command.offset;
  request.length = command.length;
  request.line = command.line;
  const PositionPlan plan = planRequestPosition(
      request, session->size(), [&](std::uint64_t line) { return session->offsetOfLine(line); },
      [&] { return lineIndexComplete(*session); });
  if (plan.waitForLine) {
    // Counting the lines of a large file's head is work done only on demand.
    session->requestFullIndex();
    pendingLines_.insert_or_assign(viewId, std::pair{view->documentId, command});
    return;
  }
  if (!plan.position.move) {
    if (!plan.position.status.empty()) status_.setStatus(plan.position.status, plan.position.warning);
    return peers_->searches.applyOpenSearch(viewId, command, true);
  }
  // The view stops following so that the line stays where the request put it. It scrolls only so far
  // that the start is visible: a start already on the shown page leaves the page where it is, any other
  // puts the start's row a few rows below the top, so that what led to it shows above. The top is a
  // row from a line's start: a top inside a line would hide the line's beginning and its number.
  TabView& tail = host_.tailStateOf(viewId);
  RowPosition top{plan.position.start, 0};
  if (session->isOpen()) {
    // Measured only from what is at hand: a share that must be waited for leaves the start at the top.
    const NonBlockingReadScope noWaiting;
    const std::uint32_t rows = host_.rowsPerPageOf(viewId);
    PageMeasure measure(session->scanner(), tail);
    const Result<RowPosition> shown = measure.shownTop(rows);
    const Result<RowPosition> at = measure.rowOf(plan.position.start);
    if (shown && at && measure.onPage(*at, *shown, rows)) {
      top = *shown;
    } else if (at) {
      top = *at;
      const std::int64_t context = std::min<std::int64_t>(kContextRowsAbove, rows / 4);
      if (const Result<RowPosition> above = measure.navigator.moveRows(*at, -context); context > 0 && above)
        top = *above;
    }
  }
  tail.paused = true;
  tail.pausedAt = session->size();
  tail.top = top.lineStart;
  tail.topValid = true;
  tail.topRow = tail.wraps() ? top.row : 0;
  tail.caret = plan.position.start;
  tail.anchor = plan.position.end;
  tail.caretAtEnd = false;
  tail.revealStart = std::min(tail.caret, tail.anchor);
  tail.revealEnd = std::max(tail.caret, tail.anchor);
  tail.revealRequested = true;
  // The place the request named stays marked after the caret moves on, until Esc hides it.
  markRange(tail, plan.position.start, plan.position.end, kPositionHighlight, session->size());
  host_.storeTailState(viewId);
  peers_->searches.applyOpenSearch(viewId, command, true);
  host_.refreshViewsOfDocument(view->documentId, viewId);
  // The caret moved: the status strip, the Record pane and the Inspector follow it now, not at the next tick.
  host_.onViewStateChanged(viewId);
}

void FileOpeningComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::PathProbeResults, [this](std::uint64_t) { OnPathProbeResults(); });
  events.documentChanged.subscribe(
      [this](const DocumentSession& session, bool) { onLineIndexProgress(session); });
}

void FileOpeningComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.explorer = peers.take<IExplorerReveal>(),
               .eventTabs = peers.take<IEventSourceTabs>(),
               .searches = peers.take<IOpenSearches>()});
}

void FileOpeningComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<INetworkPathProbes>(*this);
  peers.offer<IFileOpening>(*this);
}

}  // namespace qv::app
