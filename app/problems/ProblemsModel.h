#pragma once
// The rows of the Problems view: the view's own sorted copy of the list, as five text columns, the
// severity cell in the theme's error or warning colour and a tooltip with the times of the problem.

#include <QAbstractTableModel>

#include <vector>

#include "core/problems/Problem.h"

namespace qv::app {

class ProblemsModel : public QAbstractTableModel {
 public:
  enum Column { Severity = 0, Description = 1, Source = 2, File = 3, Time = 4, ColumnCount = 5 };

  explicit ProblemsModel(QObject* parent) : QAbstractTableModel(parent) {}

  void setRows(std::vector<Problem> rows);
  const std::vector<Problem>& rows() const { return rows_; }
  // Null for an index beyond the copy.
  const Problem* rowAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The row's tooltip: the description with its count, the file, and when it was first and last seen.
  static std::u16string tooltipOf(const Problem& problem);
  // One copied line: severity, description, source, file and last time, separated by tabs.
  static std::u16string copyLineOf(const Problem& problem);

 private:
  std::vector<Problem> rows_;
};

}  // namespace qv::app
