#pragma once
// The results of the shown session as the list asks for them: a virtual table over the loaded rows, so
// that the list makes no widget per result and asks only for the cells it paints.

#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "app/searchresults/ResultRow.h"
#include "app/searchresults/ResultTexts.h"
#include "ui/icons/FileIconCache.h"

namespace qv::app {

class ResultsModel : public QAbstractTableModel {
 public:
  explicit ResultsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // The source of a row; set by the view before any row is added.
  std::function<const ResultSource&(std::int32_t source)> sourceOf;
  // Looks a row's line number up once; empty when lines are never looked up.
  std::function<void(ResultRow& row)> lookUpLine;
  // The sequence of a header or member row; null outside the view's sequences.
  std::function<const ResultSequence*(std::uint32_t index)> sequenceOf;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void clear();
  // Adds rows at the end without touching those shown.
  void append(std::vector<ResultRow>& more);
  // The rows in a new order (or new rows altogether): the list forgets what it showed.
  void replace(std::vector<ResultRow> rows);
  std::vector<ResultRow>& rows() { return rows_; }
  const std::vector<ResultRow>& rows() const { return rows_; }
  // The row with its line number looked up; null outside the rows.
  const ResultRow* rowAt(int index) const;

 private:
  mutable std::vector<ResultRow> rows_;
  // The Source column's file-type icons, once per extension.
  mutable ui::FileIconCache icons_;
};

}  // namespace qv::app
