#pragma once
// The Status cell of a running job with a known fraction: a small progress bar, then the status text.

#include <QStyledItemDelegate>

namespace qv::app {

class JobStatusDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qv::app
