#include "app/searchresults/ResultsTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

#include "app/searchresults/ResultsHeader.h"
#include "app/searchresults/ResultsItemPainter.h"
#include "ui/base/QtText.h"
#include "ui/lists/ListEmptyText.h"

namespace qv::app {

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
  cells_ = new ResultsItemPainter(this);
  setItemDelegate(cells_);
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
  if (model() == nullptr || model()->rowCount() != 0 || emptyText_.isEmpty()) return;
  QPainter painter(viewport());
  ui::paintListEmptyText(*this, painter, ui::fromQString(emptyText_));
}

}  // namespace qv::app
