/*
 * Fits a list of fields into a thin horizontal bar, paints them and turns mouse events into hover,
 * tooltips and a click callback. setFields, refitFields and resizeEvent all go through fitFields,
 * which fills fieldRects_ and fits_ in step with fields_; painting, hit testing and tooltips then
 * read these arrays by the same index. Index 0 is special: it is kept out of the fitting and gets
 * the width the other fields leave. Measuring and painting use the same font and margins, so a
 * field given its measured width shows its text uncut.
 */
#include "app/status/CStatusStrip.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kStripHeight = 26;
constexpr int kTextMargin = 10;
constexpr int kChevronRoom = 10;
constexpr int kSeparatorInset = 6;
constexpr int kMessageRoom = 140;  // kept for the message field
constexpr int kRightMargin = 4;
// The texts whose widths are kept: the fields' samples and the values shown lately.
constexpr std::size_t kKeptAdvances = 256;

// Red is in the lowest byte and blue in the third: 0x336699 gives red 0x99, green 0x66, blue 0x33.
// The default value is compared whole before any byte is taken out, since it stands for the
// caller's fallback and not for a colour.
QColor statusFieldColour(ColourRef colour, const QColor& fallback) {
  if (colour == kDefaultStatusColour) return fallback;
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

CStatusStrip::CStatusStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // Qt no longer clears the background for this widget, so paintEvent must fill the whole
  // rectangle before it draws anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt sends move events only while a button is held, and the hover would not
  // follow the pointer.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont CStatusStrip::stripFont() const {
  const ui::Theme& theme = ui::currentTheme();
  return theme.uiFont ? *theme.uiFont : font();
}

void CStatusStrip::setFields(std::vector<StatusField> fields) {
  if (fields == fields_) return;
  std::vector<StatusField> before = std::exchange(fields_, std::move(fields));
  // fitFields overwrites both arrays in place, so copies are taken first; comparing them
  // afterwards decides between a full and a partial repaint.
  const std::vector<QRect> rectsBefore = fieldRects_;
  const std::vector<StatusFieldFit> fitsBefore = fits_;
  // The hover is kept by position, not by field id. An index past the end of a shorter list is
  // dropped here.
  if (hoverIndex_ >= static_cast<int>(fields_.size())) hoverIndex_ = -1;
  fitFields();
  if (fieldRects_ != rectsBefore || fits_ != fitsBefore || before.size() != fields_.size()) return update();
  // Every field paints inside its own rectangle: with none moved, the changed ones are all that differ.
  QRegion changed;
  // Indexing before with i is valid because lists of different sizes have already returned above.
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (!(fields_[i] == before[i])) changed += fieldRects_[i];
  update(changed);
}

QSize CStatusStrip::sizeHint() const {
  return QSize(400, ui::currentTheme().scale(kStripHeight));
}

// The width of 0 lets a layout make the strip as narrow as it likes, so fitFields has to cope with
// any width.
QSize CStatusStrip::minimumSizeHint() const {
  return QSize(0, ui::currentTheme().scale(kStripHeight));
}

int CStatusStrip::textAdvance(const std::u16string& text) const {
  const QFont font = stripFont();
  // The cache is keyed by the text alone, so widths of another font must go before the lookup. A
  // full cache is emptied whole, not entry by entry, which bounds it when counters keep producing
  // new texts.
  if (font != advancesFont_ || advances_.size() >= kKeptAdvances) {
    advances_.clear();
    advancesFont_ = font;
  }
  // One lookup does both jobs: a known text returns its entry, a new one gets a placeholder 0 that
  // is replaced below.
  const auto [kept, added] = advances_.try_emplace(text, 0);
  if (added) {
    const QFontMetricsF metrics(font, this);
    // Rounding up matters: an advance of 41.2 becomes 42, whereas 41 would leave too little room
    // and make paintedText add an ellipsis.
    kept->second = static_cast<int>(std::ceil(metrics.horizontalAdvance(ui::toQString(text))));
  }
  return kept->second;
}

// The index serves only to find out whether room for a chevron is needed; one past the end is
// measured without it. With a scale factor of 1, an advance of 42 gives 62, or 72 with a chevron.
int CStatusStrip::measureFieldText(std::size_t index, const std::u16string& text) const {
  if (text.empty()) return 0;
  const ui::Theme& theme = ui::currentTheme();
  int width = textAdvance(text);
  width += 2 * theme.scale(kTextMargin);
  if (index < fields_.size() && fields_[index].chevron) width += theme.scale(kChevronRoom);
  return width;
}

bool CStatusStrip::fitFields() {
  const std::size_t before = fieldRects_.size();
  // Fields start with a null rectangle, which isValid rejects and which contains no point. One
  // that gets no place below therefore stays unpainted and cannot be hit.
  fieldRects_.assign(fields_.size(), QRect());
  fits_.assign(fields_.size(), StatusFieldFit{});
  for (std::size_t i = 0; i < fields_.size(); ++i) fits_[i].id = fields_[i].id;
  if (fields_.empty()) return true;

  const ui::Theme& theme = ui::currentTheme();
  std::vector<MeasuredStatusField> measured;
  std::vector<std::size_t> indexes;
  // Starts at 1 because the message field is not fitted. Fields without text are skipped, so
  // measured can be shorter than fields_ and indexes leads back: with fields 0 to 3 and an empty
  // field 2, indexes holds 1 and 3.
  for (std::size_t i = 1; i < fields_.size(); ++i) {
    const StatusField& field = fields_[i];
    if (field.text.empty()) continue;
    measured.push_back({field.id, measureFieldText(i, field.text), measureFieldText(i, field.compactText),
                        measureFieldText(i, field.minWidthSample), measureFieldText(i, field.maxWidthSample),
                        field.hideRank});
    indexes.push_back(i);
  }
  // The message's room is taken off before the others are fitted. In a narrow strip the result is
  // negative: a width of 100 at a scale factor of 1 gives -44.
  const int available = width() - theme.scale(kMessageRoom) - theme.scale(kRightMargin);
  bool changed = fitStatusFields(fitState_, measured, available);

  int right = width() - theme.scale(kRightMargin);
  // Places the fields from the right edge inwards, so the last one ends at the margin. With right
  // at 796 and a width of 100, the field covers 696 to 795 and the next one ends at 695. A QRect
  // made from two points includes both corners, hence the -1.
  for (std::size_t k = measured.size(); k-- > 0;) {
    const StatusFieldFit& fit = fitState_.last[k];
    fits_[indexes[k]] = fit;
    if (fit.hidden || fit.width < 1) continue;
    const int left = std::max(0, right - fit.width);
    fieldRects_[indexes[k]] = QRect(QPoint(left, 0), QPoint(right - 1, height() - 1));
    right = left;
  }
  fieldRects_[0] = QRect(QPoint(0, 0), QPoint(std::max(right, 1) - 1, height() - 1));
  // The max above would give a valid rectangle one pixel wide even when nothing is left; the null
  // one makes the message count as not shown.
  if (right < 1) fieldRects_[0] = QRect();
  return changed || before != fieldRects_.size();
}

void CStatusStrip::refitFields() {
  // The fitting state carries over between calls, so it is reset for widths of an earlier font or
  // scale to be forgotten. The height is set before fitFields because the rectangles take their
  // bottom edge from height().
  fitState_ = StatusFitState{};
  advances_.clear();
  setFixedHeight(ui::currentTheme().scale(kStripHeight));
  fitFields();
  update();
}

void CStatusStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitFields();
  update();
}

// The pointers lead into fields_ and are valid only until setFields next replaces the list.
std::vector<const StatusField*> CStatusStrip::shownFields() const {
  std::vector<const StatusField*> shown;
  for (std::size_t i = 0; i < fields_.size() && i < fieldRects_.size(); ++i)
    if (!fields_[i].text.empty() && fieldRects_[i].isValid()) shown.push_back(&fields_[i]);
  return shown;
}

std::optional<QRect> CStatusStrip::fieldRect(std::int32_t fieldId) const {
  for (std::size_t i = 0; i < fields_.size() && i < fieldRects_.size(); ++i)
    if (fields_[i].id == fieldId && !fields_[i].text.empty() && fieldRects_[i].isValid())
      return fieldRects_[i];
  return std::nullopt;
}

int CStatusStrip::hitTest(QPoint point) const {
  for (std::size_t i = 0; i < fields_.size() && i < fieldRects_.size(); ++i)
    if (!fields_[i].text.empty() && fieldRects_[i].contains(point)) return static_cast<int>(i);
  return -1;
}

std::u16string CStatusStrip::displayText(std::size_t index) const {
  if (index >= fields_.size()) return {};
  const StatusField& field = fields_[index];
  // fitFields leaves the message's entry in fits_ at its defaults apart from the id, so that entry
  // is not consulted.
  if (index == 0) return field.text;
  if (index >= fits_.size() || fits_[index].hidden) return {};
  if (fits_[index].compact && !field.compactText.empty()) return field.compactText;
  return field.text;
}

// Takes off what measureFieldText added: a box of 72 with a chevron leaves 42 for the text at a
// scale factor of 1. The index is not checked, so callers must pass one valid in both fields_ and
// fieldRects_.
QRect CStatusStrip::textRect(std::size_t index) const {
  const ui::Theme& theme = ui::currentTheme();
  const QRect box = fieldRects_[index];
  const int chevron = fields_[index].chevron ? theme.scale(kChevronRoom) : 0;
  return QRect(QPoint(box.left() + theme.scale(kTextMargin), box.top() + 1),
               QPoint(box.right() - theme.scale(kTextMargin) - chevron, box.bottom()));
}

std::u16string CStatusStrip::paintedText(std::size_t index) const {
  const std::u16string text = displayText(index);
  if (text.empty() || index >= fieldRects_.size() || !fieldRects_[index].isValid()) return {};
  const QFontMetricsF metrics(stripFont(), this);
  const QString shown = ui::toQString(text);
  const qreal room = textRect(index).width();
  if (metrics.horizontalAdvance(shown) <= room) return text;
  // A box narrower than its margins gives a negative room, which is raised to 0 before eliding.
  return ui::fromQString(metrics.elidedText(shown, Qt::ElideRight, std::max<qreal>(0, room)));
}

void CStatusStrip::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const ui::Theme& theme = ui::currentTheme();
  painter.fillRect(rect(), theme.panel);
  painter.fillRect(QRect(0, 0, width(), 1), theme.border);
  painter.setFont(stripFont());
  const int inset = theme.scale(kSeparatorInset);
  for (std::size_t i = 0; i < fields_.size() && i < fieldRects_.size(); ++i) {
    const StatusField& field = fields_[i];
    const QRect box = fieldRects_[i];
    if (!box.isValid() || field.text.empty() || box.left() >= box.right()) continue;
    // setFields may ask for the changed rectangles only; fields outside the region are skipped,
    // which also saves measuring their texts.
    if (!event->region().intersects(box)) continue;
    // Starts at y = 1 so that the hover colour leaves the top border visible.
    if (static_cast<int>(i) == hoverIndex_ && field.clickable)
      painter.fillRect(QRect(QPoint(box.left(), 1), box.bottomRight()), theme.hover);
    if (i > 0) painter.fillRect(QRect(box.left(), inset, 1, std::max(0, height() - 2 * inset)), theme.border);
    const QColor colour = statusFieldColour(field.colour, i == 0 ? theme.textMuted : theme.text);
    const std::u16string text = paintedText(i);
    if (!text.empty()) {
      const Qt::Alignment horizontal =
          i == 0 ? Qt::AlignLeft : (field.rightAligned ? Qt::AlignRight : Qt::AlignHCenter);
      painter.setPen(colour);
      painter.drawText(textRect(i), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, ui::toQString(text));
    }
    if (field.chevron) {
      // The glyph lies in the room textRect leaves free: at a scale factor of 1 the text ends 20
      // pixels before box.right(), and the glyph spans from 18 to 6 pixels before it.
      const int textRight = box.right() - theme.scale(kTextMargin);
      const QRect chevron(QPoint(textRight - theme.scale(8), box.top()),
                          QPoint(textRight + theme.scale(4), box.bottom()));
      ui::drawGlyph(painter, chevron, ui::kGlyphChevronUp, theme.textMuted);
    }
  }
}

void CStatusStrip::setHover(int index) {
  // Mouse moves within one field end here; otherwise each of them would hide the tooltip and
  // repaint the strip.
  if (index == hoverIndex_) return;
  hoverIndex_ = index;
  // The tooltip goes, so that it comes back with the next field's text.
  QToolTip::hideText();
  const bool hand = index >= 0 && fields_[static_cast<std::size_t>(index)].clickable;
  if (hand) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  update();
}

void CStatusStrip::mouseMoveEvent(QMouseEvent* event) {
  setHover(hitTest(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void CStatusStrip::leaveEvent(QEvent* event) {
  setHover(-1);
  QWidget::leaveEvent(event);
}

bool CStatusStrip::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const int index = hitTest(help->pos());
  std::u16string tip;
  if (index >= 0) {
    const StatusField& field = fields_[static_cast<std::size_t>(index)];
    // A message cut by the ellipsis can be read whole in its tooltip.
    tip = !field.tooltip.empty() || index != 0 ? field.tooltip : field.text;
  }
  if (tip.empty()) {
    QToolTip::hideText();
    // An ignored tooltip event can go on to the parent widget, even though this method returns
    // true.
    event->ignore();
  } else {
    // With the rectangle given, Qt hides the tooltip once the pointer leaves that field.
    QToolTip::showText(help->globalPos(), ui::toQString(tip), this,
                       fieldRects_[static_cast<std::size_t>(index)]);
  }
  return true;
}

void CStatusStrip::mouseReleaseEvent(QMouseEvent* event) {
  const bool right = event->button() == Qt::RightButton;
  if (event->button() != Qt::LeftButton && !right) return QWidget::mouseReleaseEvent(event);
  const int index = hitTest(event->position().toPoint());
  if (index < 0 || !fields_[static_cast<std::size_t>(index)].clickable || !onFieldClicked)
    return QWidget::mouseReleaseEvent(event);
  event->accept();
  const QRect box = fieldRects_[static_cast<std::size_t>(index)];
  // Stored before the callback runs, so the handler can already read it through lastClickPoint.
  lastClickPoint_ = mapToGlobal(event->position().toPoint());
  // The handler may replace the fields (a menu runs its own loop): nothing of them is used after it.
  onFieldClicked(fields_[static_cast<std::size_t>(index)].id, right,
                 QRect(mapToGlobal(box.topLeft()), box.size()));
}

}  // namespace qv::app
