/*
 * Paints a cell as a small bar with its text beside it when the row carries a fraction, and leaves
 * other cells to the standard item painting. The layout is worked out from the cell on each call,
 * so no state is kept.
 */
#include "app/jobsview/JobStatusDelegate.h"

#include <QPainter>

#include <algorithm>

#include "app/jobsview/JobsModel.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Unscaled sizes; paint passes each through the theme's scale.
constexpr int kBarInset = 4;
constexpr int kBarMaxWidth = 70;
constexpr int kBarHeight = 6;
constexpr int kTextGap = 6;

}  // namespace

void JobStatusDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const QVariant progress = index.data(JobsModel::kProgressRole);
  // Selected rows also take the standard path, which keeps their selection colours.
  if (!progress.isValid() || (option.state & QStyle::State_Selected)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const ui::Theme& theme = ui::currentTheme();
  const QRect cell = option.rect;
  painter->save();
  painter->fillRect(cell, option.palette.base());
  const int inset = theme.scale(kBarInset);
  // At scale 1 a 150 wide cell gets a bar of 50, a 300 wide one stops at 70.
  const int width = std::min(cell.width() / 3, theme.scale(kBarMaxWidth));
  const int height = theme.scale(kBarHeight);
  const QRect track(cell.left() + inset, cell.center().y() - height / 2, width, height);
  painter->fillRect(track, theme.border);
  // Clamped so that the fill stays inside the track.
  const int filled = static_cast<int>(std::clamp(progress.toDouble(), 0.0, 1.0) * width);
  painter->fillRect(QRect(track.left(), track.top(), filled, height), theme.accent);
  const QRect textRect(track.right() + theme.scale(kTextGap), cell.top(),
                       std::max(0, cell.right() - track.right() - theme.scale(kTextGap)), cell.height());
  painter->setPen(theme.success);
  painter->setFont(option.font);
  const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                         Qt::ElideRight, textRect.width());
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter->restore();
}

}  // namespace qv::app
