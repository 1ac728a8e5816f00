#pragma once
// The rows of the Jobs view: positions in the frame's job list with the id each had, so a row whose job
// moved is found again by its id. Six text columns; the Started column of an earlier session's job is
// muted and the Status column coloured by the state.

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include "jobs/joblist/JobList.h"

namespace qv::app {

class JobsModel : public QAbstractTableModel {
 public:
  struct Row {
    std::size_t position = 0;
    std::uint64_t id = 0;
  };
  // The job of the row's progress bar, for the status delegate.
  static constexpr int kProgressRole = Qt::UserRole + 1;

  explicit JobsModel(QObject* parent) : QAbstractTableModel(parent) {}

  void setRows(const JobList* list, std::vector<Row> rows);
  const std::vector<Row>& rows() const { return rows_; }
  // The row's job, or null when it left the list.
  const Job* jobAt(int row) const;
  void setNow(std::int64_t now) { now_ = now; }
  // Repaints every cell: durations and bars move while jobs run.
  void touch();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The row's tooltip: title, description, origin, status and when it started.
  std::u16string tooltipOf(const Job& job) const;

 private:
  const JobList* list_ = nullptr;
  std::vector<Row> rows_;
  std::int64_t now_ = 0;
};

}  // namespace qv::app
