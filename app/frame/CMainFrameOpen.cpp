// Opening files: the one road by which the window turns the paths of an open-files request into tabs,
// whoever made the request (the command line, another process, the Open dialog).

#include <algorithm>

#include "app/frame/CMainFrame.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/DisplayText.h"
#include "core/text/PathText.h"
#include "core/time/TimeValue.h"
#include "formats/catalogue/FormatReference.h"
#include "sources/file/PathHelpers.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Opens the paths of a request one after another, so that a path that fails is reported and the
// rest still open. A requested split is made before the loop, and the view refresh, the caret move
// and the focus follow it, aimed at the last view that opened. Failures and successes meet in the
// "open|" problem key: a failure sets it and a later successful open of the same path clears it.
constexpr double kOpenSplitRatio = 0.5;
constexpr std::int64_t kRecentSaveDelayMs = 2000;
constexpr std::int64_t kTrayRefreshAfterOpenMs = 250;
constexpr std::u16string_view kEventLogSuffix = u".evtx";

bool hasFlag(const IpcCommand& command, std::uint32_t flag) {
  return (command.flags & flag) != 0;
}

// A saved event log, by the last five characters of the absolute path, ignoring case.
bool isSavedEventLogPath(std::u16string_view absolute) {
  // Also keeps the subtraction below from wrapping on a path shorter than the suffix.
  if (absolute.size() <= kEventLogSuffix.size()) return false;
  const std::u16string_view tail = absolute.substr(absolute.size() - kEventLogSuffix.size());
  // Only the path's side is folded, and only A to Z, so the suffix constant must stay in lower
  // case: "/logs/System.EVTX" gives the tail ".EVTX", which matches ".evtx".
  return std::equal(tail.begin(), tail.end(), kEventLogSuffix.begin(),
                    [](char16_t a, char16_t b) { return (a >= u'A' && a <= u'Z' ? a + 32 : a) == b; });
}

// The key of a path's "open" problem. Linux paths are case-sensitive, so the path is kept as it is.
std::u16string openProblemKey(std::u16string_view absolute) {
  return u"open|" + std::u16string(absolute);
}

}  // namespace

// Paused wins over Follow when a request carries both, and the viewer setting decides only when it
// carries neither. A splitPane of 0 means that no split was made, and the pane is then left unset.
OpenOptions CMainFrame::openOptionsFor(const IpcCommand& command, std::uint32_t splitPane) const {
  OpenOptions options;
  if (hasFlag(command, IpcFlag::Paused)) {
    options.startPaused = true;
  } else if (hasFlag(command, IpcFlag::Follow)) {
    options.startPaused = false;
  } else {
    options.startPaused = !settings_.viewer.followOnOpen;
  }
  options.encoding = command.encoding;
  if (!command.formatKey.empty()) options.format = parseFormatReference(command.formatKey);
  if (splitPane != 0) {
    options.pane = splitPane;
    options.paneGiven = true;
  }
  return options;
}

// The log line and the problem carry the absolute path, the status the path as the request wrote
// it. The problem's key is built from the absolute path because openFiles clears it by that form.
void CMainFrame::reportOpenFailure(const std::u16string& path, const Error& error) {
  const std::u16string reason = errorText(error);
  const std::u16string absolute = absolutePath(path);
  logToOutput(LogCategory::Application, u"File cannot be opened: " + reason, absolute);
  setProblem(FrameProblem{openProblemKey(absolute), u"File cannot be opened: " + reason, absolute, 0, 0});
  setStatus(format(u"Cannot open {}: {}", path, reason), true);
}

void CMainFrame::openFiles(const IpcCommand& command) {
  if (!workspace_) return;
  std::uint32_t splitPane = 0;
  // With both flags set SplitRight wins, and a single split is made for all the paths of the
  // request.
  if (hasFlag(command, IpcFlag::SplitRight) || hasFlag(command, IpcFlag::SplitBelow)) {
    const std::uint8_t orientation = hasFlag(command, IpcFlag::SplitRight) ? 0 : 1;
    splitPane = workspace_->splitPane(workspace_->activePaneId(), orientation, kOpenSplitRatio);
  }

  std::size_t failures = 0;
  std::size_t opened = 0;
  std::uint32_t openedView = 0;
  std::u16string openedPath;
  for (const std::u16string& path : command.paths) {
    const std::u16string absolute = absolutePath(path);
    // Tested before openDocument, so that such a file ends as an ordinary failure and never
    // becomes a document.
    if (isSavedEventLogPath(absolute)) {
      ++failures;
      reportOpenFailure(path,
                        makeError(ErrorKind::Unsupported, "openFiles: saved event logs are not supported"));
      continue;
    }
    auto result = workspace_->openDocument(path, openOptionsFor(command, splitPane));
    if (!result) {
      ++failures;
      reportOpenFailure(path, result.error());
      continue;
    }
    ++opened;
    refreshSource(result->documentId);
    if (const DocumentSession* session = workspace_->findEntryById(result->documentId)) {
      clearProblem(openProblemKey(absolutePath(session->path())));
      rememberRecentFile(session->path());
    }
    // Overwritten by each success: of A, B and C with C failing, B's view gets the caret and the
    // focus.
    openedView = result->viewId;
    openedPath = path;
  }
  // When every path failed, the view remembered from an earlier request is kept.
  lastOpenedView_ = openedView != 0 ? openedView : lastOpenedView_;

  if (splitPane != 0) workspace_->removeEmptyPane(splitPane);
  refreshWorkspaceView();
  timers_.start(7, kTrayRefreshAfterOpenMs);
  // With nothing opened there is no view to move to, and the status of the last failure stays.
  if (opened == 0) return;

  // Only what really opened is counted: a failed path already left its own status.
  if (failures == 0) {
    setStatus(opened == 1 ? u"Opened " + std::u16string(fileNameOfPath(openedPath))
                          : format(u"Opened {} files", opened),
              false);
  }
  goToLine(openedView, command);
  if (workspaceView_ != nullptr && !hasFlag(command, IpcFlag::NoActivate)) workspaceView_->focusActiveView();
}

// Moves the caret of a view to the request's byte offset or, without one, to the start of its
// line; an offset wins when both are given. A request with neither leaves the view as it is.
void CMainFrame::goToLine(std::uint32_t viewId, const IpcCommand& command) {
  if (!command.offset && !command.line) return;
  ViewState* view = workspace_->findView(viewId);
  DocumentSession* session = view != nullptr ? workspace_->findEntryById(view->documentId) : nullptr;
  if (session == nullptr) return;
  std::optional<std::uint64_t> target;
  if (command.offset) {
    // An offset past the end lands on the end: 5000 in a session of 1200 bytes becomes 1200.
    target = std::min(*command.offset, session->size());
  } else if (auto start = session->offsetOfLine(*command.line); start && *start) {
    target = **start;
  }
  if (!target) {
    // Only the line branch can leave the target empty, so command.line is set here.
    setStatus(format(u"Line {} is not indexed yet", *command.line), true);
    return;
  }
  // The view stops following so that the line stays where the request put it.
  TailViewState& tail = tailStateOf(viewId);
  tail.paused = true;
  tail.pausedAt = session->size();
  tail.top = *target;
  tail.topValid = true;
  tail.topRow = 0;
  tail.caret = *target;
  // The selection runs from the caret forward and stops at the end of the data: target 100 with
  // length 20 in 110 bytes puts the anchor at 110. Without a length, anchor and caret coincide and
  // nothing is selected.
  tail.anchor = command.length ? std::min(*target + *command.length, session->size()) : *target;
  tail.revealStart = std::min(tail.caret, tail.anchor);
  tail.revealEnd = std::max(tail.caret, tail.anchor);
  tail.revealRequested = true;
  // Stored before the refresh below, which is to show the new position.
  storeTailState(viewId);
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(view->documentId);
}

void CMainFrame::rememberRecentFile(const std::u16string& path) {
  const std::int64_t now = preciseNow();
  bool changed = false;
  // Each list has its own privacy setting, and the delayed save is started only when a list
  // reports a change.
  if (settings_.privacy.recentFiles) changed |= recent_.current.files.note(path, now);
  if (settings_.privacy.recentFolders) changed |= recent_.current.folders.note(parentPath(path), now);
  if (changed) timers_.start(5, kRecentSaveDelayMs);
}

}  // namespace qv::app
