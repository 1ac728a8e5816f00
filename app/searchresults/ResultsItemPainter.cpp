/*
 * Lays out and draws the cells of the results list, keeping each layout for later paints. Both
 * paint and layOutAhead go through cellFor, which returns a kept layout while the cell's size and
 * the list's font still match and otherwise makes a new one. Places are held relative to the
 * cell's corner and colours are chosen at paint time, so scrolling or selecting a row needs no new
 * layout. A kept text cannot notice that its row changed, so watch ties the kept cells to the
 * model's signals.
 */
#include "app/searchresults/ResultsItemPainter.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "app/searchresults/ResultsModel.h"

namespace qv::app {
namespace {

// U+009C separates a text's variants, of which QFontMetrics::elidedText shows the first.
constexpr QChar kVariantSeparator(0x9C);

QStyle* styleOf(const QStyleOptionViewItem& option) {
  return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

// A row whose line number the tab has not reached yet asks again at its next paint.
bool settled(const QModelIndex& index) {
  const auto* results = dynamic_cast<const ResultsModel*>(index.model());
  // Another model, or a row outside the loaded ones, has no line number to wait for and counts as
  // settled.
  if (results == nullptr || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= results->rows().size())
    return true;
  return results->rows()[static_cast<std::size_t>(index.row())].lineNumber != kLineNotLookedUp;
}

}  // namespace

void ResultsItemPainter::watch(QAbstractItemModel* model) {
  if (watched_ != nullptr) QObject::disconnect(watched_, nullptr, this, nullptr);
  watched_ = model;
  forget();
  if (model == nullptr) return;
  const auto drop = [this] { forget(); };
  connect(model, &QAbstractItemModel::modelReset, this, drop);
  connect(model, &QAbstractItemModel::layoutChanged, this, drop);
  connect(model, &QAbstractItemModel::rowsInserted, this, drop);
  connect(model, &QAbstractItemModel::rowsRemoved, this, drop);
  connect(model, &QAbstractItemModel::rowsMoved, this, drop);
  connect(model, &QAbstractItemModel::columnsInserted, this, drop);
  connect(model, &QAbstractItemModel::columnsRemoved, this, drop);
  connect(model, &QAbstractItemModel::dataChanged, this, drop);
  // Without this the next watch would call disconnect on a destroyed model.
  connect(model, &QObject::destroyed, this, [this] {
    watched_ = nullptr;
    forget();
  });
}

const ResultsItemPainter::Cell& ResultsItemPainter::cellFor(const QStyleOptionViewItem& option,
                                                            const QModelIndex& index) const {
  // Row and column share one key: row 3, column 2 gives 3 * 65536 + 2 = 196610. A column of 65536
  // or more would run into the row's bits.
  const quint64 key = (static_cast<quint64>(index.row()) << 16) | static_cast<quint64>(index.column());
  if (const Cell* kept = cells_.find(key);
      kept != nullptr && kept->size == option.rect.size() && kept->font == option.font)
    return *kept;

  QStyleOptionViewItem full = option;
  initStyleOption(&full, index);
  const QStyle* style = styleOf(full);
  const QPoint origin = full.rect.topLeft();
  Cell cell;
  cell.size = option.rect.size();
  // The list's font, not the cell's: a sequence header's bold font would never equal option.font,
  // and its cell would be laid out at every paint.
  cell.font = option.font;
  if (full.features & QStyleOptionViewItem::HasDecoration) {
    cell.icon = full.icon;
    cell.iconRect =
        style->subElementRect(QStyle::SE_ItemViewItemDecoration, &full, full.widget).translated(-origin);
  }
  cell.focusRect =
      style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &full, full.widget).translated(-origin);
  // As the style lays a cell's text out: a margin either side, one line centred in the cell's height.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, full.widget) + 1;
  const QRect room =
      style->subElementRect(QStyle::SE_ItemViewItemText, &full, full.widget).adjusted(margin, 0, -margin, 0);
  const QFontMetrics metrics(full.font);
  QString text = full.text;
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  // A text narrower than its room by a pixel is narrower before its width is rounded too: elidedText would
  // return it unchanged, after shaping it once more.
  const int roomWidth = std::max(room.width(), 0);
  int width = metrics.horizontalAdvance(text);
  QString shown = text;
  // In a room of 100 pixels a text of 99 stays whole and one of 100 goes through elidedText. The
  // width is then measured again, because the alignment below needs that of the shown text.
  if (width >= roomWidth || text.contains(kVariantSeparator)) {
    shown = metrics.elidedText(text, full.textElideMode, roomWidth);
    width = metrics.horizontalAdvance(shown);
  }
  cell.text.prepare(shown, full.font);
  // QRect::right() is the last pixel inside, hence the + 1: a room from 10 to 59 and a text 20
  // wide give x = 40.
  int x = room.left();
  if (full.displayAlignment & Qt::AlignRight)
    x = room.right() + 1 - width;
  else if (full.displayAlignment & Qt::AlignHCenter)
    x = room.left() + (room.width() - width) / 2;
  cell.textFont = full.font;
  cell.textAt = QPoint(x, room.top() + (room.height() - metrics.height()) / 2) - origin;

  // Asked only now, because initStyleOption read the cell's text through the model, and that read
  // may have looked the line number up.
  if (!settled(index)) {
    scratch_ = std::move(cell);
    return scratch_;
  }
  return cells_.keep(key, std::move(cell));
}

void ResultsItemPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // This may refer to scratch_, which the next unsettled cell overwrites, so it must not be held
  // beyond this paint.
  const Cell& cell = cellFor(option, index);
  const QStyle* style = styleOf(option);
  const QPoint origin = option.rect.topLeft();
  const bool enabled = (option.state & QStyle::State_Enabled) != 0;
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
  if (!cell.iconRect.isEmpty()) {
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
    cell.icon.paint(painter, cell.iconRect.translated(origin), option.decorationAlignment, mode,
                    (option.state & QStyle::State_Open) ? QIcon::On : QIcon::Off);
  }
  if (!cell.text.text().isEmpty()) {
    QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    // The view draws its other cells with the same painter, so the pen and font are put back
    // afterwards.
    const QPen pen = painter->pen();
    const QFont font = painter->font();
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(cell.textFont);
    cell.text.draw(*painter, cell.textAt + origin, tiles_);
    painter->setFont(font);
    painter->setPen(pen);
  }
  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    // Only the common base part is copied; Qt's assignment leaves the option's type and version
    // alone, so it remains a focus rectangle option.
    focus.QStyleOption::operator=(option);
    focus.rect = cell.focusRect.translated(origin);
    // Some styles draw the frame only when State_KeyboardFocusChange is set.
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor = option.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                                 selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
  }
}

}  // namespace qv::app
