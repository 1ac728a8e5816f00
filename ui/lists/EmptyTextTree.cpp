/*
 * Shows a message on a tree widget's viewport while it has no top-level items.
 */
#include "ui/lists/EmptyTextTree.h"

#include <QPainter>

#include "ui/base/QtText.h"
#include "ui/lists/ListEmptyText.h"

namespace qv::ui {

void EmptyTextTree::setEmptyText(const QString& text) {
  if (text == emptyText_) return;
  emptyText_ = text;
  // Without this, the old message would stay until something else caused a repaint.
  viewport()->update();
}

void EmptyTextTree::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (topLevelItemCount() != 0 || emptyText_.isEmpty()) return;
  QPainter painter(viewport());
  paintListEmptyText(*this, painter, fromQString(emptyText_));
}

}  // namespace qv::ui
