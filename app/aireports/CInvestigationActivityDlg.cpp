/*
 * Shows the recorded investigations on the left and, for the selected one, its newest events and
 * the details of one event on the right. Selecting an investigation takes its events straight from
 * the service when enough of them are at hand; otherwise a background task reads them into a
 * shared Loading object. A one-second timer runs refresh, which collects a finished load or, with
 * none pending, looks for new events or a changed end reason. The lists' rows store indexes into
 * investigationsShown_ and events_, so each list is rebuilt together with its vector.
 */
#include "app/aireports/CInvestigationActivityDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/NumberText.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/lists/ColumnFit.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"

namespace qv::app {
namespace {

// Column 0 of each row holds the row's index in the vector behind its list.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kRefreshMs = 1000;
// Percent of the usable width, each set adding up to 100. The last number is not read, because
// applyShares gives the last column whatever remains.
constexpr int kInvestigationShares[] = {34, 36, 12, 18};
constexpr int kTimelineShares[] = {16, 27, 17, 40};
constexpr std::u16string_view kDescription =
    u"What AI clients DID through Varnek: their tool calls, each with its authorization decision, scope, a "
    u"short "
    u"summary and links to the searches, jobs and evidence it touched - observable activity, never their "
    u"prompts "
    u"or reasoning. Texts are protected by your AI Data Protection rules. ";

// rightAligned is the column whose header is set to the right, or -1 for none. The list has no
// parent until a layout takes it.
QTreeWidget* makeList(const QStringList& headers, int rightAligned) {
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setHeaderLabels(headers);
  if (rightAligned >= 0)
    list->headerItem()->setTextAlignment(rightAligned, Qt::AlignRight | Qt::AlignVCenter);
  return list;
}

// The columns by their shares of the usable width, the last taking what remains; a column the shares
// leave too narrow for its header or texts then takes what it lacks from the room the others do not need.
template <std::size_t N>
void applyShares(QTreeWidget* list, const int (&shares)[N]) {
  // Keeps a scroll bar's width free, so the columns still fit once a vertical bar appears. With
  // 500 usable pixels, the investigation shares give 170, 180 and 60, and the last column gets 90.
  const int usable = list->viewport()->width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  std::array<int, N> widths{};
  int used = 0;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    widths[i] = usable * shares[i] / 100;
    used += widths[i];
  }
  // Also takes up the pixels lost by rounding down. The floor of 20 covers a list that is very
  // narrow or not laid out yet, where the remainder could be zero or negative.
  widths[N - 1] = std::max(usable - used, 20);
  ui::fitColumnsWithin(*list, *list->header(), widths);
}

// The part of a time text after its first blank: the time of day.
std::u16string timeOfDayPart(const std::u16string& text) {
  // "2026-03-14 09:12:44" becomes "09:12:44"; a text without a blank comes back whole.
  const std::size_t blank = text.find(u' ');
  return blank == std::u16string::npos ? text : text.substr(blank + 1);
}

}  // namespace

// Follows the order of the entries added to level_ in buildControls. Any other index, including -1
// for no selection, gives Standard.
InvestigationReportLevel reportLevelOfIndex(int index) {
  if (index == 0) return InvestigationReportLevel::Summary;
  if (index == 2) return InvestigationReportLevel::FullAudit;
  return InvestigationReportLevel::Standard;
}

CInvestigationActivityDlg::CInvestigationActivityDlg(QWidget* owner, const InvestigationActivityModel& model)
    : QDialog(owner), model_(model) {
  setWindowTitle(QStringLiteral("AI Investigation Activity"));
  setSizeGripEnabled(true);
  buildControls();
  ui::prepareDialog(this, true);
  // Selects the first investigation and so starts its timeline as well, before the timer begins to
  // look for changes.
  fillInvestigations(true);
  timer_ = new QTimer(this);
  timer_->setInterval(kRefreshMs);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  timer_->start();
}

CInvestigationActivityDlg::~CInvestigationActivityDlg() {
  // Does not wait for a running task: the task shares ownership of its Loading object and stops at
  // the next event it visits after the flag is set.
  timer_->stop();
  cancelLoading();
}

void CInvestigationActivityDlg::buildControls() {
  description_ = new QLabel(ui::toQString(std::u16string(kDescription) + model_.storageNote));
  description_->setWordWrap(true);
  ui::setTextRole(description_, ui::TextRole::Muted);

  investigations_ = makeList({QStringLiteral("Started"), QStringLiteral("Client"), QStringLiteral("Events"),
                              QStringLiteral("State")},
                             2);
  timeline_ = makeList(
      {QStringLiteral("Time"), QStringLiteral("Tool"), QStringLiteral("Status"), QStringLiteral("Summary")},
      -1);
  details_ = new QPlainTextEdit;
  details_->setReadOnly(true);
  auto* investigationsLabel = new QLabel(QStringLiteral("&Investigations:"));
  investigationsLabel->setBuddy(investigations_);
  auto* timelineLabel = new QLabel(QStringLiteral("&Timeline - what the AI client did, oldest first:"));
  timelineLabel->setBuddy(timeline_);

  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(investigationsLabel);
  leftLayout->addWidget(investigations_);
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(timelineLabel);
  rightLayout->addWidget(timeline_, 3);
  rightLayout->addWidget(details_, 2);
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);

  level_ = new QComboBox;
  // The order is fixed by reportLevelOfIndex; index 1 below is Standard.
  level_->addItems({QStringLiteral("Summary"), QStringLiteral("Standard"), QStringLiteral("Full audit")});
  level_->setCurrentIndex(1);
  auto* levelLabel = new QLabel(QStringLiteral("Report &level:"));
  levelLabel->setBuddy(level_);
  exactPaths_ = new QCheckBox(QStringLiteral("Exact &paths"));
  export_ = new QPushButton(QStringLiteral("&Export Report..."));
  copy_ = new QPushButton(QStringLiteral("&Copy Details"));
  end_ = new QPushButton(QStringLiteral("E&nd Investigation"));
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setDefault(true);
  count_ = new QLabel;

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(levelLabel);
  bottom->addWidget(level_);
  bottom->addWidget(exactPaths_);
  bottom->addWidget(export_);
  bottom->addWidget(copy_);
  bottom->addWidget(end_);
  bottom->addStretch(1);
  bottom->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(description_);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);
  layout->addWidget(count_);
  resize(1100, 560);

  // The filter sits on the viewports because applyShares measures them. Both lists must exist by
  // now, as eventFilter compares against both and resizes the columns of both.
  investigations_->viewport()->installEventFilter(this);
  timeline_->viewport()->installEventFilter(this);
  connect(investigations_, &QTreeWidget::itemSelectionChanged, this, [this] { onInvestigationSelected(); });
  connect(timeline_, &QTreeWidget::itemSelectionChanged, this, [this] { onEventSelected(); });
  connect(export_, &QPushButton::clicked, this, [this] { onExport(); });
  connect(copy_, &QPushButton::clicked, this, [this] { onCopy(); });
  connect(end_, &QPushButton::clicked, this, [this] { onEnd(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

bool CInvestigationActivityDlg::eventFilter(QObject* watched, QEvent* event) {
  // The lists change width with the dialog and with the splitter between them.
  if (event->type() == QEvent::Resize &&
      (watched == investigations_->viewport() || watched == timeline_->viewport()))
    applyColumnShares();
  // The resize is only observed, so it goes on to its normal handling.
  return QDialog::eventFilter(watched, event);
}

void CInvestigationActivityDlg::applyColumnShares() {
  applyShares(investigations_, kInvestigationShares);
  applyShares(timeline_, kTimelineShares);
}

// The pointer leads into investigationsShown_ and is dead once fillInvestigations replaces that
// vector. Null when no row is selected or the stored index no longer fits.
const InvestigationInfo* CInvestigationActivityDlg::selectedInvestigation() const {
  const QList<QTreeWidgetItem*> selected = investigations_->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const auto index = static_cast<std::size_t>(selected.front()->data(0, kIndexRole).toULongLong());
  return index < investigationsShown_.size() ? &investigationsShown_[index] : nullptr;
}

// Points into events_, so it must not be used after showTimeline or startLoading has replaced or
// cleared them.
const TraceEvent* CInvestigationActivityDlg::selectedEvent() const {
  const QList<QTreeWidgetItem*> selected = timeline_->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const auto index = static_cast<std::size_t>(selected.front()->data(0, kIndexRole).toULongLong());
  return index < events_.size() ? &events_[index] : nullptr;
}

void CInvestigationActivityDlg::fillInvestigations(bool selectFirst) {
  const InvestigationInfo* selected = selectedInvestigation();
  // Copied before the vector is replaced, since selected points into it. The id is used instead of
  // the row because new investigations can shift the rows.
  const std::u16string remembered = selected != nullptr ? selected->id : std::u16string();
  investigationsShown_ = model_.service->investigations();
  // Clearing and selecting emit selection signals while the list is half built; the flag makes
  // onInvestigationSelected ignore them.
  filling_ = true;
  investigations_->setUpdatesEnabled(false);
  investigations_->clear();
  QTreeWidgetItem* toSelect = nullptr;
  for (std::size_t i = 0; i < investigationsShown_.size(); ++i) {
    const InvestigationInfo& info = investigationsShown_[i];
    auto* item = new QTreeWidgetItem(investigations_);
    item->setText(0, ui::toQString(activityTime(info.started, model_.timeText)));
    item->setText(1, ui::toQString(investigationClientText(info)));
    item->setText(2, QString::number(info.events));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, ui::toQString(investigationStateText(info)));
    item->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(i));
    // A remembered investigation is looked for by id, and if it is gone no row is selected, even
    // with selectFirst. The first row is chosen only when nothing was selected before and the
    // caller asks for it.
    if (remembered.empty() ? (selectFirst && i == 0) : info.id == remembered) toSelect = item;
  }
  if (toSelect != nullptr) {
    toSelect->setSelected(true);
    investigations_->setCurrentItem(toSelect);
  }
  investigations_->setUpdatesEnabled(true);
  filling_ = false;
  applyShares(investigations_, kInvestigationShares);
  if (investigationsShown_.empty())
    count_->setText(
        QStringLiteral("No AI investigation yet: when an AI client calls Varnek's tools (MCP), its "
                       "activity appears here."));
  // Stands in for the signals ignored during the filling, and also sets the buttons when the list
  // is empty.
  onInvestigationSelected();
}

void CInvestigationActivityDlg::onInvestigationSelected() {
  if (filling_) return;
  // An investigation already shown is not loaded again, so refilling the list with the same
  // selection leaves the timeline and its scroll position alone.
  if (const InvestigationInfo* info = selectedInvestigation(); info != nullptr && info->id != shownId_) {
    // Remembered so that refresh can notice when the investigation ends without a new event.
    shownEnd_ = info->reason;
    showInvestigation(*info, false);
  }
  updateButtons();
}

// Shows the events at once if the service returns as many as the investigation has, or the full
// timeline limit. With fewer, startLoading reads the investigation in the background and the
// selected event is not kept.
void CInvestigationActivityDlg::showInvestigation(const InvestigationInfo& info, bool keepSelected) {
  const TraceEvent* selected = keepSelected ? selectedEvent() : nullptr;
  // Taken as a number because the event itself goes away with events_; 0 stands for no selection.
  const std::uint64_t selectSeq = selected != nullptr ? selected->seq : 0;
  std::vector<TraceEvent> recent = model_.service->recentEvents(info.id, kTimelineEvents);
  if (recent.size() < std::min<std::uint64_t>(info.events, kTimelineEvents)) {
    startLoading(info);
    return;
  }
  showTimeline(info.id, std::move(recent), info.events, selectSeq);
}

// Only raises the flag. The lock is needed because the task reads it from another thread, under
// the same mutex.
void CInvestigationActivityDlg::cancelLoading() {
  if (!loading_) return;
  std::lock_guard lock(loading_->mutex);
  loading_->cancel = true;
}

// A load of the same investigation that still runs is left to finish, otherwise repeated calls
// would restart it again and again. Any other load is cancelled and gets replaced by a new Loading
// object, so a late event of the old task cannot mix with the new ones.
void CInvestigationActivityDlg::startLoading(const InvestigationInfo& info) {
  if (loading_) {
    bool sameRunning = false;
    {
      std::lock_guard lock(loading_->mutex);
      sameRunning = loading_->id == info.id && !loading_->done;
    }
    if (sameRunning) return;
    cancelLoading();
    loading_.reset();
  }
  loading_ = std::make_shared<Loading>();
  loading_->id = info.id;
  // Set before any event has arrived: it stops onInvestigationSelected from loading the same
  // investigation twice, and refresh compares it with the load's id.
  shownId_ = info.id;
  events_.clear();
  timeline_->clear();
  details_->clear();
  count_->setText(QStringLiteral("Reading the investigation..."));
  if (model_.executor == nullptr) return;
  model_.executor->post(
      [loading = loading_, service = model_.service] {
        const bool whole = service->forEachEvent(loading->id, [&loading](const TraceEvent& event) {
          // Locked for one event at a time, so the dialog's thread never waits for the whole
          // reading to cancel or to look at the progress.
          std::lock_guard lock(loading->mutex);
          if (loading->cancel) return false;
          loading->events.push_back(event);
          // Drops the oldest event beyond the limit, so memory stays bounded and the newest
          // remain. visited still counts the dropped ones and becomes the total shown: with a
          // limit of 3, five events leave the last 3 and a count of 5.
          if (loading->events.size() > kTimelineEvents) loading->events.pop_front();
          ++loading->visited;
          return true;
        });
        std::lock_guard lock(loading->mutex);
        loading->incomplete = !whole;
        // Set last and under the lock, so a reader that sees done also finds the events, the count
        // and incomplete in their final state.
        loading->done = true;
        return false;
      },
      "ai investigation timeline");
}

// Runs on each timer tick. A pending load comes first, and as long as there is one the service is
// not asked for changes.
void CInvestigationActivityDlg::refresh() {
  if (loading_) {
    std::vector<TraceEvent> events;
    std::uint64_t visited = 0;
    bool incomplete = false;
    {
      std::lock_guard lock(loading_->mutex);
      if (!loading_->done || loading_->id != shownId_) return;
      // Copied into a vector under the lock; the list is then built without holding it.
      events.assign(loading_->events.begin(), loading_->events.end());
      visited = loading_->visited;
      incomplete = loading_->incomplete;
    }
    loading_.reset();
    showTimeline(shownId_, std::move(events), visited, 0);
    // Must follow showTimeline, which writes its own text into count_.
    if (incomplete)
      count_->setText(QStringLiteral(
          "The investigation's file could not be read to its end - the events read are shown."));
    return;
  }
  const InvestigationInfo* selected = selectedInvestigation();
  if (selected == nullptr) return;
  const std::optional<InvestigationInfo> now = model_.service->investigation(selected->id);
  // Nothing is rebuilt unless the number of events or the end reason differs from what is shown,
  // so a quiet investigation keeps its selection and scroll position. One the service no longer
  // knows stays on view.
  if (!now || (now->events == shownTotal_ && now->reason == shownEnd_)) return;
  // Invalidates selected, so only the copy in now is used from here. The refill keeps the same
  // investigation selected and does not reload it, hence the explicit showInvestigation, which
  // also keeps the selected event.
  fillInvestigations(false);
  shownEnd_ = now->reason;
  showInvestigation(*now, true);
}

// Rebuilds the timeline from events, the newest part of an investigation with total events.
// selectSeq names the event to select again, 0 for none.
void CInvestigationActivityDlg::showTimeline(const std::u16string& id, std::vector<TraceEvent> events,
                                             std::uint64_t total, std::uint64_t selectSeq) {
  // refresh passes shownId_ itself as id; assigning a string to itself is harmless.
  shownId_ = id;
  events_ = std::move(events);
  timeline_->setUpdatesEnabled(false);
  timeline_->clear();
  QTreeWidgetItem* toSelect = nullptr;
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const TraceEvent& event = events_[i];
    auto* item = new QTreeWidgetItem(timeline_);
    item->setText(0, ui::toQString(timeOfDayPart(activityTime(event.started, model_.timeText))));
    item->setText(1, ui::toQString(event.tool));
    item->setText(2, ui::toQString(activityStatusText(event)));
    item->setText(3, ui::toQString(event.summary));
    item->setData(0, kIndexRole, QVariant::fromValue<qulonglong>(i));
    // Matched by sequence number, not by row: when two old events drop out at the limit, the event
    // from row 5 is found in row 3.
    if (selectSeq != 0 && event.seq == selectSeq) toSelect = item;
  }
  if (toSelect != nullptr) {
    // Emits the selection signal, through which onEventSelected fills the details again.
    toSelect->setSelected(true);
    timeline_->setCurrentItem(toSelect);
  }
  timeline_->setUpdatesEnabled(true);
  applyShares(timeline_, kTimelineShares);
  // onEventSelected leaves the details as they are when no event is selected, so the old text has
  // to be removed here.
  if (toSelect == nullptr) details_->clear();
  count_->setText(
      events_.size() < total
          ? ui::toQString(format(u"The newest {} of {} events - Export Report... writes them all.",
                                 formatThousands(events_.size()), formatThousands(total)))
          : ui::toQString(format(u"{} events.", formatThousands(total))));
  // The count refresh compares with to detect new events; it is the total, not the number of rows,
  // which stops growing at the limit.
  shownTotal_ = total;
  updateButtons();
}

void CInvestigationActivityDlg::onEventSelected() {
  if (const TraceEvent* event = selectedEvent())
    details_->setPlainText(ui::toQString(eventDetailsText(*event, model_.timeText)));
  updateButtons();
}

void CInvestigationActivityDlg::updateButtons() {
  const InvestigationInfo* info = selectedInvestigation();
  export_->setEnabled(info != nullptr);
  end_->setEnabled(info != nullptr && info->isOpen());
  copy_->setEnabled(selectedEvent() != nullptr);
}

void CInvestigationActivityDlg::onExport() {
  const InvestigationInfo* info = selectedInvestigation();
  if (info == nullptr || !model_.exportReport) return;
  InvestigationReportOptions options = reportOptionsForLevel(reportLevelOfIndex(level_->currentIndex()));
  options.exactPaths = exactPaths_->isChecked();
  // Copied because info points into investigationsShown_: if the callback runs a dialog of its
  // own, the timer goes on and refresh may replace that vector meanwhile.
  const InvestigationInfo chosen = *info;
  model_.exportReport(this, chosen, options);
}

void CInvestigationActivityDlg::onCopy() {
  if (const TraceEvent* event = selectedEvent())
    ui::copyTextToClipboard(eventDetailsText(*event, model_.timeText), u"the event's details", false, false);
}

void CInvestigationActivityDlg::onEnd() {
  const InvestigationInfo* info = selectedInvestigation();
  if (info == nullptr || !info->isOpen()) return;
  model_.service->endInvestigation(info->id);
  // Updates the state column and the End button at once; info must not be used after it. shownEnd_
  // still holds the old reason, so the next refresh that sees a new one rebuilds the timeline too.
  fillInvestigations(false);
}

}  // namespace qv::app
