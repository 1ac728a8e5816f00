#pragma once
// The Fields list's rows: no texts are held, each cell is asked of the pane when the list shows it.

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <string>
#include <vector>

namespace qv::app {

class FieldListModel : public QAbstractTableModel {
 public:
  struct Column {
    std::u16string title;
    int width = 0;
  };

  explicit FieldListModel(QObject* parent) : QAbstractTableModel(parent) {}

  void setColumns(std::vector<Column> columns);
  void setRowCount(int rows);
  const std::vector<Column>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  std::function<std::u16string(int row, int column)> cellText;
  std::function<QColor(int column)> cellColour;

 private:
  std::vector<Column> columns_;
  int rows_ = 0;
};

}  // namespace qv::app
