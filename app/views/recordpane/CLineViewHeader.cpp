// The Record pane's header: its texts, its buttons and the filter box, the placement of the children and
// the Split layout's splitter, painting, mouse and keyboard.

#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>

#include <algorithm>

#include "app/views/linesurface/CLineSurface.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/recordpane/FieldListView.h"
#include "app/views/services/ViewTrace.h"
#include "app/views/summary/CSummaryView.h"
#include "formats/record/SummaryItems.h"
#include "ui/base/QtText.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// An unscaled distance; paintEvent passes it through the theme's scale before use.
constexpr int kHeaderTextGap = 10;

// Prefers the theme's font and falls back to the widget's own when the theme has none. The
// fallback sets the weight in both directions, so a widget with a bold font still gives a regular
// one for `bold` false.
QFont paneUiFont(const QWidget& widget, bool bold) {
  const ui::Theme& theme = ui::currentTheme();
  const ui::ThemeFont& font = bold ? theme.uiBoldFont : theme.uiFont;
  if (font) return *font;
  QFont fallback = widget.font();
  fallback.setBold(bold);
  return fallback;
}

// These numbers are stored in headerFocus_, and headerButtons lists the buttons in this order,
// which is the order the arrow keys and Tab follow.
enum HeaderButton : int { kFormatButton = 0, kLayoutButton = 1, kViewButton = 2 };

}  // namespace

// An empty label gives an empty text, without the prefix. The arrow is added only while the button
// can open a menu: the label "JSON" gives "Format: JSON" when disabled and the same with the arrow
// when enabled.
std::u16string CLineView::formatButtonText() const {
  if (formatLabel_.empty()) return {};
  return u"Format: " + formatLabel_ + (formatEnabled_ ? u" \u25BE" : u"");
}

std::u16string CLineView::layoutButtonText() const {
  return u"Layout: " + std::u16string(paneLayoutName(layout_)) + u" \u25BE";
}

// With Auto chosen the text also names the view in effect: if that is called "Summary", the button
// reads "View: Auto (Summary)" and the arrow.
std::u16string CLineView::viewButtonText() const {
  std::u16string name = recordViewName(effectiveView_, recordLayout_);
  if (chosenView_ == RecordViewKind::Auto) name = u"Auto (" + name + u")";
  return u"View: " + name + u" \u25BE";
}

// Computes the geometry from the current texts, layout and split ratio, then moves and shows the
// children to match. The button texts are part of the input, so a change of format label, view or
// layout has to be followed by this call.
void CLineView::layoutPane() {
  if (!created_) return;
  PaneGeometryInput input;
  input.client = size();
  input.dpi = ui::currentTheme().dpi;
  input.layout = layout_;
  input.formatText = formatButtonText();
  input.layoutText = layoutButtonText();
  input.viewText = viewButtonText();
  input.fieldsShown = fieldsShown();
  input.splitRatio = settings_.line.splitRatio;
  geometry_ = layOutRecordPaneGeometry(input, QFontMetrics(paneUiFont(*this, false)));

  // Each side is left out by exactly one layout, so Split, which neither test names, shows both.
  const bool sourceShown = layout_ != PaneLayout::Record;
  const bool recordSide = layout_ != PaneLayout::Source;
  sourceSurface_->setGeometry(geometry_.sourceSide);
  sourceSurface_->setVisible(sourceShown);
  // The summary, the field list and the text surface get the same rectangle. Their visibility
  // tests have to exclude one another, or one view would cover another.
  summaryView_->setGeometry(geometry_.recordSide);
  summaryView_->setVisible(recordSide && effectiveView_ == RecordViewKind::Summary);
  fieldList_->setGeometry(geometry_.recordSide);
  fieldList_->setVisible(recordSide && fieldsShown());
  textSurface_->setGeometry(geometry_.recordSide);
  textSurface_->setVisible(
      recordSide && (effectiveView_ == RecordViewKind::Text || effectiveView_ == RecordViewKind::Pretty));
  filterEdit_->setVisible(fieldsShown());
  if (fieldsShown()) filterEdit_->setGeometry(geometry_.filterBox);
  update();
}

void CLineView::updateHeaderTexts() {
  const PerfScope scope = viewStepScope(RecordPaneStep::HeaderTexts);
  // Stays "?" when the host gives no position or the position belongs to another view, whose line
  // number would not fit the record shown here.
  std::u16string caretLineText = u"?";
  std::optional<std::uint64_t> column;
  if (callbacks_.currentPosition) {
    const CurrentPosition position = callbacks_.currentPosition();
    if (position.known && position.viewId == shownView_) {
      caretLineText = countTextOrUnknown(position.line, position.lineKnown);
      if (position.columnKnown) column = position.column;
    }
  }
  const CurrentRecord* record = recordOk_ ? record_.get() : nullptr;
  std::u16string title = headerTitle_;
  // An event keeps the title it already has. Otherwise the title gets the record only if it was
  // parsed, while the note and the status line get it as soon as it was read.
  if (!eventMode_) title = recordHeaderTitle(recordLayout_, formatKind_, recordParsed_ ? record : nullptr);
  std::u16string note = recordHeaderNote(record, fieldsShown());
  StatusLineInput input;
  input.lineShown = lineNeeded() && lineLoaded_;
  input.line = &caretLine_;
  input.caretLineText = caretLineText;
  input.column = column;
  input.record = record;
  input.fieldsShown = fieldsShown();
  input.problemText = problemText_;
  // The format's name is passed on only with a line or a record that it can describe; an empty
  // pane names no format.
  if (input.lineShown || record) input.formatDisplayName = formatDisplayName_;
  setHeaderTexts(std::move(title), std::move(note), recordStatusLine(input));
}

// Compares before storing, so a caret move that leaves the three texts unchanged costs no repaint.
void CLineView::setHeaderTexts(std::u16string title, std::u16string note, std::u16string status) {
  if (title == headerTitle_ && note == noteText_ && status == statusText_) return;
  headerTitle_ = std::move(title);
  noteText_ = std::move(note);
  statusText_ = std::move(status);
  // Only the header's text run shows these texts: the whole pane repainted would repaint the frames of
  // the views below it, the panel under them and the header's buttons on every caret move.
  const QRect& header = geometry_.header;
  // The maximum keeps the width from going negative in a narrow pane: textLeft 200 and textRight
  // 180 give a width of 0.
  update(QRect(geometry_.textLeft, header.top(),
               std::max(geometry_.textLeft, geometry_.textRight) - geometry_.textLeft, header.height()));
}

void CLineView::resizeEvent(QResizeEvent*) {
  layoutPane();
}

void CLineView::paintEvent(QPaintEvent* event) {
  const PerfScope scope = viewStepScope(ViewPaintStep::PaneHeader);
  QPainter painter(this);
  const ui::Theme& theme = ui::currentTheme();
  if (layout_ == PaneLayout::Split && !geometry_.splitter.isEmpty()) {
    ui::fillSolidRect(painter, geometry_.splitter, theme.panel);
    const int middle = geometry_.splitter.left() + geometry_.splitter.width() / 2;
    painter.setPen(splitterDragging_ ? theme.accent : theme.border);
    painter.drawLine(middle, geometry_.splitter.top(), middle, geometry_.splitter.bottom());
  }
  const QRect& header = geometry_.header;
  ui::fillSolidRect(painter, header, theme.panel);
  painter.setPen(theme.border);
  painter.drawLine(header.left(), header.bottom(), header.right(), header.bottom());

  const int textEnd = std::max(geometry_.textLeft, geometry_.textRight);
  int x = geometry_.textLeft;
  // Draws one text at x and moves x past it, so title, note and status share the run in that order
  // and the later ones get what is left. With textEnd 400, x at 300, a note 60 wide and a gap of
  // 10, x becomes 370 and the status is elided to 30 pixels. x stops at textEnd, and a part that
  // would start there is dropped.
  const auto drawPart = [&](const std::u16string& text, const QFont& font, const QColor& colour) {
    if (text.empty() || x >= textEnd) return;
    painter.setFont(font);
    painter.setPen(colour);
    // The title and the buttons stay from record to record: their shaping is kept, as is a status text's
    // until the caret leaves its line.
    const QString shown = headerTexts_.elided(font, ui::toQString(text), Qt::ElideRight, textEnd - x);
    headerTexts_.draw(painter, QRect(x, header.top(), textEnd - x, header.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, font, shown);
    x = std::min(textEnd, x + headerTexts_.width(font, shown) + theme.scale(kHeaderTextGap));
  };
  drawPart(headerTitle_, paneUiFont(*this, true), theme.text);
  // The colour depends on the wording of the note made by recordHeaderNote. If that opening
  // changes there, it has to change here too, or a partial parse is painted as a mere warning.
  const bool partial = noteText_.rfind(u"Parsed partially", 0) == 0;
  drawPart(noteText_, paneUiFont(*this, false), partial ? theme.error : theme.warning);
  drawPart(statusText_, paneUiFont(*this, false), theme.textMuted);

  const QFont buttonFont = paneUiFont(*this, false);
  painter.setFont(buttonFont);
  const auto drawButton = [&](const QRect& rect, const std::u16string& text, bool enabled, int which) {
    // When setHeaderTexts has asked for the text run alone, the buttons lie outside the region and
    // are not drawn again.
    if (rect.isEmpty() || !event->region().intersects(rect)) return;
    if (enabled) ui::fillSolidRect(painter, rect, theme.pressed);
    painter.setPen(enabled ? theme.text : theme.textMuted);
    const QRect inner = rect.adjusted(theme.scale(6), 0, -theme.scale(6), 0);
    headerTexts_.draw(painter, inner, Qt::AlignCenter, buttonFont,
                      headerTexts_.elided(buttonFont, ui::toQString(text), Qt::ElideRight, inner.width()));
    // The frame shows only while the pane itself has the focus, not while one of its child views
    // has it.
    if (hasFocus() && headerFocus_ == which) {
      painter.setPen(QPen(theme.accent, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
  };
  drawButton(geometry_.formatButton, formatButtonText(), formatEnabled_, kFormatButton);
  drawButton(geometry_.layoutButton, layoutButtonText(), true, kLayoutButton);
  drawButton(geometry_.viewButton, viewButtonText(), true, kViewButton);
}

// Menus are placed in screen coordinates, so the lower left corner of the button is mapped from
// the pane first.
QPoint CLineView::belowLeft(const QRect& button) const {
  return mapToGlobal(button.bottomLeft());
}

// The common path for mouse and keyboard. The host shows the Format menu, so that button needs to
// be enabled and to have a callback; the other two open menus of the pane itself.
void CLineView::openHeaderButton(int button) {
  switch (button) {
    case kFormatButton:
      if (formatEnabled_ && callbacks_.showFormatMenu)
        callbacks_.showFormatMenu(belowLeft(geometry_.formatButton));
      break;
    case kLayoutButton:
      layoutMenu();
      break;
    case kViewButton:
      // An empty rectangle means the View button is not shown, and a menu would have nothing to
      // hang from.
      if (!geometry_.viewButton.isEmpty()) viewMenu();
      break;
    default:
      break;
  }
}

// Buttons act on the press, not on the release. Presses of other mouse buttons are dropped here.
void CLineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  if (!geometry_.formatButton.isEmpty() && geometry_.formatButton.contains(point)) {
    openHeaderButton(kFormatButton);
  } else if (geometry_.layoutButton.contains(point)) {
    openHeaderButton(kLayoutButton);
  } else if (!geometry_.viewButton.isEmpty() && geometry_.viewButton.contains(point)) {
    openHeaderButton(kViewButton);
  } else if (!geometry_.splitter.isEmpty() && geometry_.splitter.contains(point)) {
    // The grab keeps moves and the release coming to the pane while the pointer passes over the
    // child views; mouseReleaseEvent gives it back.
    splitterDragging_ = true;
    grabMouse();
    update(geometry_.splitter);
  }
}

void CLineView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (splitterDragging_) {
    // Writes the ratio into the settings first, because layoutPane reads it from there. The host
    // hears of it only at the release.
    settings_.line.splitRatio = splitRatioAt(point.x(), geometry_.content);
    layoutPane();
    // Paints at once instead of waiting for the event loop, so the header and splitter keep up
    // with the pointer.
    repaint();
    return;
  }
  const bool onSplitter = !geometry_.splitter.isEmpty() && geometry_.splitter.contains(point);
  const bool onButton =
      geometry_.layoutButton.contains(point) ||
      (!geometry_.viewButton.isEmpty() && geometry_.viewButton.contains(point)) ||
      (formatEnabled_ && !geometry_.formatButton.isEmpty() && geometry_.formatButton.contains(point));
  setCursor(onSplitter ? Qt::SizeHorCursor : onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CLineView::mouseReleaseEvent(QMouseEvent* event) {
  // Only the button that began the drag can end it; releasing another one leaves the grab in
  // place.
  if (!splitterDragging_ || event->button() != Qt::LeftButton) return;
  splitterDragging_ = false;
  releaseMouse();
  if (callbacks_.settingsChanged) callbacks_.settingsChanged();
  update();
}

// Sets the ratio back to 500. Qt sends the second press of a double click here and not to
// mousePressEvent, so no new drag begins. The setting has to be written before layoutPane reads
// it.
void CLineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (geometry_.splitter.isEmpty() || !geometry_.splitter.contains(event->position().toPoint())) return;
  settings_.line.splitRatio = 500;
  if (callbacks_.settingsChanged) callbacks_.settingsChanged();
  layoutPane();
}

// Lists the buttons the keyboard can reach. Layout is always among them, so the list is never
// empty, and callers take its front, back or begin without a test. View is left out in the Source
// layout, which has no record side.
std::vector<int> CLineView::headerButtons() const {
  std::vector<int> buttons;
  if (formatEnabled_ && !geometry_.formatButton.isEmpty()) buttons.push_back(kFormatButton);
  buttons.push_back(kLayoutButton);
  if (layout_ != PaneLayout::Source) buttons.push_back(kViewButton);
  return buttons;
}

// Remembers the focused content widget before taking the focus, so that returnFocusToContent can
// go back to it. With `last` the header is entered at its right end, as when tabbing backwards.
void CLineView::headerFocusTo(bool last) {
  QWidget* current = focusWidget();
  if (current && current != this && isAncestorOf(current)) focusReturn_ = current;
  const std::vector<int> buttons = headerButtons();
  headerFocus_ = static_cast<std::uint8_t>(last ? buttons.back() : buttons.front());
  setFocus(last ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  update();
}

// The remembered widget may have been destroyed or hidden by a change of layout or view since. In
// that case the first visible view takes the focus, tried in the order source, text, summary,
// list.
void CLineView::returnFocusToContent() {
  if (focusReturn_ && focusReturn_->isVisible() && isAncestorOf(focusReturn_)) {
    focusReturn_->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (QWidget* child : {static_cast<QWidget*>(sourceSurface_), static_cast<QWidget*>(textSurface_),
                         static_cast<QWidget*>(summaryView_), static_cast<QWidget*>(fieldList_)}) {
    if (child->isVisible()) {
      child->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// Moves by place in headerButtons and not by number, since buttons come and go. With Format
// disabled the list is 1, 2: Tab moves from 1 to 2, and the next Tab leaves for the content. The
// Left and Right arrows stop at the ends instead.
void CLineView::keyPressEvent(QKeyEvent* event) {
  const std::vector<int> buttons = headerButtons();
  auto at = std::find(buttons.begin(), buttons.end(), static_cast<int>(headerFocus_));
  if (at == buttons.end()) at = buttons.begin();  // a button no longer shown counts as the first
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  const int key = event->key();
  if (key == Qt::Key_Right || (key == Qt::Key_Tab && !shift)) {
    if (at + 1 != buttons.end()) {
      headerFocus_ = static_cast<std::uint8_t>(*(at + 1));
    } else if (key == Qt::Key_Tab) {
      returnFocusToContent();
    }
  } else if (key == Qt::Key_Left || key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) {
    if (at != buttons.begin()) {
      headerFocus_ = static_cast<std::uint8_t>(*(at - 1));
    } else if (key != Qt::Key_Left) {
      returnFocusToContent();
    }
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Down ||
             key == Qt::Key_F4) {
    openHeaderButton(*at);
  } else if (key == Qt::Key_Escape) {
    returnFocusToContent();
  } else {
    // Keys the header has no use for go to the base class, which lets a parent widget handle them.
    QWidget::keyPressEvent(event);
    return;
  }
  update();
}

// QWidget offers Tab here first and passes it to keyPressEvent only when the answer is false. With
// true, keyPressEvent would not see it.
bool CLineView::focusNextPrevChild(bool) {
  return false;
}  // Tab moves between the header buttons

// The frame around the focused button depends on hasFocus, so both gaining and losing the focus
// need a repaint.
void CLineView::focusInEvent(QFocusEvent*) {
  update();
}
void CLineView::focusOutEvent(QFocusEvent*) {
  update();
}

bool CLineView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (!formatTooltip_.empty() && geometry_.formatButton.contains(help->pos())) {
      // Passing the button's rectangle makes Qt hide the tip once the pointer leaves the button,
      // though the rest of the header is the same widget.
      QToolTip::showText(help->globalPos(), ui::toQString(formatTooltip_), this, geometry_.formatButton);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace qv::app
