/*
 * Paints an item through the base class, then lays a framed badge over column 0, and can add a
 * line to the item's tooltip. The badge text is asked from a callback on each paint and never
 * cached, so a plain repaint shows a changed badge. The tooltip's extra line comes from a second
 * callback, which may stay unset.
 */
#include "app/explorer/ExplorerBadgeDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kBadgeSidePadding = 3;
constexpr int kBadgeInset = 2;
constexpr int kBadgeAfterText = 4;
constexpr int kBadgeFromColumnEnd = 10;

}  // namespace

ExplorerBadgeDelegate::ExplorerBadgeDelegate(Place place, BadgeOf badgeOf, QObject* parent)
    : QStyledItemDelegate(parent), place_(place), badgeOf_(std::move(badgeOf)) {}

void ExplorerBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (index.column() != 0 || !badgeOf_) return;
  const std::u16string badge = badgeOf_(index);
  if (badge.empty()) return;
  const ui::Theme& theme = ui::currentTheme();
  const QFont font = theme.uiSmallFont ? *theme.uiSmallFont : option.font;
  const QFontMetrics metrics(font);
  const QString text = ui::toQString(badge);
  const int width = metrics.horizontalAdvance(text) + 2 * theme.scale(kBadgeSidePadding);
  // At least 1, so a row thinner than the two insets still gives a frame of positive height.
  const int height = std::max(1, option.rect.height() - 2 * theme.scale(kBadgeInset));
  int left = 0;
  if (place_ == Place::AfterText) {
    QStyleOptionViewItem item = option;
    // The base paint works on its own copy of the option, so the text and font needed for
    // measuring are filled in again here.
    initStyleOption(&item, index);
    const QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    const int advance = QFontMetrics(item.font).horizontalAdvance(item.text);
    // Elided text is capped at its rectangle: with left 20, width 100, a text advance of 140 and a
    // scaled gap of 4, the badge starts at 124, not 164.
    left = textRect.left() + std::min(advance, textRect.width()) + theme.scale(kBadgeAfterText);
  } else {
    left = option.rect.right() - theme.scale(kBadgeFromColumnEnd) - width;
  }
  const QRect frame(left, option.rect.top() + theme.scale(kBadgeInset), width, height);
  const QColor colour = badge == u"AI-" ? theme.warning : theme.accent;
  painter->save();
  painter->setPen(colour);
  painter->setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
  // shrunk to keep the outline inside the frame.
  painter->drawRect(frame.adjusted(0, 0, -1, -1));
  painter->setFont(font);
  painter->drawText(frame, Qt::AlignCenter, text);
  painter->restore();
}

bool ExplorerBadgeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event != nullptr && event->type() == QEvent::ToolTip && extraTip && index.isValid()) {
    const std::u16string extra = extraTip(index);
    if (!extra.empty()) {
      QString tip = index.data(Qt::ToolTipRole).toString();
      if (!tip.isEmpty()) tip += QLatin1Char('\n');
      tip += ui::toQString(extra);
      QToolTip::showText(event->globalPos(), tip, view);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace qv::app
