// The picker's Selected list: one row per selected metric with the swatch of the colour its series
// would be drawn in, its label under the chosen counter-name language, its counter path and whether
// this computer has it; the caption, the buttons that act on rows, and the rows' info tips.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/metricspicker/SeriesSwatch.h"
#include "app/views/metrics/CounterNameTooltip.h"
#include "app/views/metrics/MetricLanes.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/styles/SeriesColors.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// This system's names of a metric's object and counter, when the catalogue answers know them.
CounterNames localMetricNames(const MetricDefinition& metric, const qv::CatalogState& known) {
  // Either name stays empty when it is unknown: both if the catalogue answers have no such object,
  // the counter alone if none of the object's entries matches. The loop has no early exit, so the
  // last matching entry decides.
  CounterNames names;
  const qv::CatalogState::Object* object = findCatalogObject(metric, known);
  if (object == nullptr) return names;
  names.object = object->name;
  for (const CatalogEntry& counter : object->counters)
    if (catalogNameMatches(counter, metric.counter, metric.localized)) names.counter = counter.name;
  return names;
}

}  // namespace

// Gives row indices in ascending order. Row i stands for selection_.metrics()[i], because
// refreshSelected() adds the rows in that order, so callers use the result directly as indices
// into the selection.
std::vector<std::size_t> CMetricPickerDlg::chosenRows() const {
  std::vector<std::size_t> rows;
  for (int row = 0; row < selectedList_->topLevelItemCount(); ++row)
    if (selectedList_->topLevelItem(row)->isSelected()) rows.push_back(static_cast<std::size_t>(row));
  return rows;
}

// Builds one line per fact, the last one only for a metric kept under its localized names. The
// state is passed in because refreshSelected() has already worked it out for the row; style and
// names are looked up here.
std::u16string CMetricPickerDlg::selectedTooltip(const MetricDefinition& metric,
                                                 MetricAvailability state) const {
  const SeriesStyle style = selection_.styles().get(metric.key);
  const CounterNames local = localMetricNames(metric, known_);
  std::u16string text = metricLabel(metric, style.alias, {local.object, local.counter}, nameMode_);
  text += u"\n" + counterNameTooltip(metric, local);
  text += u"\n" + counterPath(metric);
  text += u"\n" + std::u16string(metricAvailabilityText(state));
  text += u"\nColor: " + (style.hasColor ? seriesColorName(style.color) : std::u16string(u"Auto")) +
          u" (click the swatch to change it)";
  if (metric.localized) text += u"\nkept in this system's language (no English name was found)";
  return text;
}

void CMetricPickerDlg::refreshSelected() {
  // Must be read before clear() deletes the items. What is kept is the row index, not the metric,
  // so an index past the end of a shorter selection is dropped when the rows are marked again.
  const std::vector<std::size_t> chosen = chosenRows();
  const std::vector<MetricDefinition>& metrics = selection_.metrics();
  const SeriesStyles& styles = selection_.styles();
  // The colours a view of the selection would give its series, on this theme's background.
  const std::vector<std::uint32_t> colors =
      assignSeriesColors(metrics, styles, buildMetricLanes(metrics, {}, styles.overlay),
                         metricAutoPalette(ui::currentTheme().dark));
  const int side = selectedList_->iconSize().width();
  std::size_t unavailable = 0;
  bool checking = false;
  {
    // Keeps the list's signals quiet while it is emptied and refilled, so that no selection
    // handler sees a half-built list. The scope ends before onListsChanged() is called.
    const QSignalBlocker blocker(selectedList_);
    selectedList_->clear();
    for (std::size_t i = 0; i < metrics.size(); ++i) {
      const MetricDefinition& metric = metrics[i];
      const MetricAvailability state = metricAvailability(metric, known_);
      checking = checking || state == MetricAvailability::Checking;
      // Relies on the order of the enum's values: PinnedGone and whatever ranks above it count as
      // unavailable. A new state has to be placed with this comparison in mind.
      if (static_cast<int>(state) >= static_cast<int>(MetricAvailability::PinnedGone)) ++unavailable;
      const SeriesStyle style = styles.get(metric.key);
      const CounterNames local = localMetricNames(metric, known_);
      auto* item = new QTreeWidgetItem(
          selectedList_,
          {ui::toQString(style.hasColor ? seriesColorName(style.color) : std::u16string(u"Auto")),
           ui::toQString(metricLabel(metric, style.alias, {local.object, local.counter}, nameMode_)),
           ui::toQString(counterPath(metric)), ui::toQString(std::u16string(metricAvailabilityText(state)))});
      // colors runs parallel to metrics. The swatch shows the colour the series would get even
      // when the text beside it says Auto.
      item->setIcon(0, seriesSwatchIcon(colors[i], side));
      const QString tip = ui::toQString(selectedTooltip(metric, state));
      for (int column = 0; column < 4; ++column) item->setToolTip(column, tip);
    }
    for (std::size_t row : chosen)
      if (row < metrics.size()) selectedList_->topLevelItem(static_cast<int>(row))->setSelected(true);
  }
  // The ampersand marks the access key, which is why the set's title has to be escaped. With a set
  // titled Disk and three metrics, one of them unavailable, the caption reads "Selected - Disk (3
  // counters, 1 unavailable):".
  std::u16string caption = u"Selec&ted";
  if (selection_.hasSet()) caption += u" - " + ui::escapeMenuText(selection_.title());
  if (!metrics.empty()) {
    caption += format(u" ({} counter{}", metrics.size(), metrics.size() == 1 ? u"" : u"s");
    if (unavailable > 0) caption += format(u", {} unavailable", unavailable);
    caption += u")";
  }
  selectedCaption_->setText(ui::toQString(caption + u":"));
  // With nothing unavailable the hint keeps its text, for example the description put there by
  // showSetDescription().
  if (unavailable > 0)
    hint_->setText(
        QStringLiteral("Unavailable metrics stay in the set (another computer may have them) and are not "
                       "collected here. A pinned process that is gone needs Choose Process."));
  onListsChanged();
  // Asked last, when the rows are in place, and only while some metric is still Checking;
  // otherwise every refresh would ask again.
  if (checking) requestAvailability();
}

void CMetricPickerDlg::updateButtons() {
  const bool empty = selection_.metrics().empty();
  const std::vector<std::size_t> rows = chosenRows();
  // One process row among the chosen ones is enough, since chooseProcessForRows() passes over the
  // others. The size check comes first so that a row the selection does not have is never used as
  // an index.
  const bool processRow = std::any_of(rows.begin(), rows.end(), [this](std::size_t row) {
    return row < selection_.metrics().size() && hasProcessPolicy(selection_.metrics()[row]);
  });
  remove_->setEnabled(!rows.empty());
  clear_->setEnabled(!empty);
  chooseProcess_->setEnabled(processRow);
  // Save writes back to the loaded set, so it needs a set that is not built in, has changed and
  // still holds metrics.
  save_->setEnabled(selection_.hasSet() && !selection_.builtIn() && selection_.isChanged() && !empty);
  saveAs_->setEnabled(!empty && context_.store != nullptr);
  load_->setEnabled(chosenSet().has_value());
  // OK is also enabled with nothing selected, as long as metrics are listed or a set is chosen.
  ok_->setEnabled(!empty || !listedMetrics().empty() || chosenSet().has_value());
}

}  // namespace qv::app
