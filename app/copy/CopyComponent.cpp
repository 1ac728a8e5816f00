/*
 * Runs the edit commands on whatever the user is working in. A command id enters through
 * dispatchEditCommand, which tries the tabs that have their own commands, then the line copy
 * family, then for Copy and Select All the focused tool view, and last the active log view.
 * Selections, lines and records all end in copySelectedText, which asks about the size before it
 * reads any text and may hand the range to the export instead. Short facts such as a path or an
 * offset go straight to the clipboard. The export is reached through peers_, so takePeers has to
 * run before a command can open it.
 */
#include "app/copy/CopyComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <QApplication>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/copy/ICopyHost.h"
#include "app/docexport/IDocumentExports.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/commandtable/IOwnTabCommands.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/tableexport/ExportService.h"
#include "app/views/copy/LineCopyCommands.h"
#include "app/views/copy/NumberedRangeText.h"
#include "app/views/copy/RangeText.h"
#include "app/views/logview/CTailView.h"
#include "app/views/state/TabView.h"
#include "core/base/Error.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "documents/records/LogicalRecordReader.h"
#include "documents/session/DocumentSession.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// dispatchEditCommand sends every id of this band to runLineCommand before its switch, so a case
// added there for such an id would never be reached.
constexpr CommandBand kLineCopyCommands{cmd::kCopyCurrentLine, cmd::kExpandSelectionToFullLines};
// A copied range is read with this much room beyond its byte count, so that a decoder's last unit fits.
constexpr std::size_t kCopyReadSlackChars = 16;
// The record at the caret is read at most this far; a longer one is cut.
constexpr std::uint64_t kRecordCopyBudgetBytes = ui::kLargeCopyRefusalBytes;

// Focus in a child counts too, as a tool view's window usually holds the list or edit field that
// has the keyboard.
bool widgetHoldsFocus(const QWidget* widget) {
  const QWidget* focused = QApplication::focusWidget();
  return widget != nullptr && focused != nullptr && (focused == widget || widget->isAncestorOf(focused));
}

// The whole logical record at the caret; when there is none, the status says why and nothing is returned.
std::optional<ByteSpan> recordAtCaret(IStatusSink& status, DocumentSession& session,
                                      std::vector<std::uint8_t>& scratch, std::uint64_t caret) {
  // A document without a record format ends here with no message; the two returns below set one.
  if (!session.format()) return std::nullopt;
  LogicalRecord record;
  const Status read =
      readLogicalRecord(session.scanner(), *session.format(), scratch, caret, kRecordCopyBudgetBytes, record);
  if (!read) {
    status.setStatus(u"Cannot find the record: " + errorText(read.error()), true);
    return std::nullopt;
  }
  // An empty range would be dropped silently by copySelectedText, so it is told here, as a plain
  // message and not as an error.
  if (record.start >= record.end) {
    status.setStatus(u"The record is empty.", false);
    return std::nullopt;
  }
  return ByteSpan{record.start, record.end};
}

}  // namespace

// Only references are kept, so the host, the tabs, the tool views and both services must outlive
// the component.
CopyComponent::CopyComponent(const FrameServices& services, ICopyHost& host, IOwnTabCommands& ownTabs,
                             IToolViews& toolViews)
    : host_(host),
      toolViews_(toolViews),
      ownTabs_(ownTabs),
      status_(services.status),
      active_(services.activeView) {}

void CopyComponent::registerCommands(CommandTable& table) {
  // The handlers do nothing where there is nothing to copy, so the keys always reach them; the menus gray
  // the items that need a document or a selection.
  const auto run = [this](std::uint16_t id) { dispatchEditCommand(id); };
  const auto always = [](std::uint16_t) { return true; };
  // Decides only how the menu item looks. A grayed item's key still reaches dispatchEditCommand,
  // which must therefore check the view and the document again.
  const auto state = [this](std::uint16_t id) {
    const bool document = active_.activeDocument() != nullptr;
    switch (id) {
      case cmd::kCopy:
        // The event tab enables Copy without a selection in a log view, because
        // runInMetricsOrEventTab gets the command first.
        return CommandItemState{activeHasSelection() || ownTabs_.eventTabActive(), false};
      case cmd::kSelectAll:
        return CommandItemState{document || ownTabs_.eventTabActive(), false};
      case cmd::kCopyWithLineNumbers:
      case cmd::kCopyFullSelectedLines:
      case cmd::kCopyFullSelectedLinesNumbered:
      case cmd::kExpandSelectionToFullLines:
        return CommandItemState{activeHasSelection(), false};
      case cmd::kCopyLineNumber:
      case cmd::kCopyByteOffset:
        return CommandItemState{};
      default:
        return CommandItemState{document, false};
    }
  };
  // The two-id form registers a range, so these lines depend on the numeric order of the command
  // ids. An id moved out of its range loses its handler.
  table.add(cmd::kCopy, cmd::kCopyWithLineNumbers, run, state, always);
  table.add(cmd::kCopyVisibleLines, cmd::kSelectAll, run, state, always);
  table.add(cmd::kCopyFilePath, run, state, always);
  table.add(cmd::kCopyFileName, run, state, always);
  table.add(cmd::kCopyLineNumber, cmd::kCopyByteOffset, run, state, always);
  table.add(kLineCopyCommands.first, kLineCopyCommands.last, run, state, always);
  table.add(cmd::kCopyRecord, cmd::kExportRecord, run, state, always);
}

// Asks for the tail state with knownTailState, because tailStateOf would create one just to draw a
// menu. A tab without one is judged by the caret and anchor of its ViewState.
bool CopyComponent::activeHasSelection() const {
  const ViewState* view = active_.activeView();
  if (view == nullptr || active_.activeDocument() == nullptr) return false;
  const TabView* tail = host_.knownTailState(view->viewId);
  return tail != nullptr ? tail->caret != tail->anchor : view->caret != view->anchor;
}

bool CopyComponent::copyOrSelectAllInPanel(bool selectAll) {
  const CToolPanel* panel = toolViews_.toolPanel();
  IToolView* view = panel != nullptr ? panel->currentView() : nullptr;
  // Without the focus test, Copy pressed in the log view would copy from whatever tool view the
  // panel happens to show.
  if (view == nullptr || !widgetHoldsFocus(view->window())) return false;
  return selectAll ? view->selectAll() : view->copy();
}

void CopyComponent::copySelectedText(const CopyRequest& request) {
  DocumentSession* session = active_.activeDocument();
  // Also drops a reversed range, whose unsigned difference below would wrap to a huge byte count.
  if (session == nullptr || request.start >= request.end) return;
  const std::uint64_t bytes = request.end - request.start;
  // The guard weighs the text as the clipboard holds it, in UTF-16: a byte of an 8-bit or UTF-8 file
  // is up to two bytes there, two bytes of a UTF-16 file are two.
  const std::uint64_t textBytes = session->scanner().unitSize() == 1 ? bytes * 2 : bytes;
  // Asked before the text is read, so a refused copy costs no reading. For a 20 MB UTF-8 selection
  // the guard is given 40 MB.
  const ui::LargeCopyAnswer answer = ui::confirmLargeCopy(textBytes, request.description, true);
  if (answer == ui::LargeCopyAnswer::exportInstead) {
    // "the selection" becomes the part "Selection (20 MB)", proposed in the export dialog.
    std::u16string label = request.description;
    if (label.starts_with(u"the ")) label.erase(0, 4);
    // Only ASCII a to z is raised, where the capital lies 32 below: 's' (115) becomes 'S' (83).
    // The size in the label is the range's bytes in the file, not the doubled weight the guard
    // saw.
    if (!label.empty() && label[0] >= u'a' && label[0] <= u'z')
      label[0] = static_cast<char16_t>(label[0] - 32);
    const DocumentExportPart part{label + u" (" + formatByteSize(bytes) + u")", request.start, request.end,
                                  false};
    // The part is a local passed by address, so it is valid only until this function returns.
    peers_->exports.showExport(0, &part);
    return;
  }
  if (answer != ui::LargeCopyAnswer::copy) return;
  ByteSpan range{request.start, request.end};
  // The numbered text needs the line number at the range's start to count from; the plain text is
  // instead given a limit, the byte count plus the slack.
  Result<std::u16string> text =
      request.withLineNumbers
          ? numberedRangeText(session->scanner(), range, session->lineNumberAt(request.start))
          : rangeText(session->scanner(), range, bytes + kCopyReadSlackChars, false, false, false);
  if (!text) {
    status_.setStatus(u"Copy failed: " + errorText(text.error()), true);
    return;
  }
  ui::copyTextToClipboard(*text, request.description, true, true);
}

void CopyComponent::copyViewSelection(bool withLineNumbers) {
  const ViewState* active = active_.activeView();
  if (active == nullptr || active_.activeDocument() == nullptr) return;
  const TabView& tail = host_.tailStateOf(active->viewId);
  // The caret lies before the anchor when the user selected backwards: anchor 500 and caret 200
  // give the range 200 to 500. With both equal the range is empty and copySelectedText does
  // nothing.
  const auto [low, high] = std::minmax(tail.caret, tail.anchor);
  copySelectedText({low, high, withLineNumbers, u"the selection"});
}

void CopyComponent::copySourcePath() {
  const DocumentSession* session = active_.activeDocument();
  if (session == nullptr) return;
  const auto& member = session->options().archiveMember;
  // An archive member with an empty entry name falls through to the session's own path.
  if (member && !member->entry.empty()) {
    ui::copyTextToClipboard(member->entry, u"the entry's path", true, false);
  } else {
    ui::copyTextToClipboard(session->path(), u"the path", true, false);
  }
}

void CopyComponent::runLineCommand(std::uint16_t id) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  TabView& tail = host_.tailStateOf(active->viewId);
  // copyLinePart only reports what to do. The message, the copy and the new selection are
  // independent parts of its result, so one command may cause several of them.
  const Result<LineCommandResult> result = copyLinePart(id, session->scanner(), tail);
  if (!result) {
    status_.setStatus(u"Cannot read the line: " + errorText(result.error()), true);
    return;
  }
  if (!result->status.empty()) status_.setStatus(result->status, result->statusIsError);
  if (result->copy)
    copySelectedText({result->copy->start, result->copy->end, result->withLineNumbers, result->description});
  // Anchor and caret are read after copyLinePart, which gets the tail state as a mutable
  // reference, and are passed in that order, not sorted.
  if (result->selectionChanged) toolViews_.goToRange(tail.anchor, tail.caret);
}

// The record passes through the same size check as a selection. recordScratch_ is a member, so its
// buffer can be reused from one record to the next.
void CopyComponent::copyCurrentRecord() {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  if (const std::optional<ByteSpan> record =
          recordAtCaret(status_, *session, recordScratch_, host_.tailStateOf(active->viewId).caret))
    copySelectedText({record->start, record->end, false, u"the record"});
}

// True means the id belongs here, not that something was copied: with no document most commands do
// nothing and still return true.
bool CopyComponent::dispatchEditCommand(std::uint16_t id) {
  // Comes first because these tabs carry out shared ids such as Copy in their own way; the code
  // below works on the active log view.
  if (ownTabs_.runInMetricsOrEventTab(id)) return true;
  if (kLineCopyCommands.contains(id)) {
    runLineCommand(id);
    return true;
  }
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  switch (id) {
    case cmd::kCopy:
    case cmd::kCopyWithLineNumbers: {
      // Only plain Copy is offered to the tool view. Copy with line numbers goes to the log view
      // even while a tool view has the focus.
      if (id == cmd::kCopy && copyOrSelectAllInPanel(false)) return true;
      copyViewSelection(id == cmd::kCopyWithLineNumbers);
      return true;
    }
    case cmd::kSelectAll:
      if (copyOrSelectAllInPanel(true)) return true;
      selectAllInDocument();
      return true;
    case cmd::kCopyFilePath:
      copySourcePath();
      return true;
    case cmd::kCopyFileName:
      if (session != nullptr) ui::copyTextToClipboard(session->fileName(), u"the file name", true, false);
      return true;
    case cmd::kCopyLineNumber: {
      if (active == nullptr || session == nullptr) return true;
      const Result<CaretPosition> caret = session->caretPosition(host_.tailStateOf(active->viewId).caret);
      // A line number that is not known yet is not copied at all, and the clipboard keeps what it
      // had.
      if (caret && caret->lineNumberKnown) {
        std::u16string text;
        appendDecimal(text, caret->lineNumber);
        ui::copyTextToClipboard(text, u"the line number", true, false);
      }
      return true;
    }
    case cmd::kCopyByteOffset:
      if (active != nullptr && session != nullptr) {
        std::u16string text;
        appendDecimal(text, host_.tailStateOf(active->viewId).caret);
        ui::copyTextToClipboard(text, u"the offset", true, false);
      }
      return true;
    case cmd::kCopyRecord:
    case cmd::kExportRecord:
      // Export Record looks the record up only as a condition and drops the range: with no record
      // at the caret, no dialog opens.
      if (id == cmd::kCopyRecord) {
        copyCurrentRecord();
      } else if (active != nullptr && session != nullptr &&
                 recordAtCaret(status_, *session, recordScratch_, host_.tailStateOf(active->viewId).caret)) {
        peers_->exports.showExport(2, nullptr);  // the dialog proposes the record at the caret
      }
      return true;
    case cmd::kCopyVisibleLines:
      copyVisible();
      return true;
    default:
      return false;
  }
}

void CopyComponent::copyVisible() {
  const ViewState* active = active_.activeView();
  if (active == nullptr || active_.activeDocument() == nullptr) return;
  // A document can be active with no tail view showing its tab; then there are no visible lines to
  // take.
  CTailView* view = host_.findTailViewOf(active->viewId);
  if (view == nullptr) return;
  ui::copyTextToClipboard(view->visibleLinesText(), u"the visible lines", true, false);
}

// The selection begins at the scanner's dataStart and not at 0, so any bytes before the data stay
// out of it and out of a later copy.
void CopyComponent::selectAllInDocument() {
  if (DocumentSession* session = active_.activeDocument())
    toolViews_.goToRange(session->scanner().dataStart(), session->size());
}

// Large copies and Export Record use peers_ without testing it, so they may run only between this
// call and releasePeers.
void CopyComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.exports = peers.take<IDocumentExports>()});
}

// All three interfaces are this one object, so whoever takes them must let go before it is
// destroyed.
void CopyComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IPanelCopy>(*this);
  peers.offer<IResultCopies>(*this);
  peers.offer<IViewerCopy>(*this);
}

}  // namespace qv::app
