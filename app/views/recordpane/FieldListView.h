#pragma once
// The Fields list: a table of the record's fields, with a text in the middle when it has no rows.

#include <QTableView>

#include <functional>
#include <string>

namespace qv::app {

class FieldListView : public QTableView {
 public:
  explicit FieldListView(QWidget* parent);

  std::function<std::u16string()> emptyText;
  std::function<void(int row, QPoint screen)> onRowMenu;
  std::function<void(bool backwards)> onTabOut;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
};

}  // namespace qv::app
