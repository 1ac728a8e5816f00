/*
 * Shows one text in a QPlainTextEdit and lays token colours and marks over it as extra selections,
 * so the document itself carries no formatting. Text, runs, marks and caret are held as members,
 * and every change of runs or marks rebuilds the whole selection list through applySelections.
 * Mouse and key events either go to Qt or leave through the std::function callbacks, depending on
 * `selectable_` and on which callbacks are set.
 */
#include "app/views/recordpane/RecordTextSurface.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// Every kind other than 0 and 1 gets the default colour.
QColor recordMarkColour(std::uint8_t kind) {
  switch (kind) {
    case 0:
      return QColor(0xAD, 0xD6, 0xFF);
    case 1:
      return QColor(0xFF, 0xE0, 0x80);
    default:
      return QColor(0xB8, 0xE6, 0xB8);  // a marked field is green
  }
}

}  // namespace

// The palette is kept by reference and read at each applySelections, so it must outlive the
// widget.
RecordTextSurface::RecordTextSurface(QWidget* parent, const ViewPalette& palette)
    : QPlainTextEdit(parent), palette_(palette) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const ui::Theme& theme = ui::currentTheme();
  if (theme.monoFont) setFont(*theme.monoFont);
}

void RecordTextSurface::setContent(const std::u16string& text, const std::u16string& placeholder,
                                   std::vector<SurfaceRun> runs, bool selectable) {
  // Setting the text resets Qt's cursor, so an unchanged text is left alone. The length comparison
  // also catches a document that no longer matches `text_`.
  if (text != text_ || toPlainText().size() != static_cast<qsizetype>(text.size())) {
    text_ = text;
    setPlainText(ui::toQString(text_));
  }
  placeholder_ = placeholder;
  setPlaceholderText(ui::toQString(placeholder_));
  runs_ = std::move(runs);
  selectable_ = selectable;
  // These flags replace the ones set by setReadOnly. Without interaction Qt makes no selection of
  // its own, and left clicks go to onClickAt.
  setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                     : Qt::NoTextInteraction);
  // Must follow setPlainText, because the selections hold cursors into the current document. Marks
  // from the last setCaretAndMarks are applied again here until new ones arrive.
  applySelections();
}

// The caret is only stored here; it moves the view when scrollCaretIntoView is called.
void RecordTextSurface::setCaretAndMarks(std::optional<std::uint32_t> caret, std::vector<SurfaceMark> marks) {
  caret_ = caret;
  marks_ = std::move(marks);
  applySelections();
}

void RecordTextSurface::scrollCaretIntoView() {
  if (!caret_) return;
  QTextCursor cursor(document());
  // characterCount() includes the final paragraph separator: a text of 5 characters counts 6, and
  // 5 is the last valid position. Setting this cursor also drops any selection.
  cursor.setPosition(std::min<int>(static_cast<int>(*caret_), document()->characterCount() - 1));
  setTextCursor(cursor);
  ensureCursorVisible();
}

void RecordTextSurface::setWrap(bool wrap) {
  setLineWrapMode(wrap ? WidgetWidth : NoWrap);
}

bool RecordTextSurface::hasSelection() const {
  return textCursor().hasSelection();
}

std::u16string RecordTextSurface::selectedText() const {
  // Paragraph separators of the selection are line feeds of the text.
  return ui::fromQString(textCursor().selectedText().replace(QChar(0x2029), QChar(u'\n')));
}

void RecordTextSurface::selectAllText() {
  selectAll();
}

void RecordTextSurface::applySelections() {
  QList<QTextEdit::ExtraSelection> selections;
  // Ranges are cut to the text: with 10 characters, a mark from 8 to 15 covers 8 to 10 and one
  // starting at 10 is dropped. An empty document has limit 0 and takes none.
  const int limit = document()->characterCount() - 1;
  const auto add = [&](std::uint32_t start, std::uint32_t end, const QTextCharFormat& format) {
    if (static_cast<int>(start) >= limit || end <= start) return;
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document());
    selection.cursor.setPosition(static_cast<int>(start));
    selection.cursor.setPosition(std::min(static_cast<int>(end), limit), QTextCursor::KeepAnchor);
    selection.format = format;
    selections.push_back(selection);
  };
  for (const SurfaceRun& run : runs_) {
    QTextCharFormat format;
    // A style outside the palette leaves the run in the default text colour.
    if (run.style >= 0 && run.style < kViewTokenColors)
      format.setForeground(toQColor(palette_.token(run.style)));
    add(run.start, run.end, format);
  }
  // Marks come after the runs and set only the background, so the token colours stay visible on
  // them.
  for (const SurfaceMark& mark : marks_) {
    QTextCharFormat format;
    format.setBackground(recordMarkColour(mark.kind));
    add(mark.start, mark.end, format);
  }
  setExtraSelections(selections);
}

void RecordTextSurface::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextMenu) return;
  const QPoint local = event->reason() == QContextMenuEvent::Keyboard ? QPoint(8, 8) : event->pos();
  onContextMenu(mapToGlobal(local));
}

void RecordTextSurface::mousePressEvent(QMouseEvent* event) {
  if (selectable_ || event->button() != Qt::LeftButton || !onClickAt) {
    QPlainTextEdit::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // Document positions serve directly as display offsets, the unit in which runs and marks are
  // given.
  const int position = cursorForPosition(event->position().toPoint()).position();
  onClickAt(static_cast<std::uint32_t>(position), event->modifiers().testFlag(Qt::ShiftModifier));
}

// Qt delivers a press before the double click, so onClickAt has normally run already for the same
// spot.
void RecordTextSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (selectable_ || !onDoubleClickAt) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    return;
  }
  onDoubleClickAt(static_cast<std::uint32_t>(cursorForPosition(event->position().toPoint()).position()));
}

void RecordTextSurface::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && onTabOut) {
    onTabOut(event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// Tab goes to the pane's header rather than to the next window.
bool RecordTextSurface::focusNextPrevChild(bool next) {
  // Qt asks this before it delivers Tab as a key press; returning false lets the key reach
  // keyPressEvent, which calls onTabOut.
  return onTabOut ? false : QPlainTextEdit::focusNextPrevChild(next);
}

}  // namespace qv::app
