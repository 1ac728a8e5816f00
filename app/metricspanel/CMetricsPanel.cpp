/*
 * Shows the metrics being collected as a table under a painted status band, and lets the user edit
 * the panel's own list. The panel owns no metrics: list, interval, service and most actions are
 * reached through callbacks, and many of these may be unset. Samples, edits and header actions
 * lead to refresh(), which rebuilds the rows and restores the selection by metric key. Keyboard,
 * drag and context menu events of the table arrive through eventFilter. Pausing freezes the
 * displayed time and the rows, while collection goes on.
 */
#include "app/metricspanel/CMetricsPanel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

#include "app/metricspanel/MetricRemoval.h"
#include "app/metricspanel/MetricsPanelModel.h"
#include "app/metricspanel/MetricsSparklineDelegate.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "core/text/lists/JoinedText.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "ui/base/QtText.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/ListSelection.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr char16_t kMetricsEmptyText[] =
    u"Nothing is collected. Add counters, Host Basics or Process Diagnostics - nothing is sampled until you "
    u"do.";
// One width per model column, in the model's column order and before theme scaling.
constexpr int kMetricsColumnWidths[MetricsPanelModel::ColumnCount] = {230, 90, 80, 80, 80, 150, 150, 220};
constexpr int kStatusBandDip = 24;
constexpr int kStatusTimerMs = 1000;
// The position in this table is also the offset of the header action's id, so reordering it
// changes what an id means.
constexpr std::array<std::uint32_t, 4> kHistoryMinutes = {5, 15, 30, 60};

// The context menu's own ids; the interval and history items share the header actions' ids.
constexpr int kMenuOpen = 1;
constexpr int kMenuRemove = 2;
constexpr int kMenuCopy = 3;
constexpr int kMenuAddCounters = 4;
constexpr int kMenuHostBasics = 5;
constexpr int kMenuProcessDiagnostics = 6;
constexpr int kMenuRemoveStopped = 7;
constexpr int kMenuAddToActive = 8;
// Three ids, 40 to 42, one per way of showing counter names.
constexpr int kMenuNamesFirst = 40;
constexpr int kMenuViewFirst = 100;  // to 199: one open Metrics View each
// Caps the views listed in the submenu, so that their ids stay within 100 to 199.
constexpr std::size_t kMenuViews = 100;

// Without `checked` the item is a plain command; with it, true or false, it is an option that can
// carry a tick. The id travels as the action's data and comes back in showContextMenu.
void addChecked(QMenu& menu, int id, const std::u16string& text, bool enabled,
                std::optional<bool> checked = {}) {
  QAction* action = menu.addAction(ui::toQString(text));
  action->setData(id);
  action->setEnabled(enabled);
  if (checked) {
    action->setCheckable(true);
    action->setChecked(*checked);
  }
}

}  // namespace

CMetricsPanel::CMetricsPanel(MetricsPanelCallbacks callbacks) : callbacks_(std::move(callbacks)) {}

CMetricsPanel::~CMetricsPanel() = default;

std::u16string CMetricsPanel::description() const {
  return u"The system's and processes' counters collected now - your list here, metric alerts, conditional "
         u"monitors and AI clients' monitoring - with their latest values; open one as a chart.";
}

// Counts the panel's own list, not the rows on show. An empty list gives an empty text instead of
// "0".
std::u16string CMetricsPanel::badge() const {
  const std::size_t count = ownList().size();
  return count == 0 ? std::u16string() : format(u"{}", count);
}

// The existence of list_ marks the window as built, so a second call returns the same widget
// without building it again.
QWidget* CMetricsPanel::createWindow(QWidget* parent) {
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QString::fromLatin1(kWindowClass));
  OnCreate();
  return this;
}

void CMetricsPanel::OnCreate() {
  list_ = new ResultsTable(this);
  model_ = new MetricsPanelModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new MetricsSparklineDelegate(*model_, callbacks_.metricService, list_));
  list_->setEmptyText(ui::toQString(kMetricsEmptyText));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->horizontalHeader()->setSectionsMovable(true);
  // Both objects are watched because Qt delivers key presses to the table itself but mouse events
  // to its viewport.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  const ui::Theme& theme = ui::currentTheme();
  for (int column = 0; column < MetricsPanelModel::ColumnCount; ++column)
    list_->horizontalHeader()->resizeSection(column, theme.scale(kMetricsColumnWidths[column]));
  QObject::connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { openSelection(); });
  statusTimer_ = new QTimer(this);
  statusTimer_->setInterval(kStatusTimerMs);
  // Repaints just the band each second, so that the age of the latest sample keeps counting
  // between samples.
  QObject::connect(statusTimer_, &QTimer::timeout, this,
                   [this] { update(QRect(0, 0, width(), statusHeight())); });
  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  // Comes last, as it needs the list, the model and the theme's font. Being forced, it also tells
  // the header about its actions.
  refresh(true);
}

int CMetricsPanel::statusHeight() const {
  return ui::currentTheme().scale(kStatusBandDip);
}

void CMetricsPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize can arrive before OnCreate has made the list. The height is kept from going negative:
  // a panel lower than the status band gives the list a height of 0.
  if (list_ != nullptr)
    list_->setGeometry(0, statusHeight(), width(), std::max(0, height() - statusHeight()));
}

// Asked for anew each time rather than kept, so a change made elsewhere is seen at the next call.
// Without the callback the list is empty.
std::vector<MetricDefinition> CMetricsPanel::ownList() const {
  return callbacks_.panelMetrics ? callbacks_.panelMetrics() : std::vector<MetricDefinition>{};
}

std::int64_t CMetricsPanel::ownInterval() const {
  return callbacks_.panelInterval ? callbacks_.panelInterval() : 1000;
}

// While paused this stays at the moment of pausing, so that a forced refresh still builds the rows
// for that time. Live, it follows the service's clock, or is 0 without a service.
std::int64_t CMetricsPanel::panelTime() const {
  if (paused_) return pausedAt_;
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  return service != nullptr ? service->now() : 0;
}

std::vector<HeaderAction> CMetricsPanel::headerActions() const {
  // Works before the window is built, when there is no model and so no rows.
  const bool hasRows = model_ != nullptr && !model_->rows().empty();
  std::vector<HeaderAction> actions = {
      {kActionAddCounters,
       0xE710,
       u"Add counters... (nothing is collected until you add some)",
       true,
       false,
       false,
       {}},
      {kActionOpen, 0xE8A7, u"Open in Metrics View (Enter)", hasRows || !ownList().empty(), false, false, {}},
      {kActionPause,
       paused_ ? char16_t{0xE768} : char16_t{0xE769},
       paused_ ? u"Go Live" : u"Pause the display (collection continues)",
       true,
       paused_,
       false,
       {}},
      {kActionRemove, 0xE74D, u"Remove the selected metrics (Delete)", hasRows, false, false, {}},
      {kActionCopy, 0xE8C8, u"Copy (Ctrl+C)", hasRows, false, false, {}},
      {kActionHostBasics, 0, u"Add Host Basics (CPU, available and committed memory, disk)", true, false,
       true, u"Add &Host Basics"},
      {kActionProcessDiagnostics, 0,
       u"Add Process Diagnostics for a process (CPU, memory, threads, handles, I/O)", true, false, true,
       u"Add &Process Diagnostics..."},
  };
  const std::int64_t interval = ownInterval();
  // The action's id encodes the position in kMetricIntervalsMs; runHeaderAction subtracts
  // kActionIntervalFirst to get it back.
  for (std::size_t i = 0; i < kMetricIntervalsMs.size(); ++i)
    actions.push_back({kActionIntervalFirst + static_cast<std::int32_t>(i),
                       0,
                       {},
                       true,
                       interval == kMetricIntervalsMs[i],
                       true,
                       format(u"Collect every {} s", kMetricIntervalsMs[i] / 1000)});
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  // The tick comes from the service's actual retention, so nothing is ticked without a service or
  // with a value outside the table.
  for (std::size_t i = 0; i < kHistoryMinutes.size(); ++i)
    actions.push_back({kActionHistoryFirst + static_cast<std::int32_t>(i),
                       0,
                       {},
                       true,
                       service != nullptr && service->retentionMinutes() == kHistoryMinutes[i],
                       true,
                       format(u"Keep {} minutes of history", kHistoryMinutes[i])});
  return actions;
}

// Handles the two id ranges first, since their ids are computed, and then the single actions. The
// context menu sends its shared commands through here too, so both places act alike. Unknown ids
// do nothing.
void CMetricsPanel::runHeaderAction(std::int32_t id) {
  if (id >= kActionIntervalFirst &&
      id < kActionIntervalFirst + static_cast<std::int32_t>(kMetricIntervalsMs.size())) {
    // The list is passed back unchanged, because the callback takes metrics and interval together.
    if (callbacks_.setPanelMetrics)
      callbacks_.setPanelMetrics(ownList(),
                                 kMetricIntervalsMs[static_cast<std::size_t>(id - kActionIntervalFirst)]);
    return refresh(true);
  }
  if (id >= kActionHistoryFirst &&
      id < kActionHistoryFirst + static_cast<std::int32_t>(kHistoryMinutes.size())) {
    // kActionHistoryFirst + 2 gives position 2 of the table, which is 30 minutes.
    const std::uint32_t minutes = kHistoryMinutes[static_cast<std::size_t>(id - kActionHistoryFirst)];
    if (MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr)
      service->setRetentionMinutes(minutes);
    if (callbacks_.setRetention) callbacks_.setRetention(minutes);
    return refresh(true);
  }
  switch (id) {
    case kActionAddCounters:
      if (callbacks_.addCounters) callbacks_.addCounters();
      return;
    case kActionHostBasics:
      return addToPanelList(hostBasicsSet().metrics);
    case kActionProcessDiagnostics:
      if (callbacks_.addProcessDiagnostics) callbacks_.addProcessDiagnostics();
      return;
    case kActionRemove:
      return removeSelected();
    case kActionOpen:
      return openSelection();
    case kActionPause:
      return setPaused(!paused_);
    case kActionCopy:
      (void)copy();
      return;
    default:
      return;
  }
}

void CMetricsPanel::applyTheme() {
  // The font is set before the columns are fitted, since the width of the texts depends on it.
  if (const ui::ThemeFont& font = ui::currentTheme().uiFont; font && list_ != nullptr) list_->setFont(*font);
  update();
  if (list_ != nullptr) {
    fitColumns();
    list_->viewport()->update();
  }
}

void CMetricsPanel::fitColumns() {
  // The Linux fonts are wider than the widths were drawn for: a cut column takes what others spare.
  ui::fitColumnsWithin(*list_, *list_->horizontalHeader(), kMetricsColumnWidths);
}

void CMetricsPanel::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

void CMetricsPanel::setActive(bool active) {
  // Remembered even before the window exists; only the refresh and the timer need it.
  active_ = active;
  if (statusTimer_ == nullptr) return;
  if (active) {
    // Samples that came while the panel was inactive were ignored by onNewSamples, so the table is
    // brought up to date at once.
    refresh();
    statusTimer_->start();
  } else {
    statusTimer_->stop();
  }
}

// Returns true also when there was nothing to copy or no callback for it.
bool CMetricsPanel::copy() {
  const std::u16string text = copyText();
  if (text.empty() || !callbacks_.copyText) return true;
  // Lines are separated, not ended, by line breaks: two breaks mean three lines and "3 metrics".
  const std::size_t lines = std::count(text.begin(), text.end(), u'\n') + 1;
  callbacks_.copyText(text, lines == 1 ? std::u16string(u"the metric") : format(u"{} metrics", lines));
  return true;
}

bool CMetricsPanel::selectAll() {
  if (list_ != nullptr) list_->selectAll();
  return true;
}

// An inactive or paused panel skips the work; setActive and setPaused refresh when the panel is
// shown or goes live again.
void CMetricsPanel::onNewSamples() {
  if (active_ && !paused_) refresh();
}

// Appends to the current list, skipping keys it already holds, also those repeated within
// `metrics`. At kMaxMetricsPerList the rest is dropped without a message. The interval stays as it
// was.
void CMetricsPanel::addToPanelList(const std::vector<MetricDefinition>& metrics) {
  std::vector<MetricDefinition> list = ownList();
  for (const MetricDefinition& metric : metrics) {
    if (list.size() >= kMaxMetricsPerList) break;
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const MetricDefinition& held) { return held.key == metric.key; });
    if (!known) list.push_back(metric);
  }
  if (callbacks_.setPanelMetrics) callbacks_.setPanelMetrics(list, ownInterval());
  refresh(true);
}

// Rebuilds all rows and then puts selection and current row back. `force` is for changes the user
// made: it goes through even while paused and tells the header about its actions in any case.
void CMetricsPanel::refresh(bool force) {
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  if (list_ == nullptr || service == nullptr) return;
  // A paused panel keeps its rows, but an empty one may still be filled once.
  if (paused_ && !force && !model_->rows().empty()) return;
  // Selection and current row are remembered by key, because the rows may come back in another
  // order or number. This has to happen before setRows replaces them.
  std::vector<std::u16string> selectedKeys;
  for (int row : selectedRows())
    selectedKeys.push_back(model_->rows()[static_cast<std::size_t>(row)].info.definition.key);
  std::u16string currentKey;
  if (const QModelIndex current = list_->currentIndex();
      current.isValid() && current.row() < static_cast<int>(model_->rows().size()))
    currentKey = model_->rows()[static_cast<std::size_t>(current.row())].info.definition.key;
  const std::int64_t now = panelTime();
  const std::uint8_t names = callbacks_.nameDisplay ? callbacks_.nameDisplay() : 0;
  model_->setRows(buildMetricsPanelRows(*service, ownList(), now), now, !paused_, names);
  QItemSelection keep;
  const auto& rows = model_->rows();
  // Fitted when rows come or go or their words change, not on every sample: the columns do not jump as
  // the numbers change.
  std::u16string words;
  for (int row = 0; row < static_cast<int>(rows.size()); ++row)
    for (const int column :
         {static_cast<int>(MetricsPanelModel::Metric), static_cast<int>(MetricsPanelModel::State),
          static_cast<int>(MetricsPanelModel::CollectedFor)})
      words += model_->cellText(row, column) + u'\n';
  // Only the Metric, State and CollectedFor texts are compared; a new value alone leaves the
  // column widths untouched.
  if (words != fittedWords_) {
    fittedWords_ = std::move(words);
    fitColumns();
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::u16string& key = rows[i].info.definition.key;
    const QModelIndex first = model_->index(static_cast<int>(i), 0);
    if (std::find(selectedKeys.begin(), selectedKeys.end(), key) != selectedKeys.end())
      keep.select(first, model_->index(static_cast<int>(i), MetricsPanelModel::ColumnCount - 1));
    // NoUpdate moves the current row without changing the selection, which is restored as a whole
    // below.
    if (key == currentKey) list_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  }
  // Replaces the selection in one step. Metrics that have gone drop out, and if none is left the
  // selection ends up empty.
  list_->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
  update(QRect(0, 0, width(), statusHeight()));
  // Open, Remove and Copy follow whether there are rows (and Open the own list): the header is told
  // when that changes, not at every sample.
  const int actionState = (rows.empty() ? 0 : 1) | (ownList().empty() ? 0 : 2);
  if (force || actionState != shownActionState_) {
    shownActionState_ = actionState;
    notifyActionsChanged();
  }
}

void CMetricsPanel::setPaused(bool paused) {
  if (paused == paused_) return;
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  // Set before the refresh below, since panelTime reads it: otherwise the rows would be built for
  // the old pause time.
  paused_ = paused;
  if (paused_) {
    // Keeps the service's time at this moment; no refresh is needed because the rows on show are
    // the ones to freeze.
    pausedAt_ = service != nullptr ? service->now() : 0;
  } else {
    refresh(true);
  }
  update();
  if (list_ != nullptr) list_->viewport()->update();
  notifyActionsChanged();
}

QTableView* CMetricsPanel::list() const {
  return list_;
}

std::vector<int> CMetricsPanel::selectedRows() const {
  std::vector<int> rows = ui::selectedListRows(list_);
  const int count = model_ != nullptr ? static_cast<int>(model_->rows().size()) : 0;
  // Drops row numbers beyond the model's rows, so callers can index rows() with the result without
  // checking again.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int row) { return row >= count; }), rows.end());
  return rows;
}

std::vector<MetricDefinition> CMetricsPanel::selectedMetrics() const {
  std::vector<MetricDefinition> metrics;
  for (int row : selectedRows())
    metrics.push_back(model_->rows()[static_cast<std::size_t>(row)].info.definition);
  return metrics;
}

std::u16string CMetricsPanel::copyText() const {
  if (model_ == nullptr) return {};
  std::vector<int> rows = selectedRows();
  // With nothing selected, all rows are copied.
  if (rows.empty())
    for (int i = 0; i < static_cast<int>(model_->rows().size()); ++i) rows.push_back(i);
  std::vector<std::u16string> lines;
  for (int row : rows) {
    std::vector<std::u16string> cells;
    // Takes the run of columns from Metric to State as shown and adds the counter path as a last
    // cell, so the result depends on the order of the model's columns.
    for (int column = MetricsPanelModel::Metric; column <= MetricsPanelModel::State; ++column)
      cells.push_back(model_->cellText(row, column));
    cells.push_back(counterPath(model_->rows()[static_cast<std::size_t>(row)].info.definition));
    lines.push_back(joinTabSeparated(std::vector<std::u16string_view>(cells.begin(), cells.end())));
  }
  return joinLines(lines);
}

void CMetricsPanel::removeSelected() {
  std::vector<std::u16string> keys;
  for (const MetricDefinition& metric : selectedMetrics()) keys.push_back(metric.key);
  // The hint is shown only if there are rows that could be selected; an empty table stays silent.
  if (keys.empty()) {
    if (callbacks_.showStatus && model_ != nullptr && !model_->rows().empty())
      callbacks_.showStatus(
          u"Select the metrics to remove (Ctrl / Shift + click for several, Ctrl+A for all).");
    return;
  }
  removeMetrics(keys);
}

// Removes metrics in two ways, as the plan sorts them: some leave the panel's own list, others
// have their series discarded by the service. Without a service or keys nothing happens.
void CMetricsPanel::removeMetrics(const std::vector<std::u16string>& keys) {
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  if (service == nullptr || keys.empty()) return;
  const std::vector<MetricDefinition> own = ownList();
  const MetricRemovalPlan plan = planMetricRemoval(service->allSeries(), own, keys);
  // Read before the rows are rebuilt, as the old position is needed to choose a neighbour
  // afterwards.
  const std::vector<int> selected = selectedRows();
  if (!plan.fromPanelList.empty() && callbacks_.setPanelMetrics) {
    // The whole remaining list is handed over, in its old order and with the same interval.
    std::vector<MetricDefinition> kept;
    for (const MetricDefinition& metric : own)
      if (std::find(plan.fromPanelList.begin(), plan.fromPanelList.end(), metric.key) ==
          plan.fromPanelList.end())
        kept.push_back(metric);
    callbacks_.setPanelMetrics(kept, ownInterval());
  }
  if (!plan.discard.empty()) service->discardSeries(plan.discard);
  refresh(true);
  const int count = static_cast<int>(model_->rows().size());
  // If the removal emptied the selection, the row now at the first removed position is selected,
  // so Delete can be pressed repeatedly. With five rows and the last one (4) removed, min(4, 3)
  // selects row 3.
  if (!selected.empty() && count > 0 && selectedRows().empty())
    ui::selectListRow(*list_, std::min(selected.front(), count - 1));
  if (callbacks_.showStatus)
    if (const std::u16string text = metricRemovalText(plan); !text.empty()) callbacks_.showStatus(text);
}

// Used both for the count in the context menu and for the removal itself, so the two follow the
// same rule.
std::vector<std::u16string> CMetricsPanel::stoppedKeys() const {
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  if (service == nullptr) return {};
  return stoppedMetricKeys(service->allSeries(), ownList());
}

void CMetricsPanel::removeStoppedMetrics() {
  removeMetrics(stoppedKeys());
}

void CMetricsPanel::openSelection() {
  if (!callbacks_.openMetricsView) return;
  std::vector<MetricDefinition> metrics = selectedMetrics();
  // One metric gives the view its name, several are called "Selection", and with none selected the
  // panel's own list is opened. If that is empty too, nothing opens.
  std::u16string title = metrics.size() == 1 ? metrics.front().name : std::u16string(u"Selection");
  if (metrics.empty()) {
    metrics = ownList();
    title = u"METRICS panel";
  }
  if (metrics.empty()) return;
  callbacks_.openMetricsView(title, metrics, ownInterval());
}

// No viewId stands for the active Metrics View; the context menu passes an id only for a view
// picked by name.
void CMetricsPanel::addSelectionToMetricsView(std::optional<std::uint32_t> viewId) {
  if (!callbacks_.addToMetricsView) return;
  const std::vector<MetricDefinition> metrics = selectedMetrics();
  if (!metrics.empty()) callbacks_.addToMetricsView(viewId, metrics);
}

std::u16string CMetricsPanel::statusLine() const {
  // A message from the callback takes the place of the whole status text.
  if (callbacks_.panelMessage)
    if (std::u16string message = callbacks_.panelMessage(); !message.empty()) return message;
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  if (service == nullptr) return {};
  const MetricServiceSummary summary = service->statusSummary();
  MetricsPanelStatus status;
  status.series = summary.series;
  status.collected = summary.activeSeries;
  status.ownCount = ownList().size();
  status.ownIntervalMs = ownInterval();
  status.historyMinutes = service->retentionMinutes();
  status.paused = paused_;
  if (model_ != nullptr) {
    std::optional<std::int64_t> newest;
    // Rows without an interval do not count, so the age shown is that of metrics still being
    // collected. The latest sample among them wins.
    for (const MetricsPanelRow& row : model_->rows())
      if (row.info.newest && row.info.intervalMs > 0)
        newest = std::max(newest.value_or(0), row.info.newest->time);
    // Times are in 100-ns ticks: a difference of 25,000,000 gives 2.5 seconds. With no sample the
    // field is left unset.
    if (newest) status.updatedSecondsAgo = static_cast<double>(service->now() - *newest) / 1e7;
  }
  return metricsPanelStatusLine(status);
}

void CMetricsPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ui::Theme& theme = ui::currentTheme();
  const int band = statusHeight();
  painter.fillRect(QRect(0, 0, width(), band), theme.window);
  const int bar = theme.scale(4);
  const int left = theme.scale(8);
  // The bar shows the state by colour: the warning colour when paused, the success colour when
  // live.
  painter.fillRect(QRect(left, theme.scale(6), bar, std::max(1, band - 2 * theme.scale(6))),
                   paused_ ? theme.warning : theme.success);
  const bool message = callbacks_.panelMessage && !callbacks_.panelMessage().empty();
  painter.setPen(message ? theme.error : theme.text);
  if (const ui::ThemeFont& font = theme.uiFont; font) painter.setFont(*font);
  // At a scale of 1 the text starts at 8 + 4 + 8 = 20 and a panel 300 wide leaves it 272, so 8
  // remain free on the right. Longer text is cut with an ellipsis.
  const QRect textRect(left + bar + theme.scale(8), 0, std::max(0, width() - left - bar - theme.scale(16)),
                       band);
  painter.drawText(
      textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
      painter.fontMetrics().elidedText(ui::toQString(statusLine()), Qt::ElideRight, textRect.width()));
}

// Follows a press on a row until it becomes a drag or is released. dragKey_ holds the row's metric
// while a drag may still start, and dragDone_ says that one was started during this press. The
// return value tells eventFilter whether to keep the event from the table.
bool CMetricsPanel::trackRowDrag(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (type == QEvent::MouseButtonPress) {
    const QModelIndex pressed = list_->indexAt(mouse->position().toPoint());
    const auto& rows = model_->rows();
    // A press beside the rows or with another button leaves the key empty, so no drag can come
    // from it.
    dragKey_.clear();
    if (mouse->button() == Qt::LeftButton && pressed.isValid() &&
        pressed.row() < static_cast<int>(rows.size()))
      dragKey_ = rows[static_cast<std::size_t>(pressed.row())].info.definition.key;
    dragPressedAt_ = mouse->position().toPoint();
    dragDone_ = false;
    // The table must still see the press to select the row.
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    // The release is withheld only after a drag; after a plain click the table gets it as usual.
    // Both fields are reset for the next press.
    const bool swallow = dragDone_;
    dragKey_.clear();
    dragDone_ = false;
    return swallow;
  }
  // Once a drag was started, the remaining moves of the same press are withheld too, so they
  // cannot change the selection.
  if (dragKey_.empty() || !mouse->buttons().testFlag(Qt::LeftButton)) return dragDone_;
  // The list neither extends the selection nor starts a drag of its own while a row is held.
  if ((mouse->position().toPoint() - dragPressedAt_).manhattanLength() < QApplication::startDragDistance())
    return true;
  // The key is emptied before the drag runs, so moves arriving in the meantime cannot start a
  // second one.
  const std::u16string key = std::exchange(dragKey_, {});
  dragDone_ = true;
  const auto& rows = model_->rows();
  // The row is searched by key again, since a refresh after the press may have moved or removed
  // it. If it is gone, no drag begins.
  const auto held = std::find_if(rows.begin(), rows.end(), [&key](const MetricsPanelRow& row) {
    return row.info.definition.key == key;
  });
  if (held != rows.end()) OnBeginDrag(static_cast<int>(held - rows.begin()));
  return true;
}

void CMetricsPanel::OnBeginDrag(int row) {
  if (list_ == nullptr || model_ == nullptr || row < 0 || row >= static_cast<int>(model_->rows().size()))
    return;
  // Dragging a row outside the selection selects that row first; a row inside it takes the whole
  // selection along.
  if (!list_->selectionModel()->isRowSelected(row, QModelIndex())) ui::selectListRow(*list_, row);
  DragRequest request;
  for (const MetricDefinition& metric : selectedMetrics())
    request.items.push_back(DragItem{DragItemKind::Metric, metric.key});
  dragSources(request, this, dragRunner);
}

bool CMetricsPanel::eventFilter(QObject* watched, QEvent* event) {
  // Drag tracking sees the viewport's events first; what it does not withhold goes on to the
  // checks below.
  if (watched == list_->viewport() && trackRowDrag(event)) return true;
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete) {
      removeSelected();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      openSelection();
      return true;
    }
  }
  if (watched == list_->viewport() && event->type() == QEvent::ContextMenu) {
    showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  if (watched == list_ && event->type() == QEvent::ContextMenu) {
    // An event sent to the table itself rather than to its viewport gets a fixed place near the
    // panel's top left corner.
    showContextMenu(mapToGlobal(QPoint(ui::currentTheme().scale(24), ui::currentTheme().scale(40))));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CMetricsPanel::showContextMenu(QPoint screen) {
  MetricService* service = callbacks_.metricService ? callbacks_.metricService() : nullptr;
  const std::vector<MetricDefinition> selected = selectedMetrics();
  std::vector<std::u16string> keys;
  for (const MetricDefinition& metric : selected) keys.push_back(metric.key);
  // The same plan function serves the removal, so the item's text and state tell in advance what
  // Remove would do to this selection.
  const MetricRemovalPlan plan =
      service != nullptr ? planMetricRemoval(service->allSeries(), ownList(), keys) : MetricRemovalPlan{};
  const std::size_t stopped = stoppedKeys().size();
  const bool hasRows = model_ != nullptr && !model_->rows().empty();
  // Taken once and handed on to runMenuCommand: the ids are positions in this very list, and
  // asking again could give another order.
  const auto views = callbacks_.openMetricsViews ? callbacks_.openMetricsViews()
                                                 : std::vector<std::pair<std::uint32_t, std::u16string>>();
  QMenu menu(this);
  addChecked(menu, kMenuAddToActive, u"Add to &Active Metrics View",
             !selected.empty() && static_cast<bool>(callbacks_.addToMetricsView));
  QMenu* addTo = menu.addMenu(QStringLiteral("Add to Metrics &View"));
  addTo->setEnabled(!selected.empty());
  for (std::size_t i = 0; i < views.size() && i < kMenuViews; ++i)
    addChecked(*addTo, kMenuViewFirst + static_cast<int>(i), ui::escapeMenuText(views[i].second), true);
  if (!views.empty()) addTo->addSeparator();
  // Shares its id with Open in New Metrics View, so both items run the same command.
  addChecked(*addTo, kMenuOpen, u"&New Metrics View", true);
  addChecked(menu, kMenuOpen, u"&Open in New Metrics View\tEnter", hasRows || !ownList().empty());
  menu.addSeparator();
  addChecked(menu, kMenuRemove, metricRemoveItemText(plan, selected.size()),
             !plan.fromPanelList.empty() || !plan.discard.empty());
  addChecked(menu, kMenuRemoveStopped,
             stopped > 0 ? format(u"Remove &Stopped Metrics ({})", stopped)
                         : std::u16string(u"Remove &Stopped Metrics"),
             stopped > 0);
  addChecked(menu, kMenuCopy, u"&Copy\tCtrl+C", hasRows);
  menu.addSeparator();
  addChecked(menu, kMenuAddCounters, u"&Add Counters...", true);
  addChecked(menu, kMenuHostBasics, u"Add &Host Basics", true);
  addChecked(menu, kMenuProcessDiagnostics, u"Add &Process Diagnostics...", true);
  QMenu* every = menu.addMenu(QStringLiteral("Collect &Every"));
  for (std::size_t i = 0; i < kMetricIntervalsMs.size(); ++i)
    addChecked(*every, kActionIntervalFirst + static_cast<int>(i),
               format(u"Every {} s", kMetricIntervalsMs[i] / 1000), true,
               ownInterval() == kMetricIntervalsMs[i]);
  QMenu* history = menu.addMenu(QStringLiteral("Keep &History"));
  for (std::size_t i = 0; i < kHistoryMinutes.size(); ++i)
    addChecked(*history, kActionHistoryFirst + static_cast<int>(i), format(u"{} minutes", kHistoryMinutes[i]),
               true, service != nullptr && service->retentionMinutes() == kHistoryMinutes[i]);
  QMenu* names = menu.addMenu(QStringLiteral("Counter &Names"));
  const std::uint8_t display = callbacks_.nameDisplay ? callbacks_.nameDisplay() : 0;
  const char16_t* const nameTexts[] = {u"&System Language", u"&English", u"System Language + E&nglish"};
  for (int mode = 0; mode < 3; ++mode)
    addChecked(*names, kMenuNamesFirst + mode, nameTexts[mode], true, display == mode);
  // Stays 0 if the menu is closed without a choice; no command has that id.
  int chosen = 0;
  // Items of the submenus report through the top menu's signal as well.
  QObject::connect(&menu, &QMenu::triggered, &menu,
                   [&chosen](QAction* action) { chosen = action->data().toInt(); });
  // A runner can stand in for the menu's own event loop. Its answer counts if it is not 0;
  // otherwise an action it triggered on the menu is used.
  if (callbacks_.menuRunner) {
    if (const int answered = callbacks_.menuRunner(menu, screen); answered != 0) chosen = answered;
  } else {
    menu.exec(screen);
  }
  runMenuCommand(chosen, views);
}

void CMetricsPanel::runMenuCommand(int id,
                                   const std::vector<std::pair<std::uint32_t, std::u16string>>& views) {
  // Single commands come first; the ids that carry a position are resolved by range after the
  // switch.
  switch (id) {
    case kMenuOpen:
      return openSelection();
    case kMenuRemove:
      return removeSelected();
    case kMenuCopy:
      copy();
      return;
    case kMenuAddCounters:
      return runHeaderAction(kActionAddCounters);
    case kMenuHostBasics:
      return runHeaderAction(kActionHostBasics);
    case kMenuProcessDiagnostics:
      return runHeaderAction(kActionProcessDiagnostics);
    case kMenuRemoveStopped:
      return removeStoppedMetrics();
    case kMenuAddToActive:
      return addSelectionToMetricsView(std::nullopt);
    default:
      break;
  }
  if (id >= kMenuNamesFirst && id < kMenuNamesFirst + 3) {
    if (callbacks_.setNameDisplay) callbacks_.setNameDisplay(static_cast<std::uint8_t>(id - kMenuNamesFirst));
    return;
  }
  // Id 102 means the third entry of `views`. This check comes before the one below, so the header
  // action ids must lie above the range of the views.
  if (id >= kMenuViewFirst && static_cast<std::size_t>(id - kMenuViewFirst) < views.size())
    return addSelectionToMetricsView(views[static_cast<std::size_t>(id - kMenuViewFirst)].first);
  // The interval and history items were added with the header actions' own ids, so they can be
  // passed on unchanged.
  if (id >= kActionIntervalFirst) runHeaderAction(id);
}

}  // namespace qv::app
