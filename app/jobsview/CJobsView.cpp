/*
 * Shows the window's background jobs as a filtered, sorted table with a details pane, and lets the
 * user cancel, copy, export, reveal or follow them. The job list is fetched through a callback at
 * each use and may be absent. A refresh rebuilds the rows from it, keeps the selection by job id
 * and notes the list's revision; the timer and activation compare that revision to decide whether
 * another refresh is due. Filter and sort changes refresh directly. The timer runs only while the
 * view is active and some job is too.
 */
#include "app/jobsview/CJobsView.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <array>

#include "app/jobsview/JobDetailsText.h"
#include "app/jobsview/JobStatusDelegate.h"
#include "app/jobsview/JobsModel.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "core/text/lists/JoinedText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "ui/base/QtText.h"
#include "ui/lists/ColumnFit.h"
#include "ui/lists/ListSelection.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr char16_t kJobsNoMatchText[] = u"No job matches the filter.";
constexpr char16_t kJobsEmptyText[] =
    u"No jobs yet. Searches, exports, indexes and evidence captures run here in the background.";
// Widths before scaling, in the order of JobColumn. They serve both for the first layout and as
// the wanted widths in fitColumns.
constexpr int kJobsColumnWidths[kJobColumnCount] = {116, 100, 150, 116, 140, 60};
constexpr int kStripHeight = 28;
constexpr int kStripLeft = 8;
constexpr int kComboWidth = 130;
constexpr int kComboGap = 6;
constexpr int kListMinWidth = 300;
constexpr int kDetailsGap = 2;
// Counted in UTF-16 units, not bytes; updateDetails cuts the text shown at this length.
constexpr int kDetailsTextLimit = 1'048'576;
// The type list's order after "All types".
constexpr std::array<JobType, 8> kTypeOrder = {JobType::Search,   JobType::Index,    JobType::Export,
                                               JobType::Evidence, JobType::Incident, JobType::Archive,
                                               JobType::Hash,     JobType::Other};

}  // namespace

CJobsView::CJobsView() = default;

CJobsView::~CJobsView() = default;

std::u16string CJobsView::description() const {
  return u"Work Varnek runs in the background - searches, exports, line indexes, evidence captures, file "
         u"hashes, "
         u"monitoring for AI clients - with progress and Cancel, and a history across restarts.";
}

// An empty text stands for no badge, both when no job is active and when there is no list. Three
// active jobs give "3".
std::u16string CJobsView::badge() const {
  const JobList* list = jobs ? jobs() : nullptr;
  const std::size_t active = list != nullptr ? list->activeCount() : 0;
  return active == 0 ? std::u16string() : format(u"{}", active);
}

// The list doubles as the mark that the children exist, so a second call changes nothing, not even
// the parent.
QWidget* CJobsView::createWindow(QWidget* parent) {
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QString::fromLatin1(kWindowClass));
  OnCreate();
  return this;
}

// The order of the four choices has to match the indexes kTypeList, kOriginList, kStatusList and
// kSessionList, and the order inside each is what onFilterChanged decodes. A new entry needs a
// change in both places.
void CJobsView::createFilterLists() {
  std::vector<std::u16string> types = {u"All types"};
  for (const JobType type : kTypeOrder) types.emplace_back(jobTypeDisplayName(type));
  const std::vector<std::vector<std::u16string>> choices = {
      types,
      {u"All origins", u"UI", u"MCP", u"Alert", u"Varnek"},
      {u"All statuses", u"Running", u"Completed", u"Incomplete", u"Failed", u"Cancelled"},
      {u"All sessions", u"This session", u"Earlier sessions"},
  };
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* combo = new QComboBox(this);
    for (const std::u16string& text : choices[i]) combo->addItem(ui::toQString(text));
    combo->setCurrentIndex(0);
    // Connected only after the items are in: adding the first item already changes the current
    // index, and onFilterChanged reads all four lists, which don't exist yet at that point.
    QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this] { onFilterChanged(); });
    filters_[i] = combo;
  }
}

// Builds the children once. The model has to be set before the selection signal is connected,
// because setting a model gives the view a new selection model.
void CJobsView::OnCreate() {
  createFilterLists();
  list_ = new ResultsTable(this);
  model_ = new JobsModel(list_);
  list_->setModel(model_);
  list_->setItemDelegateForColumn(static_cast<int>(JobColumn::Status), new JobStatusDelegate(list_));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setContextMenuPolicy(Qt::DefaultContextMenu);
  list_->horizontalHeader()->setSectionsMovable(true);
  list_->horizontalHeader()->setSortIndicatorShown(true);
  // Keys arrive at the list and mouse events at its viewport, so eventFilter has to watch both.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  const ui::Theme& theme = ui::currentTheme();
  for (int column = 0; column < kJobColumnCount; ++column)
    list_->horizontalHeader()->resizeSection(column, theme.scale(kJobsColumnWidths[column]));
  QObject::connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { sortByColumn(column); });
  QObject::connect(list_, &QTableView::doubleClicked, this,
                   [this](const QModelIndex& index) { openRow(index.row()); });
  QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { updateDetails(); });
  details_ = new QPlainTextEdit(this);
  details_->setReadOnly(true);
  // Zero means no limit on blocks for Qt; the length is bounded in updateDetails instead.
  details_->setMaximumBlockCount(0);
  details_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Made but not started: the refresh at the end calls updateTimer, which starts it if it is
  // wanted.
  timer_ = new QTimer(this);
  timer_->setInterval(kTimerMs);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { onTimer(); });
  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  // refresh sorts the rows but doesn't touch the header's arrow, so the initial sort is shown
  // here.
  list_->horizontalHeader()->setSortIndicator(static_cast<int>(sort_.column),
                                              sort_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  refresh();
}

void CJobsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize can arrive before createWindow has made the children.
  if (list_ == nullptr) return;
  const ui::Theme& theme = ui::currentTheme();
  const int strip = theme.scale(kStripHeight);
  int x = theme.scale(kStripLeft);
  for (QComboBox* combo : filters_) {
    const int height = combo->sizeHint().height();
    combo->setGeometry(x, std::max(0, (strip - height) / 2), theme.scale(kComboWidth), height);
    x += theme.scale(kComboWidth) + theme.scale(kComboGap);
  }
  const int w = width();
  // The list gets the largest of its minimum, 11/20 of the width, and all but 300. At scale 1, a
  // width of 1000 gives max(300, 550, 700) = 700 and leaves 298 for the details after the gap; a
  // width of 600 gives 330 and 268. At 200 the list keeps its 300 and the details shrink to 0.
  const int listWidth = std::max({theme.scale(kListMinWidth), w * 11 / 20, w - theme.scale(kListMinWidth)});
  const int below = std::max(0, height() - strip);
  list_->setGeometry(0, strip, listWidth, below);
  const int gap = theme.scale(kDetailsGap);
  details_->setGeometry(listWidth + gap, strip, std::max(0, w - gap - listWidth), below);
}

// Computed from the present selection at each call. Cancel needs a job that is still active and
// also has a cancel callable; being active alone is not enough.
std::vector<HeaderAction> CJobsView::headerActions() const {
  const Job* job = selectedJob();
  return {
      {kActionCancel,
       0xE71A,
       u"Cancel the selected job (Del)",
       job != nullptr && job->active() && job->cancel,
       false,
       false,
       {}},
      {kActionExport,
       0xEDE1,
       u"Export the jobs - all, filtered or selected - as CSV or JSON...",
       canExport(),
       false,
       false,
       {}},
      {kActionClearCompleted, 0xE74D, u"Clear completed jobs", true, false, false, {}},
  };
}

void CJobsView::runHeaderAction(std::int32_t id) {
  if (id == kActionCancel) return cancelSelected();
  if (id == kActionExport) return exportList();
  if (id == kActionClearCompleted) return clearCompleted();
}

// May be called before the children exist, hence the tests. The fonts are set before the columns
// are fitted, because the room a text needs depends on its font.
void CJobsView::applyTheme() {
  if (const ui::ThemeFont& font = ui::currentTheme().uiFont; font && list_ != nullptr) {
    list_->setFont(*font);
    details_->setFont(*font);
    for (QComboBox* combo : filters_) combo->setFont(*font);
  }
  if (list_ != nullptr) fitColumns();
  update();
  if (list_ != nullptr) list_->viewport()->update();
}

void CJobsView::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

void CJobsView::setActive(bool active) {
  active_ = active;
  const JobList* list = jobs ? jobs() : nullptr;
  // A view that is not active gets no timer ticks, so it catches up here, but only if the list has
  // changed since the last refresh.
  if (active && list != nullptr && list->revision() != shownRevision_) refresh();
  updateTimer();
}

// With the focus in the details their selected text is copied, otherwise the selected rows. It
// returns true even when there was nothing to copy.
bool CJobsView::copy() {
  if (details_ != nullptr && details_->hasFocus()) {
    details_->copy();
    return true;
  }
  copySelected();
  return true;
}

bool CJobsView::selectAll() {
  if (details_ != nullptr && details_->hasFocus())
    details_->selectAll();
  else if (list_ != nullptr)
    list_->selectAll();
  return true;
}

bool CJobsView::timerOn() const {
  return timer_ != nullptr && timer_->isActive();
}

// Called after anything that may change the view's activity or the number of active jobs. A
// running timer is left alone, since starting it again would restart its interval.
void CJobsView::updateTimer() {
  if (timer_ == nullptr) return;
  const JobList* list = jobs ? jobs() : nullptr;
  const bool wanted = active_ && list != nullptr && list->activeCount() != 0;
  if (wanted && !timer_->isActive()) timer_->start();
  if (!wanted && timer_->isActive()) timer_->stop();
}

void CJobsView::onTimer() {
  // Comes first because it may change the list; the revision compared below then already includes
  // that.
  if (refreshProgress) refreshProgress();
  const JobList* list = jobs ? jobs() : nullptr;
  if (list != nullptr && list->revision() != shownRevision_) {
    refresh();
  } else if (model_ != nullptr) {
    // The same revision means the same rows, so only the clock moves on: the times of running jobs
    // advance without a new sort or a rebuilt selection.
    model_->setNow(preciseNow());
    model_->touch();
    updateDetails();
  }
  updateTimer();
}

// Rebuilds the rows and restores the selection. Rows move when jobs come, go or sort differently,
// so the selection is carried over by job id and not by row number.
void CJobsView::refresh() {
  const JobList* list = jobs ? jobs() : nullptr;
  if (list_ == nullptr || list == nullptr) return;
  std::vector<std::uint64_t> keptIds;
  // Read before setRows, while the row numbers still belong to the old rows.
  for (const int row : selectedRows())
    if (const Job* job = model_->jobAt(row)) keptIds.push_back(job->id);
  // One moment for filtering, sorting and display, so a running job's duration is the same in all
  // three.
  const std::int64_t now = preciseNow();
  std::vector<JobsModel::Row> rows;
  // A row stores the job's position in the list and its id, and not a copy of the job.
  for (const std::size_t position : filterAndSortJobs(*list, filter_, sort_, now))
    rows.push_back({position, list->jobs()[position].id});
  model_->setNow(now);
  model_->setRows(list, std::move(rows));
  shownRevision_ = list->revision();
  // An empty table has two reasons, and the text tells them apart: a filter that hides everything,
  // or no jobs at all.
  list_->setEmptyText(ui::toQString(filter_.isSet() ? kJobsNoMatchText : kJobsEmptyText));
  fitColumns();
  list_->clearSelection();
  bool first = true;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const Job* job = model_->jobAt(row);
    // A job that has left the list or no longer passes the filter loses its selection here.
    if (job == nullptr || std::find(keptIds.begin(), keptIds.end(), job->id) == keptIds.end()) continue;
    const QModelIndex index = model_->index(row, 0);
    const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // The first kept row also becomes the current one, the starting point for the keyboard. The
    // others are only added to the selection, so that the current row stays at the top.
    if (first)
      list_->selectionModel()->setCurrentIndex(index, flags);
    else
      list_->selectionModel()->select(index, flags);
    first = false;
  }
  list_->viewport()->update();
  updateDetails();
  updateTimer();
}

void CJobsView::fitColumns() {
  // The Linux fonts are wider than the widths were drawn for: a cut column takes what others spare.
  ui::fitColumnsWithin(*list_, *list_->horizontalHeader(), kJobsColumnWidths);
}

std::vector<int> CJobsView::selectedRows() const {
  return ui::selectedListRows(list_);
}

// A row without a job is ignored and the selection stays as it is.
void CJobsView::selectRow(int row) {
  if (list_ == nullptr || model_->jobAt(row) == nullptr) return;
  ui::selectListRow(*list_, row);
}

// With several rows selected this is the first that selectedRows gives, and the details, Cancel
// and the menu work on it alone. The pointer leads into the job list, so it must not be kept
// across a change of that list.
const Job* CJobsView::selectedJob() const {
  const std::vector<int> rows = selectedRows();
  return rows.empty() || model_ == nullptr ? nullptr : model_->jobAt(rows.front());
}

void CJobsView::cancelSelected() {
  const Job* job = selectedJob();
  JobList* list = jobs ? jobs() : nullptr;
  if (job == nullptr || list == nullptr) return;
  // The owner is told only when the list accepted the cancel, not when there was nothing left to
  // cancel.
  if (list->cancel(job->id) && jobsChanged) jobsChanged();
}

void CJobsView::clearCompleted() {
  JobList* list = jobs ? jobs() : nullptr;
  if (list == nullptr) return;
  // Zero removed jobs means nothing changed, so neither the owner nor the table is bothered.
  if (list->clearCompleted() != 0) {
    if (jobsChanged) jobsChanged();
    refresh();
  }
}

// Copies every selected row as text: tabs between cells, CRLF between rows, without a header row.
// One moment is used for all rows, so their durations are comparable.
void CJobsView::copySelected() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty() || !copyText) return;
  const std::int64_t now = preciseNow();
  std::vector<std::u16string> lines;
  for (const int row : rows) {
    const Job* job = model_->jobAt(row);
    if (job == nullptr) continue;
    std::vector<std::u16string> cells;
    for (int column = 0; column < kJobColumnCount; ++column)
      cells.push_back(jobCellText(*job, static_cast<JobColumn>(column), now));
    lines.push_back(joinTexts(cells, u"\t"));
  }
  copyText(joinTexts(lines, u"\r\n"),
           rows.size() == 1 ? std::u16string(u"the job") : format(u"{} jobs", rows.size()));
}

// Returns copies, so an export can go on while the list changes. Selected jobs come in the order
// of the rows, the other scopes in the view's sort order.
std::vector<Job> CJobsView::jobsOf(JobExportScope scope) const {
  std::vector<Job> out;
  const JobList* list = jobs ? jobs() : nullptr;
  if (list == nullptr || model_ == nullptr) return out;
  if (scope == JobExportScope::selected) {
    for (const int row : selectedRows())
      if (const Job* job = model_->jobAt(row)) out.push_back(*job);
  } else {
    // A default filter passes every job, so the whole list takes the same path as the filtered one
    // and gets the same sorting.
    const JobFilter every;
    for (const std::size_t position :
         filterAndSortJobs(*list, scope == JobExportScope::filtered ? filter_ : every, sort_, preciseNow()))
      out.push_back(list->jobs()[position]);
  }
  for (Job& job : out) job.cancel = nullptr;  // the export runs on a worker; the work's callable stays here
  return out;
}

JobExportContext CJobsView::contextOf(JobExportScope scope) const {
  // The owner's context takes precedence; without one, only the time and the word for the scope
  // are filled in.
  if (exportContext) return exportContext(scope, filter_, sort_);
  JobExportContext context;
  context.exportedAt = preciseNow();
  context.scope = std::u16string(jobExportScopeWord(scope));
  return context;
}

// Needs an export callback and at least one job in the list. The filter plays no part, since all
// jobs can be exported even when none is shown.
bool CJobsView::canExport() const {
  const JobList* list = jobs ? jobs() : nullptr;
  return exportJobs && list != nullptr && !list->jobs().empty();
}

// Uses the same writers as the file export, but into memory, so the copied text has the same form
// as a file.
void CJobsView::copySelectedAs(bool json) {
  const std::vector<Job> selected = jobsOf(JobExportScope::selected);
  if (selected.empty() || !copyText) return;
  MemorySink sink;
  const JobExportContext context = contextOf(JobExportScope::selected);
  const Status written =
      json ? writeJobsJson(selected, context, sink, nullptr) : writeJobsCsv(selected, context, sink, nullptr);
  // A failed write leaves the clipboard as it was.
  if (!written) return;
  std::string_view bytes = sink.bytes();
  // A byte order mark belongs at the start of a file and not in pasted text, so its three bytes
  // are dropped when the text begins with them.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.remove_prefix(3);
  copyText(utf8ToUtf16(bytes), format(u"{} job{} as {}", selected.size(), selected.size() == 1 ? u"" : u"s",
                                      json ? u"JSON" : u"CSV"));
}

void CJobsView::exportList() {
  const JobList* list = jobs ? jobs() : nullptr;
  if (!canExport() || list == nullptr) return;
  JobExportRequest request;
  // These counts are those of the moment the export is asked for. The jobs come later through
  // jobsFor, so their number may differ from what is given here.
  request.total = list->jobs().size();
  request.filtered = model_->rows().size();
  request.selected = selectedRows().size();
  request.filterText = jobFilterText(filter_);
  // The jobs are taken when the export asks, after the file was chosen: the list may have moved on.
  request.jobsFor = [this](JobExportScope scope) { return jobsOf(scope); };
  request.contextFor = [this](JobExportScope scope) { return contextOf(scope); };
  exportJobs(std::move(request));
}

// Whether the object is still there is the owner's answer. Without that callback every reference
// counts as absent, and canGoToRef then refuses it too.
bool CJobsView::refExists(const Job& job, const JobRef& ref) const {
  return ref.kind != JobRefKind::None && objectExists && objectExists(job, ref);
}

bool CJobsView::canGoToRef(const Job& job, const JobRef& ref) const {
  return goTo && refExists(job, ref);
}

// Reached by double click and by Enter. The result goes first; the object the job came from is the
// fallback when the result is missing or gone, and with neither nothing happens.
void CJobsView::openRow(int row) {
  const Job* job = model_ != nullptr ? model_->jobAt(row) : nullptr;
  if (job == nullptr || !goTo) return;
  // A copy: going there may change the list under the row.
  const Job copy = *job;
  if (canGoToRef(copy, copy.result))
    goTo(copy, copy.result);
  else if (canGoToRef(copy, copy.origin.object))
    goTo(copy, copy.origin.object);
}

// A click on the sorted column turns the direction round. A new column starts ascending, except
// Started and Duration, which start with the newest and the longest: Started gives descending, a
// second click ascending.
void CJobsView::sortByColumn(int column) {
  if (column < 0 || column >= kJobColumnCount) return;
  const auto chosen = static_cast<JobColumn>(column);
  if (chosen == sort_.column) {
    sort_.descending = !sort_.descending;
  } else {
    sort_.column = chosen;
    sort_.descending = chosen == JobColumn::Started || chosen == JobColumn::Duration;
  }
  list_->horizontalHeader()->setSortIndicator(column,
                                              sort_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  refresh();
}

// Entry 0 of each list means no restriction. The type goes through kTypeOrder, so choosing entry 1
// gives kTypeOrder[0], Search.
void CJobsView::onFilterChanged() {
  const int type = filters_[kTypeList]->currentIndex();
  filter_.hasType = type >= 1 && type <= static_cast<int>(kTypeOrder.size());
  if (filter_.hasType) filter_.type = kTypeOrder[static_cast<std::size_t>(type - 1)];
  const int origin = filters_[kOriginList]->currentIndex();
  filter_.hasOrigin = origin >= 1 && origin <= 4;
  // Entries 1 to 4 become the enum values 0 to 3, so the origin texts have to stay in the order of
  // JobRequester.
  if (filter_.hasOrigin) filter_.origin = static_cast<JobRequester>(origin - 1);
  const int state = filters_[kStatusList]->currentIndex();
  // Status and session keep the list's own index as the filter value, with 0 for all: "Failed" is
  // entry 4 and gives state 4. Reordering the texts would change what the filter means.
  filter_.state = static_cast<std::uint8_t>(state >= 1 && state <= 5 ? state : 0);
  const int session = filters_[kSessionList]->currentIndex();
  filter_.session = static_cast<std::uint8_t>(session == 1 || session == 2 ? session : 0);
  refresh();
}

// Called on each selection change, refresh and timer tick, so most of its care goes into not
// disturbing the pane without need.
void CJobsView::updateDetails() {
  if (details_ == nullptr) return;
  const JobList* list = jobs ? jobs() : nullptr;
  std::u16string text;
  if (const Job* job = selectedJob(); job != nullptr && list != nullptr) {
    const JobObjectExists exists = [this](const Job& of, const JobRef& ref) { return refExists(of, ref); };
    text = jobDetailsText(*list, *job, preciseNow(), exists);
  } else {
    // Rows without a selection ask for one; a table with no rows gets the other text.
    text = model_ != nullptr && model_->rowCount() != 0 ? kJobDetailsSelectText : kJobDetailsEmptyText;
  }
  // Setting the text again would lose the user's scroll position and selection in the pane, so an
  // equal text is left alone. The whole text is remembered, not the cut one that may be shown.
  if (text == detailsText_) return;
  detailsText_ = text;
  details_->setPlainText(
      ui::toQString(text.size() > kDetailsTextLimit ? text.substr(0, kDetailsTextLimit) : text));
}

// Adds the object's label to a menu item and says why it can't be reached. A missing search whose
// job has another instance than the list is called an earlier session's; any other missing object
// no longer exists. Without a reference the plain item remains.
std::u16string CJobsView::goToItemText(std::u16string_view item, const Job* job, const JobRef* ref) const {
  if (job == nullptr || ref == nullptr || ref->kind == JobRefKind::None) return std::u16string(item);
  const JobList* list = jobs ? jobs() : nullptr;
  std::u16string suffix;
  if (!refExists(*job, *ref))
    suffix = ref->kind == JobRefKind::Search && list != nullptr && job->instance != list->instance()
                 ? u" (an earlier session's)"
                 : u" (no longer exists)";
  return format(u"{}: {}{}", item, jobRefLabel(*ref), suffix);
}

// A file the job produced comes before the path it worked on. Either may be empty or no path at
// all, which the menu tests before it offers Reveal.
std::u16string CJobsView::revealPathOf(const Job& job) const {
  return job.result.kind == JobRefKind::File ? job.result.id : job.scope.path;
}

// Items that don't apply are shown disabled and not left out, so the menu keeps its shape. With
// nothing selected only Export and Clear Completed can be available.
void CJobsView::showContextMenu(QPoint screen) {
  if (list_ == nullptr) return;
  const Job* job = selectedJob();
  QMenu menu(this);
  ui::addMenuCommand(menu, kMenuCancel, u"&Cancel\tDel")
      ->setEnabled(job != nullptr && job->active() && job->cancel);
  ui::addMenuCommand(menu, kMenuGoToOrigin,
                     goToItemText(u"Go to &Origin", job, job != nullptr ? &job->origin.object : nullptr))
      ->setEnabled(job != nullptr && canGoToRef(*job, job->origin.object));
  ui::addMenuCommand(menu, kMenuGoToResult,
                     goToItemText(u"Go to &Result", job, job != nullptr ? &job->result : nullptr))
      ->setEnabled(job != nullptr && canGoToRef(*job, job->result));
  // Paths here are absolute: a reveal path is one with a folder separator.
  ui::addMenuCommand(menu, kMenuReveal, u"Reveal in &Explorer")
      ->setEnabled(job != nullptr && reveal && revealPathOf(*job).find(u'/') != std::u16string::npos);
  menu.addSeparator();
  ui::addMenuCommand(menu, kMenuCopy, u"C&opy\tCtrl+C")->setEnabled(job != nullptr && copyText);
  ui::addMenuCommand(menu, kMenuCopyCsv, u"Copy as C&SV")->setEnabled(job != nullptr && copyText);
  ui::addMenuCommand(menu, kMenuCopyJson, u"Copy as &JSON")->setEnabled(job != nullptr && copyText);
  ui::addMenuCommand(menu, kMenuExport, u"E&xport...")->setEnabled(canExport());
  menu.addSeparator();
  ui::addMenuCommand(menu, kMenuClearCompleted, u"C&lear Completed");
  // A runner set from outside takes the place of the popup and returns the chosen id the same way;
  // 0 means nothing was chosen.
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // The enabled state is tested again here, because an id from the runner need not be that of an
  // enabled item. runMenuCommand relies on this and doesn't ask canGoToRef itself.
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  runMenuCommand(chosen, job);
}

void CJobsView::runMenuCommand(int id, const Job* job) {
  // A copy: each command may change the list the pointer is into.
  const std::optional<Job> chosen = job != nullptr ? std::optional<Job>(*job) : std::nullopt;
  switch (id) {
    // Cancel, copy and export read the view's selection again, while the go-to and reveal commands
    // work on the copied job.
    case kMenuCancel:
      return cancelSelected();
    case kMenuGoToOrigin:
      if (chosen && goTo) goTo(*chosen, chosen->origin.object);
      return;
    case kMenuGoToResult:
      if (chosen && goTo) goTo(*chosen, chosen->result);
      return;
    case kMenuReveal:
      if (chosen && reveal) reveal(revealPathOf(*chosen));
      return;
    case kMenuCopy:
      return copySelected();
    case kMenuCopyCsv:
      return copySelectedAs(false);
    case kMenuCopyJson:
      return copySelectedAs(true);
    case kMenuExport:
      return exportList();
    case kMenuClearCompleted:
      return clearCompleted();
    default:
      return;
  }
}

// Handles Enter, Delete and the context menu for the list; returning true keeps Qt's own handling
// of the event from running as well.
bool CJobsView::eventFilter(QObject* watched, QEvent* event) {
  if (list_ == nullptr || (watched != list_ && watched != list_->viewport()))
    return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && watched == list_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Enter key of the number pad carries the keypad modifier, so it is let through too. With
    // Ctrl, Shift or Alt the key goes on to the list.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const std::vector<int> rows = selectedRows();
        if (!rows.empty()) openRow(rows.front());
        // Enter is used up even when no row is selected.
        return true;
      }
      if (key->key() == Qt::Key_Delete) {
        cancelSelected();
        return true;
      }
    }
  }
  if (event->type() == QEvent::ContextMenu) {
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    const std::vector<int> rows = selectedRows();
    // The first selected row gives a menu opened from the keyboard a place to appear; without a
    // selection an invalid index is passed.
    showContextMenu(ui::listContextMenuPoint(*menu, *list_,
                                             rows.empty() ? QModelIndex() : model_->index(rows.front(), 0)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
