#include "app/searchresults/ResultsTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

#include "app/searchresults/ResultsHeader.h"
#include "app/searchresults/ResultsItemPainter.h"
#include "app/searchresults/ResultsScrollBar.h"
#include "ui/base/QtText.h"
#include "ui/lists/ListEmptyText.h"

namespace qv::app {
namespace {

// After a paint, once the list has been idle this long: key repeats do not wait for rows laid out ahead.
constexpr int kAheadDelayMs = 20;

}  // namespace

ResultsTable::ResultsTable(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setShowGrid(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  // Every row is one line high: the list never measures a row, however many there are.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setHorizontalHeader(new ResultsHeader(this));
  setVerticalScrollBar(new ResultsScrollBar(this));
  cells_ = new ResultsItemPainter(this);
  setItemDelegate(cells_);
  ahead_.setSingleShot(true);
  ahead_.setInterval(kAheadDelayMs);
  QObject::connect(&ahead_, &QTimer::timeout, this, [this] { layOutNextRows(); });
}

void ResultsTable::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  cells_->watch(model);
}

void ResultsTable::changeEvent(QEvent* event) {
  // A new style or font lays every cell out again.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) cells_->forget();
  QTableView::changeEvent(event);
}

void ResultsTable::setEmptyText(const QString& text) {
  if (text == emptyText_) return;
  emptyText_ = text;
  viewport()->update();
}

void ResultsTable::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (model() != nullptr && model()->rowCount() != 0) ahead_.start();
  if (model() == nullptr || model()->rowCount() != 0 || emptyText_.isEmpty()) return;
  QPainter painter(viewport());
  ui::paintListEmptyText(*this, painter, ui::fromQString(emptyText_));
}

void ResultsTable::layOutNextRows() {
  const QAbstractItemModel* rows = model();
  if (rows == nullptr || !isVisible() || itemDelegate() != cells_) return;
  const int count = rows->rowCount();
  const int first = rowAt(0);
  if (count == 0 || first < 0) return;
  int last = rowAt(viewport()->height() - 1);
  if (last < 0) last = count - 1;
  // Two rows either side: a move onto a row cut by the list's edge scrolls it in whole, and the next one
  // with it. Each cell with the options the list paints it with; only its size and font decide what is kept.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  for (const int row : {first - 2, first - 1, last + 1, last + 2}) {
    if (row < 0 || row >= count || isRowHidden(row)) continue;
    for (int column = 0; column < rows->columnCount(); ++column) {
      if (isColumnHidden(column)) continue;
      const QModelIndex index = rows->index(row, column);
      option.rect = visualRect(index);
      if (option.rect.isEmpty()) continue;
      cells_->layOutAhead(option, index);
    }
  }
}

}  // namespace qv::app
