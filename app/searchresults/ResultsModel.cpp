/*
 * Answers the list's questions from the loaded rows and turns each row into text, tooltip, font or
 * icon when a cell is asked for. data reaches the row through rowAt, which may first fill in its
 * line number through lookUpLine; this is why the rows are mutable behind const methods. Sequence
 * headers take their texts from sequenceOf, other rows from sourceOf. clear, append and replace
 * wrap their changes in the model's begin and end calls, which views and the cell painter rely on
 * to drop what they hold.
 */
#include "app/searchresults/ResultsModel.h"

#include <QFont>

#include "core/base/Format.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr const char16_t* kResultColumnTitles[kResultColumnCount] = {u"Source", u"Line", u"Time", u"Match",
                                                                     u"Path"};

}  // namespace

int ResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kResultColumnCount;
}

const ResultRow* ResultsModel::rowAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return nullptr;
  ResultRow& row = rows_[static_cast<std::size_t>(index)];
  // If the callback leaves the number at kLineNotLookedUp, the next call asks again.
  if (row.lineNumber == kLineNotLookedUp && lookUpLine) lookUpLine(row);
  return &row;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !sourceOf) return {};
  const int column = index.column();
  if (role == Qt::TextAlignmentRole) {
    return column == static_cast<int>(ResultColumn::line) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                          : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
  }
  if (role == Qt::DecorationRole) {
    if (column != static_cast<int>(ResultColumn::source) || index.row() < 0 ||
        index.row() >= static_cast<int>(rows_.size()))
      return {};
    // Read directly, not through rowAt, so that asking for an icon starts no line look-up.
    const ResultRow& shown = rows_[static_cast<std::size_t>(index.row())];
    if (shown.isSequenceHeader) return {};
    return icons_.iconFor(sourceOf(shown.source).name);
  }
  // Roles not handled here leave with an empty value before any line is looked up.
  const ResultRow* row = role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::FontRole
                             ? rowAt(index.row())
                             : nullptr;
  if (row == nullptr) return {};
  if (row->isSequenceHeader) {
    const ResultSequence* sequence = sequenceOf ? sequenceOf(row->sequenceIndex) : nullptr;
    if (sequence == nullptr) return {};
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    if (role == Qt::ToolTipRole) return ui::toQString(sequenceCopyText(*sequence, sourceOf));
    return ui::toQString(sequenceHeaderCell(*sequence, static_cast<ResultColumn>(column)));
  }
  // An empty value leaves the row in the list's own font.
  if (role == Qt::FontRole) return {};
  const ResultSource& source = sourceOf(row->source);
  if (role == Qt::ToolTipRole) {
    const std::u16string tip = resultTooltip(*row, source);
    return ui::toQString(row->isSequenceMember ? qv::format(u"Step {} · {}", row->stepIndex + 1, tip) : tip);
  }
  // stepIndex counts from 0 and is shown from 1: index 2 gives "3", two spaces and the source's
  // name.
  if (row->isSequenceMember && column == static_cast<int>(ResultColumn::source))
    return ui::toQString(qv::format(u"{}  {}", row->stepIndex + 1, source.name));
  return ui::toQString(resultCellText(*row, source, static_cast<ResultColumn>(column)));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kResultColumnCount)
    return QAbstractTableModel::headerData(section, orientation, role);
  return ui::toQString(kResultColumnTitles[section]);
}

void ResultsModel::clear() {
  // With no rows there is nothing for views to forget, so no reset is announced.
  if (rows_.empty()) {
    rows_ = {};
    return;
  }
  beginResetModel();
  rows_ = {};  // the room a large session took goes with it
  endResetModel();
}

void ResultsModel::append(std::vector<ResultRow>& more) {
  if (more.empty()) return;
  const int first = static_cast<int>(rows_.size());
  // The last row is inclusive: 3 rows added to 10 are announced as 10 to 12. An empty batch would
  // give a last row before the first, hence the early return.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  endInsertRows();
  more.clear();
}

void ResultsModel::replace(std::vector<ResultRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

}  // namespace qv::app
