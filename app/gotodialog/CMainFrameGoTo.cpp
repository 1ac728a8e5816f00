// Moving through the active document: the Go To dialog (a line, an offset or a time), Go To Time with
// its answer from the time job, Previous and Next Record, and the two background indexes a user can
// ask for (every line, the file's times).

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frameopen/FileOpeningComponent.h"
#include "app/gotodialog/CGoToDlg.h"
#include "app/inspectorfacts/InspectorComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "documents/goto/GoToTimeTexts.h"
#include "documents/goto/TimeTarget.h"
#include "documents/navigation/RecordNavigation.h"
#include "documents/session/DocumentSession.h"
#include "formats/profile/FormatContext.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kFullIndexStarted =
    u"Building the full line index in the background (see Jobs)...";

// A document with no format counts as plain text too. The answer only selects the wording that
// describeGoToTimes and goToTimeAnswerText use.
bool isPlainText(const DocumentSession& session) {
  return !session.format() || session.format()->kind == kFormatText;
}

// The lines of a completely indexed document, counting a last line without a terminator; 0 while the
// index is not complete.
std::uint64_t indexedLineCount(DocumentSession& session) {
  // One snapshot of the index state serves both checks. The head must be complete and the tail
  // scanned up to dataEnd: a tail scanned to 900 of 1000 bytes still gives 0.
  const LineIndexState state = session.lineIndexState();
  if (!state.headComplete || state.tailScannedTo < state.dataEnd) return 0;
  const std::uint64_t end = session.scanner().dataEnd();
  const std::optional<std::uint64_t> endLine = session.lineNumberAt(end);
  // The zero check also protects the subtraction at the end, because 0 - 1 in an unsigned 64-bit
  // value would wrap to a huge line count.
  if (!endLine || *endLine == 0) return 0;
  // The end of the data starts line n only when the data ends with a terminator; otherwise that text
  // is line n itself.
  const Result<std::uint64_t> lastStart = session.scanner().lastLineStart();
  if (!lastStart) return 0;
  const Result<LineExtent> last = session.scanner().lineAt(*lastStart);
  // With endLine 3, a last line whose content ends at 3 and whose nextStart is 4 has a terminator,
  // so the count is 2. If both are 3 there is none, and the count stays 3. A last line that cannot
  // be read is treated as terminated.
  const bool endsWithBreak = !last || last->nextStart > last->contentEnd;
  return endsWithBreak ? *endLine - 1 : *endLine;
}

}  // namespace

// A runner set here takes the place of the real dialog in showGoToDialog; an empty one brings the
// real dialog back.
void CMainFrame::setGoToDialogRunner(GoToDialogRunner run) {
  goToDialogRunner_ = std::move(run);
}

// Collects what the dialog shows into a GoToDialogState, runs the dialog, then carries out the one
// choice it returns. A time goes on to goToTime, a line or an offset to the file opening
// component.
void CMainFrame::showGoToDialog(bool startWithTime) {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  // The id is kept by value because the tab can close while the dialog is open. After the dialog
  // only this id is used, not active, session or tail.
  const std::uint32_t viewId = active->viewId;
  const TailViewState& tail = tailStateOf(viewId);

  GoToDialogState state;
  if (const Result<CaretPosition> caret = session->caretPosition(tail.caret); caret && caret->lineNumberKnown)
    state.caretLine = caret->lineNumber;
  state.lineCount = indexedLineCount(*session);
  state.caretOffset = tail.caret;
  state.dataSize = session->size();
  state.preferOffset = !tail.showLineNumbers;
  const TimeSpan span = session->timeSpan(false);
  const GoToTimeDescription times = describeGoToTimes(span, isPlainText(*session));
  state.timesAvailable = times.timesAvailable;
  state.timeDescription = times.text;
  std::optional<RecordTime> recordTime;
  // Only a record that parsed well offers its time. Otherwise recordTime stays empty and
  // defaultGoToTime has just the file's span to choose from.
  if (const std::shared_ptr<const CurrentRecord> record = currentRecord(); record && record->ok)
    recordTime = record->time;
  state.defaultTime = defaultGoToTime(recordTime, span);
  state.startWithTime = startWithTime;

  const std::optional<GoToResult> chosen =
      goToDialogRunner_ ? goToDialogRunner_(state) : runGoToDialog(state, this);
  // The dialog may have outlived the tab.
  if (!chosen || workspace_->findView(viewId) == nullptr) return;
  if (chosen->timeChosen) return goToTime(chosen->time);
  // The request carries either an offset or a line, never both; the field that is not chosen keeps
  // its default.
  IpcCommand request;
  if (chosen->isOffset) {
    request.offset = chosen->value;
  } else {
    request.line = chosen->value;
  }
  fileOpening_->goToLine(viewId, request);
  status_->updateStatusStrip();
}

// Works on the tab that is active at the time of the call. The lookup is asynchronous, so this
// only records what is awaited and starts it; onTimeJobProgress delivers the result.
void CMainFrame::goToTime(const RecordTime& typed) {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  const std::optional<TimeTarget> target = makeTimeTarget(typed);
  // A time that makes no target leaves an earlier pending lookup untouched, since the assignment
  // comes after this check.
  if (!target) return;
  // There is a single pending slot, so a new Go To Time replaces the one before it, even one for
  // another document.
  pendingGoToTime_ = PendingGoToTime{true, session->id(), active->viewId, typed};
  session->requestTimeLookup(*target);
  setStatus(goToTimeStartText(typed), false);
  // Asks at once, in case an answer is already there. It has to follow the start text, which would
  // otherwise overwrite the answer or the progress.
  onTimeJobProgress(*session);
}

void CMainFrame::onTimeJobProgress(DocumentSession& session) {
  // Reports of other documents are ignored, and so is each report that arrives when nothing is
  // pending.
  if (!pendingGoToTime_.active || pendingGoToTime_.documentId != session.id()) return;
  const std::optional<GoToTimeAnswer> answer = session.takeTimeAnswer();
  // Looks the tab up again for each move, because it may have closed or come to show another
  // document since the request. The caret then stays put, while the status text is still set.
  const auto moveTo = [&](std::uint64_t position) {
    const ViewState* view = workspace_->findView(pendingGoToTime_.viewId);
    if (view == nullptr || view->documentId != session.id()) return;
    IpcCommand request;
    request.offset = position;
    fileOpening_->goToLine(pendingGoToTime_.viewId, request);
    status_->updateStatusStrip();
  };
  if (!answer) {
    // The first answer lands at once; the answer over the whole file follows and moves on only when
    // it differs.
    if (const std::optional<NearestRecord> first = session.takeFirstTimeAnswer()) moveTo(first->position);
    const TimeSpan span = session.timeSpan(false);
    if (span.state == TimeSpanState::reading) setStatus(goToTimeProgressText(span.progress), false);
    return;
  }
  // Cleared before the last move, so a further report for this document returns at the first
  // check. The viewId stays readable for moveTo.
  pendingGoToTime_.active = false;
  if (answer->record && !answer->sameAsFirst) moveTo(answer->record->position);
  const StatusText text = goToTimeAnswerText(*answer, isPlainText(session));
  setStatus(text.text, text.warning);
}

void CMainFrame::stepRecord(bool forward) {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  TailViewState& tail = tailStateOf(active->viewId);
  const NavigationOutcome outcome =
      recordStepOutcome(session->adjacentRecordStart(tail.caret, forward), forward);
  // Without a move the outcome carries the text to show instead, for example when there is no
  // record in that direction.
  if (!outcome.move) {
    setStatus(outcome.status, outcome.warning);
    return;
  }
  if (CTailView* view = activeTailView()) view->moveCaretToOffset(outcome.start);
  status_->updateStatusStrip();
}

// True means the id belongs here, not that something happened: without an active document these
// commands do nothing and still return true.
bool CMainFrame::dispatchNavigationCommand(std::uint16_t id) {
  switch (id) {
    case cmd::kGoToLine:
    case cmd::kGoToTime:
      showGoToDialog(id == cmd::kGoToTime);
      return true;
    case cmd::kPreviousRecord:
    case cmd::kNextRecord:
      stepRecord(id == cmd::kNextRecord);
      return true;
    case cmd::kBuildFullLineIndex:
      if (DocumentSession* session = activeDocument()) {
        // The job is requested first, so that the jobs view has something to show when it is told
        // of the progress.
        session->requestFullIndex();
        jobs_->onIndexJobProgress(*session);
        setStatus(std::u16string(kFullIndexStarted), false);
      }
      return true;
    case cmd::kReadFileTimes:
      if (DocumentSession* session = activeDocument()) {
        session->ensureTimeIndex();
        status_->updateStatusStrip();
        inspector_->refreshActiveViewState();
      }
      return true;
    default:
      return false;
  }
}

}  // namespace qv::app
