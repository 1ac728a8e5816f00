/*
 * Turns a snapshot of panel rows into what a Qt table view asks for: cell texts, tooltips,
 * alignment, colours and headings. setRows replaces the rows together with the time, the live flag
 * and the name display they are to be read with, and the other methods work from these members and
 * the current theme. data() checks the index and hands the text roles to cellText and tooltipOf,
 * which both take a row's name from labelOf. No metric service is asked here, so the texts stay as
 * they are until the next setRows.
 */
#include "app/metricspanel/MetricsPanelModel.h"

#include <algorithm>

#include "app/views/metrics/CounterNameTooltip.h"
#include "core/base/Format.h"
#include "metrics/definition/MetricNames.h"
#include "search/describe/MetricValueText.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Indexed by Column, so the order must follow the enum. The array is sized by ColumnCount: a
// column added without a heading here would get a null pointer.
const char16_t* const kPanelHeaders[MetricsPanelModel::ColumnCount] = {
    u"Metric", u"Now", u"Min", u"Avg", u"Max", u"State", u"Collected for", u"Last 5 minutes"};

// Relies on Now, Min, Avg and Max being consecutive in the enum: columns 1 to 4 align right, 0 and
// 5 to 7 left.
bool rightAligned(int column) {
  return column >= MetricsPanelModel::Now && column <= MetricsPanelModel::Max;
}

}  // namespace

void MetricsPanelModel::setRows(std::vector<MetricsPanelRow> rows, std::int64_t now, bool live,
                                std::uint8_t nameDisplay) {
  // The whole model is reset, and views drop their selection and current index on that, so a
  // caller that wants to keep them has to restore them after this call.
  beginResetModel();
  rows_ = std::move(rows);
  now_ = now;
  live_ = live;
  nameDisplay_ = nameDisplay;
  endResetModel();
}

std::u16string MetricsPanelModel::labelOf(const MetricsPanelRow& row) const {
  const MetricLocalNames local{row.info.localNames.object, row.info.localNames.counter};
  return metricLabel(row.info.definition, {}, local, static_cast<MetricNameDisplay>(nameDisplay_));
}

std::u16string MetricsPanelModel::cellText(int rowIndex, int column) const {
  if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= rows_.size()) return {};
  const MetricsPanelRow& row = rows_[static_cast<std::size_t>(rowIndex)];
  const MetricUnit unit = row.info.definition.unit;
  // Without a single value in the range there is no minimum, average or maximum to show; the three
  // cells then stay empty instead of reading as a number.
  const bool hasStats = row.stats.withValue > 0;
  switch (column) {
    case Metric:
      return labelOf(row);
    case Now:
      // A newest sample that is not Valid shows a dash, even while Min, Avg and Max still have
      // numbers from earlier samples.
      if (!row.info.newest || row.info.newest->quality != MetricQuality::Valid) return u"-";
      return formatMetricValue(row.info.newest->value, unit);
    case Min:
      return hasStats ? formatMetricValue(row.stats.minimum, unit) : std::u16string();
    case Avg:
      return hasStats ? formatMetricValue(row.stats.average, unit) : std::u16string();
    case Max:
      return hasStats ? formatMetricValue(row.stats.maximum, unit) : std::u16string();
    case State:
      return metricsPanelStateText(row, now_, live_);
    case CollectedFor:
      return metricsPanelCollectedText(row);
    // The Sparkline column ends here as well: it has no text.
    default:
      return {};
  }
}

std::u16string MetricsPanelModel::tooltipOf(const MetricsPanelRow& row) const {
  const MetricDefinition& metric = row.info.definition;
  std::u16string text = labelOf(row);
  text += u"\n" + counterNameTooltip(metric, row.info.localNames);
  text += u"\n" + counterPath(metric);
  if (metric.policy == MetricPolicy::FollowName)
    text += u"\nfollows the process by its name (a restart continues the series, marked)";
  else if (metric.policy == MetricPolicy::PinPid)
    text += format(u"\npinned to PID {}", metric.pid);
  if (row.info.lastProcessId != 0) text += format(u"\nPID now: {}", row.info.lastProcessId);
  if (metric.localized) text += u"\nstored with this system's names (no English name was found)";
  if (!row.info.statusText.empty()) text += u"\n" + row.info.statusText;
  return text;
}

int MetricsPanelModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so any valid parent must answer 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MetricsPanelModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant MetricsPanelModel::data(const QModelIndex& index, int role) const {
  // The row is compared with the rows held now, since an index kept from before a reset may point
  // past the end.
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
  const MetricsPanelRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return ui::toQString(cellText(index.row(), index.column()));
    case Qt::ToolTipRole:
      return ui::toQString(tooltipOf(row));
    case Qt::TextAlignmentRole:
      return static_cast<int>((rightAligned(index.column()) ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignVCenter);
    case Qt::ForegroundRole: {
      const ui::Theme& theme = ui::currentTheme();
      // Tested before the quality, so a stopped series is muted in all its columns even when its
      // last sample failed.
      if (row.info.intervalMs == 0) return theme.textMuted;
      // Only the State cell shows a failure by colour, and warming up counts as muted, not as an
      // error. The empty answer below leaves the view's own colour.
      if (index.column() == State && row.info.newest && row.info.newest->quality != MetricQuality::Valid)
        return row.info.newest->quality == MetricQuality::WarmingUp ? theme.textMuted : theme.error;
      return {};
    }
    default:
      return {};
  }
}

QVariant MetricsPanelModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
    return {};
  return ui::toQString(kPanelHeaders[section]);
}

}  // namespace qv::app
