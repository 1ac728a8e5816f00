#pragma once
// The rows of the Output view: copies of application-log entries, oldest first, at most 5000, as four
// text columns; Trace and Debug rows muted, warnings and errors in their theme colours.

#include <QAbstractTableModel>

#include <deque>
#include <string>
#include <vector>

#include "core/log/LogSink.h"

namespace qv::app {

class OutputModel : public QAbstractTableModel {
 public:
  enum Column { Time = 0, Level = 1, Message = 2, File = 3, ColumnCount = 4 };
  static constexpr std::size_t kMaxRows = 5'000;

  explicit OutputModel(QObject* parent) : QAbstractTableModel(parent) {}

  void setRows(std::vector<LogEntry> rows);
  // Appends, then drops the oldest rows beyond kMaxRows; whether any were dropped (indexes moved).
  bool append(std::vector<LogEntry> rows);
  const std::deque<LogEntry>& rows() const { return rows_; }
  const LogEntry* rowAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // "YYYY-MM-DD HH:MM:SS.mmm  Level  text", with "  |  path" when the entry has a path.
  static std::u16string entryLine(const LogEntry& entry);

 private:
  std::deque<LogEntry> rows_;
};

}  // namespace qv::app
