#pragma once
// Paints the cells of the Search Results list from what it kept of them: each cell's text, its cut form
// for the cell's width, its icon and where they go are worked out the first time the cell is painted and
// kept until the rows, their data, the width or the font change. A caret move repaints rows the list has
// painted before, and those cost a fill and a drawn text, not a look-up, a measure and a shaping.

#include <QHash>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>

#include "app/views/render/GlyphTileSet.h"
#include "app/views/render/KeptInOrder.h"
#include "app/views/render/PreparedLine.h"

class QAbstractItemModel;

namespace qv::app {

class ResultsItemPainter : public QStyledItemDelegate {
 public:
  explicit ResultsItemPainter(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Lays the cell out and keeps it, as its first paint would, without painting it.
  void layOutAhead(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    cellFor(option, index);
  }
  // Everything kept is made again at the next paint; also when the model changes.
  void forget() { cells_.clear(); }
  void watch(QAbstractItemModel* model);
  std::size_t keptCells() const { return static_cast<std::size_t>(cells_.size()); }

 private:
  struct Cell {
    QSize size;  // the cell's size and the list's font when it was laid out
    QFont font;
    QFont textFont;     // the cell's own (bold for a sequence's header)
    PreparedLine text;  // cut with an ellipsis to the room it has
    QPoint textAt;      // the rest from the cell's top left
    QIcon icon;
    QRect iconRect;  // empty without an icon
    QRect focusRect;
  };

  const Cell& cellFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  static constexpr qsizetype kMostKeptCells = 4096;  // far more than a screen of cells
  mutable KeptInOrder<quint64, Cell> cells_{kMostKeptCells};
  // A cell painted but not kept (its row asks again at its next paint).
  mutable Cell scratch_;
  mutable GlyphTileSet tiles_;
  QAbstractItemModel* watched_ = nullptr;
};

}  // namespace qv::app
