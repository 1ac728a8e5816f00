#pragma once
// The list of the Search Results view: a table over the view's model that says in its middle why it is
// empty when it has no rows.

#include <QTableView>

namespace qv::app {

class ResultsTable : public QTableView {
 public:
  explicit ResultsTable(QWidget* parent = nullptr);

  void setEmptyText(const QString& text);
  const QString& emptyText() const { return emptyText_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString emptyText_;
};

}  // namespace qv::app
