/*
 * Presents a copied list of problems as a flat, read-only table for Qt views, one row per problem.
 * New contents arrive only as a whole through setRows; the views then ask for texts, colours and
 * tooltips, which are built on each request and not stored. The tooltip and copy texts come from a
 * problem alone, without a row.
 */
#include "app/problems/ProblemsModel.h"

#include <QColor>

#include "core/base/Format.h"
#include "core/text/lists/JoinedText.h"
#include "core/time/LocalTime.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Indexed by column number, so the order must match the column constants used in data.
constexpr const char16_t* kProblemsHeaders[ProblemsModel::ColumnCount] = {u"Severity", u"Description",
                                                                          u"Source", u"File", u"Time"};

}  // namespace

// The reset calls must enclose the swap. A reset invalidates the indexes views hold, so a
// selection has to be restored by the caller.
void ProblemsModel::setRows(std::vector<Problem> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Null for a row outside the list, including the -1 of an invalid index. The pointer holds only
// until the next setRows.
const Problem* ProblemsModel::rowAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

// Qt asks for children of cells too; a valid parent has none, which keeps the table flat.
int ProblemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProblemsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProblemsModel::data(const QModelIndex& index, int role) const {
  const Problem* problem = rowAt(index.row());
  if (problem == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Severity:
          return ui::toQString(problemSeverityName(problem->severity));
        case Description:
          return ui::toQString(describeProblem(*problem));
        case Source:
          return ui::toQString(problemSourceName(problem->source));
        case File:
          return ui::toQString(problem->file);
        case Time:
          return ui::toQString(formatLocalTime(problem->lastSeen, false, false));
        default:
          return {};
      }
    case Qt::ForegroundRole:
      if (index.column() != Severity) return {};
      // The theme is read at each request, so a repaint picks up new colours without new rows.
      return problem->isError() ? ui::currentTheme().error : ui::currentTheme().warning;
    case Qt::ToolTipRole:
      return ui::toQString(tooltipOf(*problem));
    default:
      return {};
  }
}

QVariant ProblemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
    return {};
  return ui::toQString(kProblemsHeaders[section]);
}

std::u16string ProblemsModel::tooltipOf(const Problem& problem) {
  std::u16string tip = describeProblem(problem);
  // A problem without a file gets no blank line: its tooltip goes straight from description to
  // times.
  if (!problem.file.empty()) tip += u"\n" + problem.file;
  tip += format(u"\nFirst seen {}, last {}", formatLocalTime(problem.firstSeen, true, false),
                formatLocalTime(problem.lastSeen, true, false));
  return tip;
}

std::u16string ProblemsModel::copyLineOf(const Problem& problem) {
  const std::u16string description = describeProblem(problem);
  const std::u16string time = formatLocalTime(problem.lastSeen, true, false);
  // The fields follow the column order of the table.
  return joinTabSeparated({problemSeverityName(problem.severity), description,
                           problemSourceName(problem.source), problem.file, time});
}

}  // namespace qv::app
