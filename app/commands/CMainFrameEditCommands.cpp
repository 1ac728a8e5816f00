// The Edit commands of the active tab: copying the selection, a line, the record or a fact of the file
// to the clipboard, and selecting. Text is always read from the document's bytes, never from what the
// view paints, and every copy is size-checked before it is made.

#include <QApplication>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/copy/LineCopyCommands.h"
#include "app/views/copy/NumberedRangeText.h"
#include "app/views/copy/RangeText.h"
#include "core/base/Error.h"
#include "core/text/NumberText.h"
#include "core/text/SizeText.h"
#include "documents/records/LogicalRecordReader.h"
#include "documents/session/DocumentSession.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr CommandId kCmdCopyFilePath = 40030;
constexpr CommandId kCmdCopyFileName = 40310;
constexpr CommandId kCmdCopyRecord = 40341;
constexpr CommandId kCmdExportRecord = 40342;
// Both ends belong to the band, seven ids in all. dispatchEditCommand tests it before its switch,
// so a case label for one of these ids would not be reached.
constexpr CommandBand kLineCopyCommands{40333, 40339};
// A copied range is read with this much room beyond its byte count, so that a decoder's last unit fits.
constexpr std::size_t kCopyReadSlackChars = 16;
// The record at the caret is read at most this far; a longer one is cut.
constexpr std::uint64_t kRecordCopyBudgetBytes = ui::kLargeCopyRefusalBytes;

// Focus usually sits on a child such as an edit field or a list, so an ancestor of the focused
// widget counts as well. With no focused widget in the application the answer is false.
bool widgetHoldsFocus(const QWidget* widget) {
  const QWidget* focused = QApplication::focusWidget();
  return widget != nullptr && focused != nullptr && (focused == widget || widget->isAncestorOf(focused));
}

// The whole logical record at the caret; when there is none, the status says why and nothing is returned.
std::optional<ByteSpan> recordAtCaret(CMainFrame& frame, DocumentSession& session,
                                      std::vector<std::uint8_t>& scratch, std::uint64_t caret) {
  // The format is dereferenced for the read below, so a session without one has to leave first.
  if (!session.format()) return std::nullopt;
  LogicalRecord record;
  const Status read =
      readLogicalRecord(session.scanner(), *session.format(), scratch, caret, kRecordCopyBudgetBytes, record);
  if (!read) {
    frame.setStatus(u"Cannot find the record: " + errorText(read.error()), true);
    return std::nullopt;
  }
  // An empty span would be dropped silently by copySelectedText, so it is reported here, where the
  // reason is still known.
  if (record.start >= record.end) {
    frame.setStatus(u"The record is empty.");
    return std::nullopt;
  }
  return ByteSpan{record.start, record.end};
}

}  // namespace

// Gives the tool panel the first chance at Copy and Select All, but only while its current view
// holds the focus. False means that the panel did not take the command, and dispatchEditCommand
// then applies it to the active file view.
bool CMainFrame::copyOrSelectAllInPanel(bool selectAll) {
  if (bottomPanel_->toolPanel() == nullptr) return false;
  IToolView* view = bottomPanel_->toolPanel()->currentView();
  if (view == nullptr || !widgetHoldsFocus(view->window())) return false;
  return selectAll ? view->selectAll() : view->copy();
}

// The common end of the selection, line and record copies. It asks about the size first, reads the
// bytes only after a yes, and puts text on the clipboard only when the whole read succeeded. Empty
// or reversed ranges return without a status, which also keeps the subtraction below from wrapping
// around.
void CMainFrame::copySelectedText(const CopyRequest& request) {
  DocumentSession* session = activeDocument();
  if (session == nullptr || request.start >= request.end) return;
  const std::uint64_t bytes = request.end - request.start;
  // This comes before any reading, so a refused copy costs no memory for the text.
  const ui::LargeCopyAnswer answer = ui::confirmLargeCopy(bytes, request.description, true);
  if (answer == ui::LargeCopyAnswer::exportInstead) {
    // "the selection" becomes the part "Selection (20 MB)", proposed in the export dialog.
    std::u16string label = request.description;
    // Drops the four characters of the article, then raises a first letter from a to z by
    // subtracting 32: "the record" becomes "Record". Other first characters stay as they are.
    if (label.starts_with(u"the ")) label.erase(0, 4);
    if (!label.empty() && label[0] >= u'a' && label[0] <= u'z')
      label[0] = static_cast<char16_t>(label[0] - 32);
    const DocumentExportPart part{label + u" (" + formatByteSize(bytes) + u")", request.start, request.end,
                                  false};
    showExport(0, &part);
    return;
  }
  // Whatever answer is left besides copy ends the command with the clipboard untouched.
  if (answer != ui::LargeCopyAnswer::copy) return;
  ByteSpan range{request.start, request.end};
  // The numbered form starts counting at the line that holds request.start. The plain form gets a
  // limit a little above the byte count: a range of 100 bytes is read with a limit of 116.
  Result<std::u16string> text =
      request.withLineNumbers
          ? numberedRangeText(session->scanner(), range, session->lineNumberAt(request.start))
          : rangeText(session->scanner(), range, bytes + kCopyReadSlackChars, false, false, false);
  if (!text) {
    setStatus(u"Copy failed: " + errorText(text.error()), true);
    return;
  }
  ui::copyTextToClipboard(*text, request.description, true, true);
}

void CMainFrame::copyViewSelection(bool withLineNumbers) {
  const ViewState* active = activeView();
  if (active == nullptr || activeDocument() == nullptr) return;
  const TailViewState& tail = tailStateOf(active->viewId);
  // The caret may lie on either side of the anchor, depending on the direction of the selection.
  // Anchor 200 and caret 50 give the range 50 to 200; when both are equal the range is empty and
  // copySelectedText does nothing.
  const auto [low, high] = std::minmax(tail.caret, tail.anchor);
  copySelectedText({low, high, withLineNumbers, u"the selection"});
}

// For a file opened from an archive this copies the path of the entry, not that of the session. A
// member with an empty entry falls back to the session's path.
void CMainFrame::copySourcePath() {
  const DocumentSession* session = activeDocument();
  if (session == nullptr) return;
  const auto& member = session->options().archiveMember;
  if (member && !member->entry.empty()) {
    ui::copyTextToClipboard(member->entry, u"the entry's path", true, false);
  } else {
    ui::copyTextToClipboard(session->path(), u"the path", true, false);
  }
}

// copyLinePart works out what the command means and may move the caret and anchor in the tab's own
// state. The result then says which of three independent steps follow: a status, a copy, a new
// selection.
void CMainFrame::runLineCommand(std::uint16_t id) {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  TailViewState& tail = tailStateOf(active->viewId);
  const Result<LineCommandResult> result = copyLinePart(id, session->scanner(), tail);
  if (!result) {
    setStatus(u"Cannot read the line: " + errorText(result.error()), true);
    return;
  }
  // The status goes first, so that an error from the copy below replaces it and is not hidden by
  // it.
  if (!result->status.empty()) setStatus(result->status, result->statusIsError);
  if (result->copy)
    copySelectedText({result->copy->start, result->copy->end, result->withLineNumbers, result->description});
  // Hands the view the anchor and caret as they stand after copyLinePart, which is why tail is
  // held by reference.
  if (result->selectionChanged) bottomPanel_->selectInActiveView(tail.anchor, tail.caret);
}

void CMainFrame::copyCurrentRecord() {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  // When there is no record, recordAtCaret has dealt with the status already, so nothing more is
  // said here.
  if (const std::optional<ByteSpan> record =
          recordAtCaret(*this, *session, recordScratch_, tailStateOf(active->viewId).caret))
    copySelectedText({record->start, record->end, false, u"the record"});
}

// The result tells whether the id belongs to this group, not whether anything was copied. Known
// ids return true even with no file open; only an unknown id returns false, so that the caller can
// try elsewhere.
bool CMainFrame::dispatchEditCommand(std::uint16_t id) {
  if (kLineCopyCommands.contains(id)) {
    runLineCommand(id);
    return true;
  }
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  switch (id) {
    case cmd::kCopy:
    case cmd::kCopyWithLineNumbers: {
      // Only plain Copy tries the panel. Copy with line numbers goes straight to the file view.
      if (id == cmd::kCopy && copyOrSelectAllInPanel(false)) return true;
      copyViewSelection(id == cmd::kCopyWithLineNumbers);
      return true;
    }
    case cmd::kSelectAll:
      if (copyOrSelectAllInPanel(true)) return true;
      // The selection starts at dataStart, not at 0, so anything the scanner places before the
      // data stays out of it.
      if (session != nullptr)
        bottomPanel_->selectInActiveView(session->scanner().dataStart(), session->size());
      return true;
    case kCmdCopyFilePath:
      copySourcePath();
      return true;
    case kCmdCopyFileName:
      if (session != nullptr) ui::copyTextToClipboard(session->fileName(), u"the file name", true, false);
      return true;
    case cmd::kCopyLineNumber: {
      if (active == nullptr || session == nullptr) return true;
      const Result<CaretPosition> caret = session->caretPosition(tailStateOf(active->viewId).caret);
      // A failed lookup or a line number not yet known leaves the clipboard as it was.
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
        appendDecimal(text, tailStateOf(active->viewId).caret);
        ui::copyTextToClipboard(text, u"the offset", true, false);
      }
      return true;
    case kCmdCopyRecord:
    case kCmdExportRecord:
      if (id == kCmdCopyRecord) {
        copyCurrentRecord();
      } else if (active != nullptr && session != nullptr &&
                 recordAtCaret(*this, *session, recordScratch_, tailStateOf(active->viewId).caret)) {
        // The span found by recordAtCaret serves only as a test here: without a record the dialog
        // does not open.
        showExport(2);  // the dialog proposes the record at the caret
      }
      return true;
    case cmd::kCopyVisibleLines:
      copyVisible();
      return true;
    case cmd::kExport:
      showExport(0);
      return true;
    default:
      return false;
  }
}

}  // namespace qv::app
