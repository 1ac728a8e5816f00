/*
 * Runs the Go To commands of the window against whichever document is active. Commands enter
 * through the handlers registered in the command table and meet in one dispatcher, which first
 * lets tabs of other kinds take them. Lines, offsets and record steps are settled within the call.
 * A time takes longer: goToTime notes the request in pendingGoToTime_ and starts a lookup, and
 * later change reports of the document bring progress, a first position and the final answer. The
 * component reaches tabs, carets and status only through the interfaces passed to it, and looks
 * the tab up again after each wait.
 */
#include "app/gotodialog/GoToComponent.h"
#include "app/framehost/components/FrameServices.h"

#include "app/commands/CommandIds.h"
#include "app/fileopening/IFileOpening.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/commandtable/IOwnTabCommands.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/gotodialog/CGoToDlg.h"
#include "app/gotodialog/IGoToHost.h"
#include "app/jobsview/IJobViews.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "app/views/state/TabView.h"
#include "documents/current/CurrentRecord.h"
#include "documents/goto/GoToTimeTexts.h"
#include "documents/goto/TimeTarget.h"
#include "documents/navigation/RecordNavigation.h"
#include "documents/session/DocumentSession.h"
#include "formats/profile/FormatContext.h"
#include "ipc/message/IpcCommand.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr std::u16string_view kFullIndexStarted =
    u"Building the full line index in the background (see Jobs)...";

// Covers a session whose format is not set as well as one set to text, so the pointer is tested
// before its kind is read.
bool isPlainText(const DocumentSession& session) {
  return !session.format() || session.format()->kind == kFormatText;
}

// The lines of a completely indexed document, counting a last line without a terminator; 0 while the
// index is not complete.
std::uint64_t indexedLineCount(DocumentSession& session) {
  // Reads the state once, so the head and tail checks describe the same moment. A partial count is
  // never handed to the dialog; it gets 0 instead.
  const LineIndexState state = session.lineIndexState();
  if (!state.headComplete || state.tailScannedTo < state.dataEnd) return 0;
  const std::uint64_t end = session.scanner().dataEnd();
  const std::optional<std::uint64_t> endLine = session.lineNumberAt(end);
  // An unknown line number ends here, and so does 0, from which the last line could not subtract 1
  // without wrapping.
  if (!endLine || *endLine == 0) return 0;
  // The end of the data starts line n only when the data ends with a terminator; otherwise that text
  // is line n itself.
  const Result<std::uint64_t> lastStart = session.scanner().lastLineStart();
  if (!lastStart) return 0;
  const Result<LineExtent> last = session.scanner().lineAt(*lastStart);
  // A terminator shows as a gap between contentEnd and nextStart. For a last line with content up
  // to 50 and nextStart 52, an endLine of 8 gives 7 lines; with nextStart 50 it gives 8.
  const bool endsWithBreak = !last || last->nextStart > last->contentEnd;
  return endsWithBreak ? *endLine - 1 : *endLine;
}

}  // namespace

// Stores references and owns none of the objects behind them, so the services, the host and the
// peers must outlive the component.
GoToComponent::GoToComponent(const FrameServices& services, IGoToHost& host, IOwnTabCommands& ownTabs,
                             IFileOpening& lines, IJobViews& jobs, IInspectorRefresh& inspector)
    : host_(host),
      strip_(services.strip),
      ownTabs_(ownTabs),
      lines_(lines),
      jobs_(jobs),
      inspector_(inspector),
      status_(services.status),
      active_(services.activeView) {}

// The handlers capture this, so the component has to stay alive for as long as the table can call
// them.
void GoToComponent::registerCommands(CommandTable& table) {
  // The handlers do nothing without a document, so the keys always reach them; the menus gray the items
  // that need one.
  const auto run = [this](std::uint16_t id) { dispatchNavigationCommand(id); };
  const auto always = [](std::uint16_t) { return true; };
  // Evaluated on each query rather than once at registration, so the menu item follows the active
  // tab.
  const auto withDocument = [this](std::uint16_t) {
    return CommandItemState{active_.activeDocument() != nullptr, false};
  };
  for (const std::uint16_t id :
       {cmd::kGoToLine, cmd::kGoToTime, cmd::kBuildFullLineIndex, cmd::kReadFileTimes})
    table.add(id, run, withDocument, always);
  // An event-log tab steps through its events.
  table.add(
      cmd::kPreviousRecord, cmd::kNextRecord, run,
      [this](std::uint16_t) {
        // Either a document or an event-log tab is enough here, unlike for the commands above,
        // because the dispatcher passes record steps to the event tab first.
        return CommandItemState{active_.activeDocument() != nullptr || ownTabs_.eventTabActive(), false};
      },
      always);
  // The tester works on its own text, so its item state does not look at the active document.
  table.add(
      cmd::kRegexWorkbench, run, [](std::uint16_t) { return CommandItemState{}; }, always);
}

void GoToComponent::subscribe(FrameEvents& events) {
  // Hands over each document's reports; onTimeJobProgress drops those that do not belong to the
  // pending lookup. The flag of the event is not used.
  events.documentChanged.subscribe([this](DocumentSession& session, bool) { onTimeJobProgress(session); });
}

// Fills the dialog's state from the active tab, waits for the user and then acts on the one kind
// of target chosen.
void GoToComponent::showGoToDialog(bool startWithTime) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  // Copied out because the tab behind active, session and tail may be gone when the dialog
  // returns; the code after it relies on the id alone.
  const std::uint32_t viewId = active->viewId;
  const TabView& tail = host_.tailStateOf(viewId);

  GoToDialogState state;
  // The caret's line is filled in only when the lookup succeeds and the number is already known;
  // while the index has not reached it, the field keeps its default.
  if (const Result<CaretPosition> caret = session->caretPosition(tail.caret); caret && caret->lineNumberKnown)
    state.caretLine = caret->lineNumber;
  state.lineCount = indexedLineCount(*session);
  state.caretOffset = tail.caret;
  state.dataSize = session->size();
  // The dialog leans towards offsets when the tab hides its line numbers, since the user then sees
  // no line to refer to.
  state.preferOffset = !tail.showLineNumbers;
  const TimeSpan span = session->timeSpan(false);
  const GoToTimeDescription times = describeGoToTimes(span, isPlainText(*session));
  state.timesAvailable = times.timesAvailable;
  state.timeDescription = times.text;
  std::optional<RecordTime> recordTime;
  if (const std::shared_ptr<const CurrentRecord> record = host_.currentRecord(); record && record->ok)
    recordTime = record->time;
  state.defaultTime = defaultGoToTime(recordTime, span);
  state.startWithTime = startWithTime;

  const std::optional<GoToResult> chosen = runGoToDialog(state, host_.dialogOwner());
  // The dialog may have outlived the tab.
  if (!chosen || host_.findView(viewId) == nullptr) return;
  // The time branch leaves here and finds the active tab anew, so viewId serves only the line and
  // offset targets below.
  if (chosen->timeChosen) return goToTime(chosen->time);
  IpcCommand request;
  if (chosen->isOffset) {
    request.offset = chosen->value;
  } else {
    request.line = chosen->value;
  }
  lines_.goToLine(viewId, request);
  strip_.updateStatusStrip();
}

void GoToComponent::goToTime(const RecordTime& typed) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  const std::optional<TimeTarget> target = makeTimeTarget(typed);
  // Returning before the assignment keeps an earlier lookup waiting if this time cannot be turned
  // into a target.
  if (!target) return;
  // Overwrites the former request: only the latest Go To Time gets its answer shown. It is set
  // before the lookup starts, so a report that comes at once already finds it.
  pendingGoToTime_ = PendingGoToTime{true, session->id(), active->viewId, typed};
  session->timeLookups().requestTimeLookup(*target);
  status_.setStatus(goToTimeStartText(typed), false);
  // Picks up an answer that is ready now, without waiting for the next change report. Called after
  // the start text so that the newer text stays on the strip.
  onTimeJobProgress(*session);
}

void GoToComponent::onTimeJobProgress(DocumentSession& session) {
  // Compares document ids and not the active tab, so the answer is also taken when the user has
  // switched to another tab meanwhile.
  if (!pendingGoToTime_.active || pendingGoToTime_.documentId != session.id()) return;
  const std::optional<GoToTimeAnswer> answer = session.timeLookups().takeTimeAnswer();
  // Moves the caret by offset, but only if the tab is still open and still shows this document;
  // otherwise it quietly does nothing.
  const auto moveTo = [&](std::uint64_t position) {
    const ViewState* view = host_.findView(pendingGoToTime_.viewId);
    if (view == nullptr || view->documentId != session.id()) return;
    IpcCommand request;
    request.offset = position;
    lines_.goToLine(pendingGoToTime_.viewId, request);
    strip_.updateStatusStrip();
  };
  if (!answer) {
    // The first answer lands at once; the answer over the whole file follows and moves on only when
    // it differs.
    if (const std::optional<NearestRecord> first = session.timeLookups().takeFirstTimeAnswer())
      moveTo(first->position);
    const TimeSpan span = session.timeSpan(false);
    // The progress text appears only while the span is being read; in other states the earlier
    // text stays.
    if (span.state == TimeSpanState::reading) status_.setStatus(goToTimeProgressText(span.progress), false);
    return;
  }
  pendingGoToTime_.active = false;
  // If the first answer moved to 5000 and the full one names the same record, sameAsFirst is set
  // and the caret is not moved a second time.
  if (answer->record && !answer->sameAsFirst) moveTo(answer->record->position);
  const StatusText text = goToTimeAnswerText(*answer, isPlainText(session));
  // The answer tells where the caret went; once the user moves on it says nothing any more.
  const ViewState* view = host_.findView(pendingGoToTime_.viewId);
  // The tab is checked before tailStateOf, which makes a state on first use and would do so for a
  // closed tab. The caret is read after moveTo, so the text is tied to the place moved to.
  if (answer->record && view != nullptr && view->documentId == session.id())
    status_.setStatusAtCaret(text.text, text.warning, host_.tailStateOf(pendingGoToTime_.viewId).caret);
  else
    status_.setStatus(text.text, text.warning);
}

// Asks the session for the neighbouring record's start from the caret; recordStepOutcome turns the
// result into either a move or a text for the status.
void GoToComponent::stepRecord(bool forward) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  TabView& tail = host_.tailStateOf(active->viewId);
  const NavigationOutcome outcome =
      recordStepOutcome(session->adjacentRecordStart(tail.caret, forward), forward);
  if (!outcome.move) {
    status_.setStatus(outcome.status, outcome.warning);
    return;
  }
  host_.moveActiveCaretTo(outcome.start);
  strip_.updateStatusStrip();
}

bool GoToComponent::dispatchNavigationCommand(std::uint16_t id) {
  // Metrics and event tabs get the first chance at every id. If one handles Next Record, for
  // instance, the switch below is not reached.
  if (ownTabs_.runInMetricsOrEventTab(id)) return true;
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
      if (DocumentSession* session = active_.activeDocument()) {
        // Requested before the jobs view is told, so the view reports on a job that has been asked
        // for.
        session->requestFullIndex();
        jobs_.onIndexJobProgress(*session);
        status_.setStatus(std::u16string(kFullIndexStarted), false);
      }
      return true;
    case cmd::kReadFileTimes:
      if (DocumentSession* session = active_.activeDocument()) {
        session->timeLookups().ensureTimeIndex();
        strip_.updateStatusStrip();
        inspector_.refreshActiveViewState();
      }
      return true;
    case cmd::kRegexWorkbench:
      showRegexWorkbench();
      return true;
    default:
      return false;
  }
}

void GoToComponent::showRegexWorkbench() {
  // The program's one tester, opened as a search of one line at a time would use the pattern; nothing
  // is given back to a field from here.
  RegexWorkbenchRequest request;
  // Only the target and the replacement are set; the other fields of the request keep their
  // defaults.
  request.target = RegexTestTarget::searchLine;
  request.replacement = u"***";
  runRegexWorkbench(host_.dialogOwner(), request);
}

void GoToComponent::offerPeers(PeerDirectory& peers) {
  // Lets another part of the window start a Go To Time through IRestoredTimes without knowing this
  // class.
  peers.offer<IRestoredTimes>(*this);
}

}  // namespace qv::app
