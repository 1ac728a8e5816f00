/*
 * A row-selecting table view that paints a text when its model is empty and hands row menus and
 * Tab to callbacks, each of which may be unset.
 */
#include "app/views/recordpane/FieldListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "ui/lists/ListEmptyText.h"

namespace qv::app {

FieldListView::FieldListView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(SelectRows);
  setSelectionMode(ExtendedSelection);
  setEditTriggers(NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  setFocusPolicy(Qt::StrongFocus);
}

void FieldListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (!model() || model()->rowCount() > 0 || !emptyText) return;
  QPainter painter(viewport());
  ui::paintListEmptyText(*this, painter, emptyText());
}

void FieldListView::contextMenuEvent(QContextMenuEvent* event) {
  if (!onRowMenu) return;
  // The row is -1 when the click hits no row, or when the menu key is pressed with no current row,
  // so onRowMenu has to accept that.
  const int row =
      event->reason() == QContextMenuEvent::Keyboard ? currentIndex().row() : rowAt(event->pos().y());
  onRowMenu(row, event->globalPos());
}

void FieldListView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && onTabOut) {
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held.
    onTabOut(event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier));
    return;
  }
  QTableView::keyPressEvent(event);
}

bool FieldListView::focusNextPrevChild(bool next) {
  // Qt tries this before keyPressEvent; returning false lets Tab reach onTabOut.
  return onTabOut ? false : QTableView::focusNextPrevChild(next);
}

}  // namespace qv::app
