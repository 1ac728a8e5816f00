/*
 * Holds the bounded list of log entries behind a Qt table and turns each entry into cell text,
 * colour and tooltip on request. Rows come in through setRows, which replaces them, or append,
 * which extends them, and both drop from the front once the limit is passed. Each change to the
 * list is bracketed by the matching Qt begin and end calls, so attached views stay in step with
 * it. Lookups by row go through rowAt, which holds the range check.
 */
#include "app/output/OutputModel.h"

#include "core/time/LocalTime.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Indexed by Column, so the order here must follow that enum.
constexpr const char16_t* kHeaders[OutputModel::ColumnCount] = {u"Time", u"Level", u"Message", u"File"};

}  // namespace

void OutputModel::setRows(std::vector<LogEntry> rows) {
  beginResetModel();
  // The entries are moved, not copied. Trimming happens inside the same reset, so a view does not
  // see more than the limit: of 5200 rows the first 200 go.
  rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  while (rows_.size() > kMaxRows) rows_.pop_front();
  endResetModel();
}

bool OutputModel::append(std::vector<LogEntry> rows) {
  // An empty batch must stop here, since Qt's row insertion needs a last row that is not before
  // the first.
  if (rows.empty()) return false;
  const std::size_t after = rows_.size() + rows.size();
  // With 4990 rows, a batch of 10 makes exactly 5000 and is inserted as rows 4990 to 4999. A batch
  // of 20 makes 5010, so the model resets and the 10 oldest rows go.
  if (after > kMaxRows) {
    // The oldest rows go: the whole list is renumbered.
    beginResetModel();
    for (LogEntry& entry : rows) rows_.push_back(std::move(entry));
    while (rows_.size() > kMaxRows) rows_.pop_front();
    endResetModel();
    return true;
  }
  const int first = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), first, static_cast<int>(after) - 1);
  for (LogEntry& entry : rows) rows_.push_back(std::move(entry));
  endInsertRows();
  // Existing rows kept their indexes, so a caller may keep row numbers it remembered.
  return false;
}

const LogEntry* OutputModel::rowAt(int row) const {
  // The negative test comes before the cast, which would turn -1, the row of an invalid index,
  // into a huge number. The pointer returned holds until its row is dropped or setRows replaces
  // the list.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

int OutputModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int OutputModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant OutputModel::data(const QModelIndex& index, int role) const {
  const LogEntry* entry = rowAt(index.row());
  if (entry == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Time:
          // The cell leaves out the date; the tooltip, built by entryLine, has it.
          return ui::toQString(formatLocalTime(entry->time, false, true));
        case Level:
          return ui::toQString(logLevelDisplayName(entry->level));
        case Message:
          return ui::toQString(entry->text);
        case File:
          return ui::toQString(entry->detail);
        default:
          return {};
      }
    // The colour is read from the current theme at each request, so the rows store none. Other
    // levels return nothing and the view uses its own text colour.
    case Qt::ForegroundRole:
      switch (entry->level) {
        case LogLevel::Trace:
        case LogLevel::Debug:
          return ui::currentTheme().textMuted;
        case LogLevel::Warn:
          return ui::currentTheme().warning;
        case LogLevel::Error:
          return ui::currentTheme().error;
        default:
          return {};
      }
    case Qt::ToolTipRole:
      return ui::toQString(entryLine(*entry));
    default:
      return {};
  }
}

QVariant OutputModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
    return {};
  return ui::toQString(kHeaders[section]);
}

std::u16string OutputModel::entryLine(const LogEntry& entry) {
  std::u16string line = formatLocalTime(entry.time, true, true);
  line += u"  ";
  line += logLevelDisplayName(entry.level);
  line += u"  ";
  line += entry.text;
  // Text "Opened" with detail "/tmp/a.log" ends the line as "Opened  |  /tmp/a.log"; without a
  // detail the separator is left out too.
  if (!entry.detail.empty()) {
    line += u"  |  ";
    line += entry.detail;
  }
  return line;
}

}  // namespace qv::app
