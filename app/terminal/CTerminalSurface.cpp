/*
 * Shows one terminal entry at a time and turns keys, pasted text, wheel turns and mouse drags into
 * program input, scrolling or selection. showTerminal() sets the entry that the other methods work
 * on; they have to cope with no entry and with an entry that has no session. Scroll offset and
 * selection live in the entry, and the offset counts lines up from the bottom, with 0 following
 * the output. Typed and pasted bytes go through sendInput(), scrolling ends in setScrollOffset(),
 * and size changes reach the session through fitSession(). paintEvent() captures a fresh frame
 * from the session each time.
 */
#include "app/terminal/CTerminalSurface.h"

#include "app/terminal/CTerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/views/render/RenderContext.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "terminal/input/TerminalInput.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/clipboard/ClipboardRead.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

constexpr int kNoticeMargin = 8;
constexpr std::size_t kMaxPasteChars = 32768;
constexpr int kPasteButton = 1001;

// Goes through UTF-8, so characters above U+FFFF come out as surrogate pairs.
std::u16string utf32ToUtf16(const std::u32string& text) {
  std::string utf8;
  for (char32_t c : text) appendCodePointUtf8(utf8, c);
  return utf8ToUtf16(utf8);
}

// The three modifiers must match exactly: Ctrl+Shift+Alt with the key is no match. Other flags,
// such as the keypad's, are ignored.
bool isCtrlShift(const QKeyEvent& event, int key) {
  const auto mods = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  return mods == (Qt::ControlModifier | Qt::ShiftModifier) && event.key() == key;
}

std::optional<TerminalKey> terminalKeyOf(int key) {
  switch (key) {
    case Qt::Key_Up:
      return TerminalKey::Up;
    case Qt::Key_Down:
      return TerminalKey::Down;
    case Qt::Key_Right:
      return TerminalKey::Right;
    case Qt::Key_Left:
      return TerminalKey::Left;
    case Qt::Key_Home:
      return TerminalKey::Home;
    case Qt::Key_End:
      return TerminalKey::End;
    case Qt::Key_Insert:
      return TerminalKey::Insert;
    case Qt::Key_Delete:
      return TerminalKey::Delete;
    case Qt::Key_PageUp:
      return TerminalKey::PageUp;
    case Qt::Key_PageDown:
      return TerminalKey::PageDown;
    case Qt::Key_Backspace:
      return TerminalKey::Backspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. It maps to Tab here, and sendSpecialKey() puts the Shift
    // back.
    case Qt::Key_Backtab:
      return TerminalKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TerminalKey::Enter;
    case Qt::Key_Escape:
      return TerminalKey::Escape;
    default:
      if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // Relies on F1 to F12 being consecutive in TerminalKey as they are in Qt: F5 is F1 + 4.
        return static_cast<TerminalKey>(static_cast<int>(TerminalKey::F1) + (key - Qt::Key_F1));
      }
      return std::nullopt;
  }
}

}  // namespace

CTerminalSurface::CTerminalSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("terminalSurface"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Qt no longer clears the background with this attribute, so paintEvent() has to cover the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::IBeamCursor);
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const QFontMetrics fm(font);
  // A stand-by font until applyViewFonts() finds a context. Width and height are kept at 1 or more
  // here and there, because fittedSize() and positionAt() divide by them.
  renderer_.setFont(font, TerminalCellMetrics{std::max(1, fm.horizontalAdvance(QLatin1Char('M'))),
                                              std::max(1, fm.height()), fm.ascent()});
  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  scrollBar_->setRange(0, 0);
  // Each start() begins the 40 ms again, so a burst of size changes leads to one fitSession()
  // after the last of them.
  fitTimer_.setSingleShot(true);
  fitTimer_.setInterval(40);
  connect(&fitTimer_, &QTimer::timeout, this, [this] { fitSession(); });
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    // The bar counts from the oldest line and the offset from the bottom: with a maximum of 500, a
    // value of 480 is an offset of 20.
    if (entry_ != nullptr) setScrollOffset(scrollBar_->maximum() - value);
  });
}

// False for a session that failed or exited as well as for none. Such a session takes no input,
// but its text can still be scrolled, selected and copied.
bool CTerminalSurface::isRunning() const {
  return entry_ != nullptr && entry_->session && entry_->session->state() == TerminalSession::State::running;
}

CTerminalSurface::GridSize CTerminalSurface::fittedSize() const {
  // The scroll bar is a child inside the client area, so its width is not the grid's.
  const int textWidth = width() - scrollBar_->sizeHint().width() - 2 * TerminalRenderer::kInset;
  const int textHeight = height() - 2 * TerminalRenderer::kInset;
  // Whole cells only: 645 pixels of text width with 8 pixel cells give 80 columns. Clamping at 0
  // first keeps a widget smaller than its insets from giving negative counts.
  return GridSize{std::max(0, textWidth) / renderer_.metrics().width,
                  std::max(0, textHeight) / renderer_.metrics().height};
}

// Falls back to a default GridSize below the minimum, where fitSession() would leave the session's
// size alone.
CTerminalSurface::GridSize CTerminalSurface::terminalSize() const {
  const GridSize fitted = fittedSize();
  if (fitted.columns < kMinColumns || fitted.rows < kMinRows) return GridSize{};
  return fitted;
}

void CTerminalSurface::applyViewFonts() {
  const RenderContext* context = viewFonts ? viewFonts() : nullptr;
  // This runs at every paint, so the generation check keeps the font from being set again, and the
  // fit timer from being restarted, while the style is unchanged.
  if (context == nullptr || context->styleGeneration == fontGeneration_) return;
  fontGeneration_ = context->styleGeneration;
  const ViewMetrics& m = context->metrics;
  renderer_.setFont(context->textFormat.font,
                    TerminalCellMetrics{std::max(1, static_cast<int>(std::lround(m.charWidth))),
                                        std::max(1, static_cast<int>(std::lround(m.lineHeight))),
                                        static_cast<int>(std::lround(m.baseline))});
  // The cells changed size, so the shell gets the new count of columns and rows.
  fitTimer_.start();
}

void CTerminalSurface::showTerminal(TerminalEntry* entry) {
  if (entry != nullptr) applyViewFonts();
  // The outgoing entry is written to here, so it must still be alive when another one, or null,
  // takes its place. Its selection is dropped but its scroll offset stays, so the view returns to
  // the same place later.
  if (entry != entry_ && entry_ != nullptr) entry_->selection = {};
  entry_ = entry;
  fitSession();
  updateScrollBar();
  update();
}

void CTerminalSurface::setNotice(const std::u16string& text, bool error) {
  notice_ = text;
  noticeIsError_ = error;
  // With a session on show, paintEvent() derives the notice from the session's state instead, so a
  // new text here needs no repaint.
  if (entry_ == nullptr || !entry_->session) update();
}

void CTerminalSurface::fitSession() {
  if (entry_ == nullptr || !entry_->session) return;
  // A panel squeezed to a sliver keeps the shell's grid rather than folding its lines into a few columns.
  const GridSize fitted = fittedSize();
  if (fitted.columns < kMinColumns || fitted.rows < kMinRows) return;
  // Skips the resize when the grid already matches, as this is also called whenever a terminal is
  // shown.
  if (entry_->session->hasSize(fitted.columns, fitted.rows)) return;
  entry_->session->resize(fitted.columns, fitted.rows);
  updateScrollBar();
  update();
}

void CTerminalSurface::followOutput() {
  if (entry_ == nullptr || !entry_->session) return;
  const auto counts = entry_->session->lineCounts();
  // A view scrolled back stays on the same text while new lines arrive below it.
  if (entry_->scrollOffset > 0) {
    // With an offset of 20 and a seen count of 100, a new count of 103 makes the offset 23, so the
    // same lines stay in view. The next line caps it at the lines that exist.
    entry_->scrollOffset += static_cast<std::int64_t>(counts.linesScrolledOff) - entry_->seenScrolledOff;
    entry_->scrollOffset = std::min(entry_->scrollOffset, counts.lines);
  }
  // Updated at offset 0 too. Otherwise the first output after scrolling back would add every line
  // that had scrolled off in the meantime.
  entry_->seenScrolledOff = static_cast<std::int64_t>(counts.linesScrolledOff);
  updateScrollBar();
  if (active_ || isVisible()) update();
}

void CTerminalSurface::updateScrollBar() {
  const auto range =
      entry_ != nullptr && entry_->session ? entry_->session->scrollRange() : TerminalSession::ScrollRange{};
  // QScrollBar works in int, so the 64-bit line count is capped before the cast.
  const int lines = static_cast<int>(std::min<std::int64_t>(range.lines, 1 << 30));
  // Without the blocker, setRange() and setValue() would emit valueChanged, whose handler calls
  // setScrollOffset() and so comes back here.
  const QSignalBlocker block(scrollBar_);
  scrollBar_->setRange(0, lines);
  scrollBar_->setPageStep(std::max(1, range.rows));
  // The reverse of the constructor's conversion: 500 lines with an offset of 20 put the bar at
  // 480, and offset 0 puts it at its end.
  scrollBar_->setValue(lines -
                       static_cast<int>(std::min<std::int64_t>(entry_ ? entry_->scrollOffset : 0, lines)));
  // Greyed rather than hidden, so the grid keeps its width when the first lines scroll off.
  scrollBar_->setEnabled(lines > 0);
}

// Any offset may be passed, as it is clamped to between 0 and the lines available. The seen count
// is taken at the same moment, so followOutput() adds only what scrolls off afterwards.
void CTerminalSurface::setScrollOffset(std::int64_t offset) {
  if (entry_ == nullptr || !entry_->session) return;
  const auto counts = entry_->session->lineCounts();
  entry_->scrollOffset = std::clamp<std::int64_t>(offset, 0, counts.lines);
  entry_->seenScrolledOff = static_cast<std::int64_t>(counts.linesScrolledOff);
  updateScrollBar();
  update();
}

// Positive counts move towards older text, negative ones towards the bottom.
void CTerminalSurface::scrollBy(std::int64_t lines) {
  if (entry_ == nullptr || !entry_->session || lines == 0) return;
  setScrollOffset(entry_->scrollOffset + lines);
}

void CTerminalSurface::scrollToBottom() {
  if (entry_ != nullptr && entry_->scrollOffset != 0) setScrollOffset(0);
}

// A line already in view causes a repaint but no scrolling, so stepping through nearby lines does
// not make the text jump.
void CTerminalSurface::scrollIntoView(std::int64_t line) {
  if (entry_ == nullptr || !entry_->session) return;
  const TerminalSession::Viewport view = entry_->session->viewport(entry_->scrollOffset);
  if (line >= view.firstVisibleLine && line < view.firstVisibleLine + view.rows) {
    update();
    return;
  }
  setScrollOffset(static_cast<std::int64_t>(view.linesScrolledOff) + view.rows / 2 - line);
}

void CTerminalSurface::clearSelection() {
  if (entry_ == nullptr) return;
  entry_->selection = {};
  update();
}

void CTerminalSurface::clearScrollback() {
  if (entry_ == nullptr || !entry_->session) return;
  entry_->session->changeScreen([](TerminalScreen& screen) { screen.clearScrollback(); });
  // A selection may have covered the lines that went.
  entry_->selection = {};
  setScrollOffset(0);
}

// Does nothing unless the session runs, so callers may pass bytes without checking the state
// again. Empty input leaves scroll position and selection alone.
void CTerminalSurface::sendInput(const std::string& bytes) {
  if (!isRunning() || bytes.empty()) return;
  // What is typed returns the view to the bottom and ends the selection, as the program's answer will
  // change the screen under it.
  if (entry_->scrollOffset != 0) scrollToBottom();
  // The second test also catches a selection that has two different ends without being marked
  // active.
  if (entry_->selection.active || entry_->selection.anchor != entry_->selection.end) {
    entry_->selection = {};
    update();
  }
  // write() answering false means the bytes are lost: nothing here keeps them for another try.
  if (!entry_->session->write(bytes) && onStatus) {
    onStatus(u"Terminal input was dropped: the program is not reading its input.", true);
  }
}

void CTerminalSurface::copySelection() {
  if (entry_ == nullptr || !entry_->session || !entry_->selection.active) return;
  const std::u16string text = utf32ToUtf16(entry_->session->selectionText(entry_->selection));
  if (!text.empty()) ui::copyTextToClipboard(text, u"from the terminal", false, false);
}

// Refuses in order: no running program, a clipboard that cannot be read, a text over the limit, an
// empty text, and a question answered with anything but Paste. A text that is too long is dropped
// whole rather than cut, since part of a command could do something else.
void CTerminalSurface::paste() {
  if (!isRunning()) return;
  const Result<ClipboardText> read = readClipboardText(kMaxPasteChars);
  if (!read) {
    if (onStatus) onStatus(u"Could not paste - the clipboard is in use by another program.", true);
    return;
  }
  if (read->tooLong) {
    if (onStatus)
      onStatus(format(u"The clipboard text is too long to paste into the terminal (more than {} characters).",
                      formatThousands(kMaxPasteChars)),
               true);
    return;
  }
  const std::u16string& text = read->text;
  if (text.empty()) return;
  const bool bracketed = entry_->session->inputModes().bracketedPaste;
  // Without bracketed paste every line break runs what precedes it: the user agrees to that first.
  if (const std::size_t breaks = countLineBreaks(text); breaks > 0 && !bracketed) {
    ui::MessageDlgOptions question;
    question.icon = 2;
    // Two line breaks are announced as 3 lines.
    question.heading = format(u"Paste {} lines into the terminal?", breaks + 1);
    question.text =
        u"The text contains line breaks. The program does not use bracketed paste, so each line break runs "
        u"the text before it as a command.";
    question.buttons = {{kPasteButton, u"Paste"}};
    if (ui::showMessageDlg(this, question).button != kPasteButton) return;
    // The program may have ended while the question was open.
    if (!isRunning()) return;
  }
  sendInput(encodeTerminalPaste(text, bracketed));
}

void CTerminalSurface::selectAll() {
  if (entry_ == nullptr || !entry_->session) return;
  entry_->selection = entry_->session->fullRange();
  update();
}

bool CTerminalSurface::event(QEvent* event) {
  // Every key but the program's few belongs to the shell, even when the window has a shortcut for it.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!CTerminalView::isApplicationKey(*key)) {
      // Accepting a ShortcutOverride makes Qt deliver the key to this widget as an ordinary key
      // press instead of triggering the shortcut.
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

// Needs an entry with a session, which keyPressEvent() has checked through isRunning(). False
// means the key is not a special one and is still to be handled.
bool CTerminalSurface::sendSpecialKey(QKeyEvent* event) {
  const auto key = terminalKeyOf(event->key());
  if (!key) return false;
  const auto mods = event->modifiers();
  KeyModifiers modifiers{(mods & Qt::ShiftModifier) != 0 || event->key() == Qt::Key_Backtab,
                         (mods & Qt::AltModifier) != 0, (mods & Qt::ControlModifier) != 0};
  // The cursor key mode is read at each press, because the program can switch it at any time and
  // it changes the bytes for the arrows.
  sendInput(encodeTerminalKey(*key, modifiers, entry_->session->inputModes().applicationCursorKeys));
  return true;
}

// The order matters. The view's own keys come first, so copying, scrolling and closing work on an
// ended terminal too. Enter on a terminal that is not running comes next, and everything after the
// second isRunning() test is input for the program.
void CTerminalSurface::keyPressEvent(QKeyEvent* event) {
  if (isCtrlShift(*event, Qt::Key_C)) return copySelection();
  if (isCtrlShift(*event, Qt::Key_V) ||
      (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier))
    return paste();
  const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (mods == Qt::ShiftModifier && event->key() == Qt::Key_Insert) return paste();
  if (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
    if (entry_ == nullptr || !entry_->session) return;
    const std::int32_t rows = entry_->session->withScreen([](const TerminalScreen& s) { return s.rows(); });
    // One row less than the screen, so 24 rows move by 23 and one line stays in view for
    // orientation. A single row still moves by 1.
    const std::int64_t page = std::max(1, rows - 1);
    return scrollBy(event->key() == Qt::Key_PageUp ? page : -page);
  }
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier) &&
      (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
    if (onCycle) onCycle(event->key() == Qt::Key_PageUp ? -1 : 1);
    return;
  }
  if (isCtrlShift(*event, Qt::Key_W)) {
    if (onClose) onClose();
    return;
  }
  if (isCtrlShift(*event, Qt::Key_F)) {
    if (onFind) onFind();
    return;
  }
  // With Shift held, the backquote key may be reported as the tilde it types, so both are
  // accepted.
  if (isCtrlShift(*event, Qt::Key_QuoteLeft) || isCtrlShift(*event, Qt::Key_AsciiTilde)) {
    if (onNewTerminal) onNewTerminal();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isRunning()) {
    // Enter on an ended terminal starts it again; with none, it opens one.
    if (entry_ == nullptr) {
      if (onNewTerminal) onNewTerminal();
    } else if (onRestart) {
      onRestart();
    }
    return;
  }
  if (!isRunning()) return;
  if (sendSpecialKey(event)) return;
  // Ctrl with a letter is its control character (Ctrl+C interrupts), and Ctrl+Space is NUL, whatever
  // text the keyboard layer gave the key.
  if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
    return sendInput(std::string(1, static_cast<char>(event->key() - Qt::Key_A + 1)));
  // Shift is masked out, so Ctrl+Shift+Space sends NUL too. The explicit length of 1 matters: a
  // string built from "\0" alone would be empty, and sendInput() ignores that.
  if ((mods & ~Qt::ShiftModifier) == Qt::ControlModifier && event->key() == Qt::Key_Space)
    return sendInput(std::string(1, '\0'));
  const QString text = event->text();
  const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
  for (const QChar unit : text) {
    const char16_t c = unit.unicode();
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Kept in a member, so the two halves of a pair may arrive in separate key events.
      highSurrogate_ = c;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      if (highSurrogate_ != 0) {
        // Joins the pair into one code point: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. A low half with no high half before it sends nothing.
        sendInput(encodeTerminalChar(0x10000 + ((highSurrogate_ - 0xD800U) << 10) + (c - 0xDC00U), alt));
      }
      highSurrogate_ = 0;
    } else {
      sendInput(encodeTerminalChar(c, alt));
    }
  }
}

// Sends text once the input method commits it; text still being composed is not sent. It uses the
// paste encoder without brackets and without the line break question of paste().
void CTerminalSurface::inputMethodEvent(QInputMethodEvent* event) {
  const std::u16string text = ui::fromQString(event->commitString());
  if (!text.empty()) sendInput(encodeTerminalPaste(text, false));
  event->accept();
}

TerminalPos CTerminalSurface::positionAt(QPoint point) const {
  if (entry_ == nullptr || !entry_->session) return {};
  // Floored, so a point in the inset above or left of the grid is before its first cell.
  const auto cellOf = [](int pixel, int size) {
    const int at = pixel - TerminalRenderer::kInset;
    // Plain division rounds towards zero and would put pixel -1 into cell 0. With a size of 16, -1
    // and -16 both give cell -1, and -17 gives -2.
    return at >= 0 ? at / size : (at - size + 1) / size;
  };
  return entry_->session->positionAt(cellOf(point.y(), renderer_.metrics().height),
                                     cellOf(point.x(), renderer_.metrics().width), entry_->scrollOffset);
}

void CTerminalSurface::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() != Qt::LeftButton || entry_ == nullptr || !entry_->session) return;
  const QPoint point = event->position().toPoint();
  // A click near the last one and soon after it goes on with the series: word, line, then a new start.
  // The events' own times decide, so a busy window thread does not break a series.
  const QStyleHints* hints = QGuiApplication::styleHints();
  const int near = std::max(1, hints->mouseDoubleClickDistance() / 2);
  const bool series =
      clicks_ != 0 &&
      event->timestamp() - lastClickTime_ <= static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
      std::abs(point.x() - lastClick_.x()) <= near && std::abs(point.y() - lastClick_.y()) <= near;
  // Counts 1, 2, 3 and then 1 again, so a fourth quick click starts a new plain selection.
  clicks_ = series ? clicks_ % 3 + 1 : 1;
  lastClickTime_ = event->timestamp();
  lastClick_ = point;
  const TerminalPos at = positionAt(point);
  TerminalSelection& selection = entry_->selection;
  if (clicks_ == 1) {
    // Both ends are the clicked cell and nothing counts as selected yet; mouseMoveEvent()
    // activates the selection once the pointer reaches another cell.
    selection = TerminalSelection{at, at, (event->modifiers() & Qt::AltModifier) != 0, false, false};
  } else {
    const auto [from, to] = extentAt(at);
    // Remembers the word or line first clicked, which mouseMoveEvent() needs as the fixed part of
    // the drag.
    firstExtent_ = {from, to};
    selection = TerminalSelection{from, to, false, true, false};
  }
  selecting_ = true;
  update();
}

// Qt reports the second click of a series as a double click: it is counted like any other.
void CTerminalSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  // The press it follows, when there was one, has counted it already.
  if (clicks_ != 0 && event->timestamp() == lastClickTime_ && event->position().toPoint() == lastClick_)
    return;
  // Qt normally sends a double click event instead of the second press, so without this call the
  // series would stay at 1 and no word would be selected.
  mousePressEvent(event);
}

// Depends on clicks_, which must be updated before the call: 3 means the whole line, anything else
// the word. Both ends are inclusive, so a line of 80 columns runs from 0 to 79. The entry must
// have a session.
std::pair<TerminalPos, TerminalPos> CTerminalSurface::extentAt(TerminalPos at) const {
  if (clicks_ == 3) {
    const std::int32_t cols = entry_->session->withScreen([](const TerminalScreen& s) { return s.cols(); });
    return {{at.line, 0}, {at.line, cols - 1}};
  }
  const auto [first, last] = entry_->session->wordBounds(at);
  return {{at.line, first}, {at.line, last}};
}

void CTerminalSurface::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || entry_ == nullptr || !entry_->session || (event->buttons() & Qt::LeftButton) == 0)
    return;
  const QPoint point = event->position().toPoint();
  // Dragging past the top or the bottom edge scrolls a line at a time.
  if (point.y() < 0) {
    scrollBy(1);
  } else if (point.y() >= height()) {
    scrollBy(-1);
  }
  // Taken after the scrolling above, so the position belongs to the lines now under the pointer.
  const TerminalPos at = positionAt(point);
  TerminalSelection& selection = entry_->selection;
  if (clicks_ == 1) {
    selection.end = at;
    // Once active it stays active, so dragging back to the starting cell keeps that one cell
    // selected.
    selection.active = selection.active || selection.end != selection.anchor;
  } else {
    // Whole words or lines: the first one clicked stays selected, the selection grows to the pointer's.
    const auto [from, to] = extentAt(at);
    // If the first word covers columns 10 to 14, dragging back to a word at 3 to 6 selects 3 to
    // 14, and dragging on to one at 20 to 25 selects 10 to 25.
    if (at < firstExtent_.first) {
      selection.anchor = from;
      selection.end = firstExtent_.second;
    } else {
      selection.anchor = firstExtent_.first;
      selection.end = std::max(to, firstExtent_.second);
    }
  }
  update();
}

void CTerminalSurface::mouseReleaseEvent(QMouseEvent* event) {
  // Ends the drag but keeps the selection and the click count, which the next press needs to
  // continue a series.
  if (event->button() == Qt::LeftButton) selecting_ = false;
}

void CTerminalSurface::wheelEvent(QWheelEvent* event) {
  if (entry_ == nullptr) return;
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / 120;
  // Fine-grained wheels and touchpads send parts of a notch, which add up here: three deltas of 50
  // make one notch and leave 30. Division towards zero treats both directions alike.
  wheelRemainder_ -= notches * 120;
  if (notches == 0) return;
  // The system's lines per notch; its one-page setting (a huge number) counts as 20.
  const int lines = std::clamp(QApplication::wheelScrollLines(), 1, 20);
  if (isRunning()) {
    struct Modes {
      bool fullScreen;
      bool applicationCursor;
    };
    const Modes modes = entry_->session->withScreen([](const TerminalScreen& screen) {
      return Modes{screen.alternateActive() && screen.mouseTracking() == 0, screen.applicationCursorKeys()};
    });
    // A full-screen program that takes no mouse reports scrolls its own text by the arrow keys.
    if (modes.fullScreen) {
      const std::string key = encodeTerminalKey(notches > 0 ? TerminalKey::Up : TerminalKey::Down,
                                                KeyModifiers{}, modes.applicationCursor);
      std::string keys;
      // Two notches at 3 lines each send six arrow keys, joined into one write.
      for (int i = 0; i < std::abs(notches) * lines; ++i) keys += key;
      sendInput(keys);
      return;
    }
  }
  scrollBy(static_cast<std::int64_t>(notches) * lines);
}

void CTerminalSurface::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const bool shown = entry_ != nullptr && entry_->session != nullptr;
  // The ids given here must match the cases of the switch below.
  auto add = [&menu](std::u16string_view text, int id, bool enabled) {
    ui::addMenuCommand(menu, id, text)->setEnabled(enabled);
  };
  add(u"&Copy\tCtrl+Shift+C", 1, shown && entry_->selection.active);
  add(u"&Paste\tCtrl+V", 2, isRunning() && QGuiApplication::clipboard()->text().size() > 0);
  add(u"Select &All", 3, shown);
  add(u"&Find...\tCtrl+Shift+F", 4, shown);
  menu.addSeparator();
  add(u"C&lear Scrollback", 5, shown);
  add(u"Scroll to &Bottom", 6, entry_ != nullptr && entry_->scrollOffset > 0);
  menu.addSeparator();
  add(u"&New Terminal\tCtrl+Shift+`", 7, true);
  if (entry_ != nullptr && !isRunning()) add(u"&Restart\tEnter", 8, true);
  add(u"Close &Terminal\tCtrl+Shift+W", 9, entry_ != nullptr);
  // A menu opened from the keyboard has no meaningful pointer position, so it appears near the top
  // left corner.
  const QPoint screen =
      event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(8, 8));
  const int chosen = ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // 0 means the menu was closed without a choice.
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  switch (chosen) {
    case 1:
      return copySelection();
    case 2:
      return paste();
    case 3:
      return selectAll();
    case 4:
      if (onFind) onFind();
      return;
    case 5:
      return clearScrollback();
    case 6:
      return scrollToBottom();
    case 7:
      if (onNewTerminal) onNewTerminal();
      return;
    case 8:
      if (onRestart) onRestart();
      return;
    case 9:
      if (onClose) onClose();
      return;
    default:
      return;
  }
}

void CTerminalSurface::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Reports the focus with CSI I, and its loss below with CSI O, if the program asked for it. It
  // is written straight to the session because sendInput() would end the selection and scroll to
  // the bottom on a mere change of focus.
  if (isRunning() && entry_->session->inputModes().focusEvents) entry_->session->write("\x1B[I");
  update();
}

void CTerminalSurface::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (isRunning() && entry_->session->inputModes().focusEvents) entry_->session->write("\x1B[O");
  update();
}

void CTerminalSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int bar = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(width() - bar, 0, bar, height());
  // A drag of the border resizes the shell once it pauses, not at every step.
  fitTimer_.start();
}

void CTerminalSurface::paintEvent(QPaintEvent*) {
  // Before anything is drawn, so the cell size and the colours come from the same style.
  applyViewFonts();
  QPainter painter(this);
  const QPalette& colors = palette();
  // Palette colours serve as the fallback while no render context is available.
  TerminalColors look{colors.color(QPalette::Text), colors.color(QPalette::Base),
                      colors.color(QPalette::Highlight), colors.color(QPalette::Text)};
  // The viewer's theme, as the log views draw it.
  if (const RenderContext* context = viewFonts ? viewFonts() : nullptr) {
    look.foreground = look.cursor = context->color(kViewText);
    look.background = context->color(kViewBackground);
  }
  std::u16string notice = notice_;
  bool noticeIsError = noticeIsError_;
  if (entry_ != nullptr && entry_->session) {
    entry_->session->captureFrame(frame_, entry_->selection, entry_->scrollOffset);
    frame_.focused = hasFocus();
    const TerminalSession& session = *entry_->session;
    noticeIsError = false;
    // A session replaces the text from setNotice(): a running one at the bottom shows no notice at
    // all.
    notice.clear();
    if (session.state() == TerminalSession::State::failed) {
      notice = u"The terminal could not start: " + session.errorText() + u" - press Enter to try again";
      noticeIsError = true;
    } else if (session.state() == TerminalSession::State::exited) {
      notice = session.exitCode()
                   ? format(u"Process exited with code {} - press Enter to restart", *session.exitCode())
                   : std::u16string(u"The terminal was ended - press Enter to restart");
    } else if (entry_->scrollOffset > 0) {
      notice = format(u"Scrolled back {} lines - type or press Shift+PgDn to return",
                      formatThousands(static_cast<std::uint64_t>(entry_->scrollOffset)));
    }
    // An ended terminal takes no input, so it shows no cursor.
    if (session.state() != TerminalSession::State::running) frame_.cursorCol = frame_.cursorRow = -1;
    frame_.notice = notice;
    frame_.noticeIsError = noticeIsError;
    renderer_.render(painter, frame_, look);
  } else {
    frame_ = TerminalFrame{};
    frame_.notice = notice;
    frame_.noticeIsError = noticeIsError;
    // The renderer is not used without a session, so the background has to be filled here.
    painter.fillRect(rect(), colors.color(QPalette::Base));
  }
  if (notice.empty()) return;
  const QString text = ui::toQString(notice);
  const QFontMetrics fm(font());
  // The text wraps at half the widget's width, but at no less than 100 pixels.
  const QRect box = fm.boundingRect(QRect(0, 0, std::max(100, width() / 2), height()), Qt::TextWordWrap, text)
                        .adjusted(-kNoticeMargin, -kNoticeMargin, kNoticeMargin, kNoticeMargin);
  const QRect placed =
      box.translated(width() - scrollBar_->width() - box.width() - kNoticeMargin - box.left(),
                     height() - box.height() - kNoticeMargin - box.top());
  painter.fillRect(placed, colors.color(QPalette::ToolTipBase));
  painter.setPen(noticeIsError ? QColor(0xC4, 0x2B, 0x1C) : colors.color(QPalette::ToolTipText));
  painter.drawText(placed.adjusted(kNoticeMargin, kNoticeMargin, -kNoticeMargin, -kNoticeMargin),
                   Qt::TextWordWrap, text);
}

}  // namespace qv::app
