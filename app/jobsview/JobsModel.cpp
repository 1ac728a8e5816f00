/*
 * Turns a list of position and id pairs into the cells of a table, looking the job up in the
 * borrowed list on each request, so that cells show its present state without a copy kept here.
 * Cell text, colour, progress and tooltip are all made from the job that jobAt finds. Texts that
 * depend on the time use the value last given to setNow, so it has to be set before touch makes
 * the view ask again.
 */
#include "app/jobsview/JobsModel.h"

#include <QColor>

#include "jobs/jobtexts/JobTexts.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr const char16_t* kJobsHeaders[kJobColumnCount] = {u"Started", u"Job",    u"Description",
                                                           u"Origin",  u"Status", u"Duration"};

std::u16string tooltipLineText(std::u16string text) {
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

}  // namespace

// Only the pointer to the list is kept, so the list must outlive its use here. The reset
// invalidates the view's indexes, including its selection.
void JobsModel::setRows(const JobList* list, std::vector<Row> rows) {
  beginResetModel();
  list_ = list;
  rows_ = std::move(rows);
  endResetModel();
}

const Job* JobsModel::jobAt(int row) const {
  if (list_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
  const Row& entry = rows_[static_cast<std::size_t>(row)];
  const std::vector<Job>& jobs = list_->jobs();
  // The remembered position is a shortcut, trusted only while the id there still matches. If a row
  // holds position 4 and id 17 but position 4 now has id 18, the job is looked up by id instead.
  if (entry.position < jobs.size() && jobs[entry.position].id == entry.id) return &jobs[entry.position];
  return list_->entryOf(entry.id);
}

void JobsModel::touch() {
  // Without rows the last index would be row -1, so nothing is signalled.
  if (!rows_.empty())
    Q_EMIT dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kJobColumnCount - 1));
}

int JobsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JobsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kJobColumnCount;
}

QVariant JobsModel::data(const QModelIndex& index, int role) const {
  const Job* job = jobAt(index.row());
  // A job that left the list gives empty cells until the rows are set again.
  if (job == nullptr) return {};
  const auto column = static_cast<JobColumn>(index.column());
  const ui::Theme& theme = ui::currentTheme();
  switch (role) {
    case Qt::DisplayRole:
      return ui::toQString(jobCellText(*job, column, now_));
    case Qt::TextAlignmentRole:
      return column == JobColumn::Duration ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole:
      if (column == JobColumn::Started && list_ != nullptr && job->instance != list_->instance())
        return theme.textMuted;
      if (column != JobColumn::Status) return {};
      if (job->status == JobStatus::Failed || job->status == JobStatus::Incomplete) return theme.error;
      if (job->status == JobStatus::Running) return theme.success;
      if (job->status == JobStatus::Cancelled) return theme.textMuted;
      return {};
    case kProgressRole:
      // Progress below zero counts as unknown and yields no value, as does a job no longer active.
      return column == JobColumn::Status && job->active() && job->progress >= 0.0 ? QVariant(job->progress)
                                                                                  : QVariant();
    case Qt::ToolTipRole:
      return ui::toQString(tooltipOf(*job));
    default:
      return {};
  }
}

QVariant JobsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kJobColumnCount)
    return {};
  return ui::toQString(kJobsHeaders[section]);
}

std::u16string JobsModel::tooltipOf(const Job& job) const {
  std::u16string text = job.title;
  text += u"\n" + tooltipLineText(job.description);
  text += u"\n" + tooltipLineText(jobOriginText(job.origin));
  text += u"\n" + tooltipLineText(jobStatusText(job));
  text += u"\nStarted " + jobCellText(job, JobColumn::Started, now_);
  if (list_ != nullptr && job.instance != list_->instance()) text += u" - in an earlier Varnek session";
  return text;
}

}  // namespace qv::app
