#pragma once
// The list of the Search Results view: a table over the view's model that says in its middle why it is
// empty when it has no rows. Its cells are painted from what the list kept of them; the rows just above
// and below the shown ones are laid out while the list is idle, so the row a caret move brings in next
// is painted from what was kept too.

#include <QTableView>
#include <QTimer>

namespace qv::app {

class ResultsItemPainter;

class ResultsTable : public QTableView {
 public:
  explicit ResultsTable(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  void setEmptyText(const QString& text);
  const QString& emptyText() const { return emptyText_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void layOutNextRows();

  QString emptyText_;
  ResultsItemPainter* cells_ = nullptr;
  QTimer ahead_;
};

}  // namespace qv::app
