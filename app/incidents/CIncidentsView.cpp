/*
 * Keeps a snapshot of incident summaries in rows_ and shows the part that passes the filter bar.
 * refresh() replaces the snapshot through the incidents hook; applyFilter() gathers and sorts
 * indexes into it in visible_, and each list item stores its index so that a selection leads back
 * to its summary. Changes of filter, sort column or data all end in applyFilter(), which rebuilds
 * the items and then updates the details box and the header actions. Header buttons, row
 * activation, the Delete key and the matching menu commands run through runHeaderAction(), which
 * calls the owner's hooks. The widgets exist only after createWindow().
 */
#include "app/incidents/CIncidentsView.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/lists/JoinedText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "incidents/model/OccurrenceNames.h"
#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/lists/ColumnFit.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Widths are before theme scaling. The column order is shared by number with rowTexts(),
// clickColumn(), sortVisible(), colourRow() and copySelectedRows(), so moving a column means
// changing them together.
constexpr int kIncidentColumnWidths[CIncidentsView::kColumnCount] = {140, 140, 84, 100, 64, 100, 260};
constexpr const char16_t* kIncidentColumnTitles[CIncidentsView::kColumnCount] = {
    u"Time", u"Alert", u"Severity", u"State", u"Matches", u"Status", u"Trigger"};
constexpr char16_t kNoIncidentsDetails[] =
    u"No incidents yet. When an alert fires, Varnek keeps what it saw around the trigger here: the matching "
    u"record and the records around it (Add Alert: Ctrl+Shift+A).";
constexpr char16_t kSelectIncidentDetails[] =
    u"Select an incident to see what it kept; Enter opens its trigger record.";
// Under this role column 0 of an item holds its index into rows_, not its position in the list;
// filtering and sorting make the two differ.
constexpr int kIncidentRowRole = Qt::UserRole + 1;
constexpr int kNewOnlyButtonId = 762;
constexpr char16_t kNewOnlyGlyph = 0xEA8F;
constexpr char16_t kNoIncidentsList[] =
    u"No incidents yet. When an alert fires, what it kept - the trigger, the evidence around it and why it "
    u"fired - appears here.";
constexpr char16_t kNoIncidentMatches[] = u"No incident matches the filter.";

}  // namespace

CIncidentsView::CIncidentsView() = default;

CIncidentsView::~CIncidentsView() = default;

std::u16string CIncidentsView::description() const {
  return u"What your alerts kept when they fired: the trigger record, the evidence around it and why it "
         u"fired "
         u"(the evaluation trace). Acknowledge, pin, open the evidence as a log, export a folder for a "
         u"ticket.";
}

// The count is the one given to setNewCount(), not a tally of rows_, so refresh() alone does not
// change it.
std::u16string CIncidentsView::badge() const {
  return newCount_ == 0 ? std::u16string() : format(u"{}", newCount_);
}

std::vector<std::u16string> CIncidentsView::rowTexts(const OccurrenceSummary& summary) {
  std::u16string state(incidentStateName(summary.state));
  // With itemsComplete 3 and items 5, a finished state gets " (3/5)" appended. An unfinished
  // state, or one without items, shows its bare name.
  if (summary.items > 0 && isFinishedState(summary.state))
    state += format(u" ({}/{})", summary.itemsComplete, summary.items);
  std::u16string status = summary.acknowledged ? u"Acknowledged" : u"New";
  if (summary.pinned) status += u", pinned";
  return {formatLocalTime(summary.triggered, true, false),
          summary.alertName,
          std::u16string(severityDisplayName(summary.severity)),
          state,
          formatThousands(summary.matchCount),
          status,
          summary.trigger};
}

QWidget* CIncidentsView::createWindow(QWidget* parent) {
  // list_ marks that OnCreate() has run, as it does in window(). A repeated call returns the
  // existing widget and leaves its parent alone.
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QStringLiteral("Varnek.Incidents"));
  OnCreate();
  return this;
}

void CIncidentsView::OnCreate() {
  const ui::Theme& theme = ui::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(theme.scale(8), theme.scale(4), theme.scale(8), theme.scale(4));
  barLayout->setSpacing(theme.scale(6));
  filter_ = new QLineEdit(bar);
  filter_->setPlaceholderText(QStringLiteral("Filter by alert or trigger..."));
  filter_->setMaxLength(255);
  filter_->setFixedWidth(theme.scale(240));
  severity_ = new QComboBox(bar);
  for (const char* entry : {"All severities", "Warning and above", "Error and above", "Critical"})
    severity_->addItem(QString::fromLatin1(entry));
  severity_->setFixedWidth(theme.scale(150));
  newOnly_ = new ui::CIconButton(bar, kNewOnlyButtonId, kNewOnlyGlyph,
                                 u"Show only new (unacknowledged) incidents", u"New only");
  newOnly_->setFixedSize(ui::measureControlWidth(*newOnly_), theme.scale(24));
  barLayout->addWidget(filter_);
  barLayout->addWidget(severity_);
  barLayout->addWidget(newOnly_);
  barLayout->addStretch(1);
  bar->installEventFilter(this);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  list_ = new ui::EmptyTextTree(splitter);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setColumnCount(kColumnCount);
  QStringList titles;
  for (const char16_t* title : kIncidentColumnTitles) titles << ui::toQString(title);
  list_->setHeaderLabels(titles);
  for (int column = 0; column < kColumnCount; ++column)
    list_->header()->resizeSection(column, theme.scale(kIncidentColumnWidths[column]));
  list_->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
  list_->installEventFilter(this);
  // A right click reaches the list as a context menu request on its viewport.
  list_->viewport()->installEventFilter(this);
  details_ = new QPlainTextEdit(splitter);
  details_->setReadOnly(true);
  details_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Zero sets no limit, so long details are not cut at the top.
  details_->setMaximumBlockCount(0);
  splitter->addWidget(list_);
  splitter->addWidget(details_);
  splitter->setStretchFactor(0, 11);
  splitter->setStretchFactor(1, 9);
  layout->addWidget(splitter, 1);

  // The id is read from the current items before applyFilter() clears them, so the selected
  // incident stays selected if it still passes the filter.
  QObject::connect(filter_, &QLineEdit::textChanged, this, [this] { applyFilter(selectedIncidentId()); });
  QObject::connect(severity_, &QComboBox::currentIndexChanged, this,
                   [this] { applyFilter(selectedIncidentId()); });
  // The header only reports clicks and shows the arrow; the order of the rows comes from
  // sortVisible().
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(true);
  updateSortArrows();
  QObject::connect(list_->header(), &QHeaderView::sectionClicked, this,
                   [this](int column) { clickColumn(column); });
  // applyFilter() blocks this signal while it rebuilds the list and makes the same two calls
  // itself at the end.
  QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    updateDetails();
    notifyActionsChanged();
  });
  QObject::connect(list_, &QTreeWidget::itemActivated, this, [this] { runHeaderAction(kActionOpenRecord); });
  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  // Comes last because it needs every widget above. If the incidents hook is still unset, it
  // returns early and stale_ stays true, so a later setActive(true) tries again.
  refresh();
}

// With several rows selected, the flags describe the single one that selectedSummary() picks.
// Opening evidence and exporting also need that incident to be in a finished state.
std::vector<HeaderAction> CIncidentsView::headerActions() const {
  const OccurrenceSummary* selected = selectedSummary();
  const bool finished = selected != nullptr && isFinishedState(selected->state);
  return {
      {kActionOpenRecord, 0xE8A5, u"Open the trigger record (Enter)", selected != nullptr, false, false, {}},
      {kActionOpenEvidence,
       0xE8A7,
       u"Open the kept evidence as a log",
       finished && openEvidence != nullptr,
       false,
       false,
       {}},
      {kActionAcknowledge,
       0xE73E,
       u"Acknowledge the selected incidents",
       selected != nullptr && !selected->acknowledged,
       false,
       false,
       {}},
      {kActionPin,
       0xE718,
       u"Pin: keep this incident (retention never removes it)",
       selected != nullptr,
       selected != nullptr && selected->pinned,
       false,
       {}},
      {kActionExport,
       0xEDE1,
       u"Export the selected incidents as folders...",
       finished && exportIncidents != nullptr,
       false,
       false,
       {}},
      {kActionAcknowledgeAll, 0xE73E, u"Acknowledge all incidents", newCount_ != 0, false, true,
       u"Acknowledge All"},
      {kActionDelete, 0xE74D, u"Delete the selected incidents...", selected != nullptr, false, true,
       u"Delete..."},
      {kActionClear, 0xE74D, u"Clear the incident history...", !rows_.empty(), false, true,
       u"Clear History..."},
  };
}

void CIncidentsView::runHeaderAction(std::int32_t id) {
  const OccurrenceSummary* selected = selectedSummary();
  switch (id) {
    case kActionOpenRecord:
      // The hook gets a copy because selected points into rows_, which a refresh() during the call
      // would replace.
      if (selected != nullptr && openTriggerRecord) openTriggerRecord(OccurrenceSummary(*selected));
      return;
    case kActionOpenEvidence:
      if (selected != nullptr && openEvidence) openEvidence(OccurrenceSummary(*selected));
      return;
    case kActionAcknowledge:
      // The selection test matters here: without it an empty id list could reach the hook, and an
      // empty list means all incidents.
      if (selected != nullptr && acknowledge) acknowledge(selectedIds());
      return;
    case kActionAcknowledgeAll:
      if (newCount_ != 0 && acknowledge) acknowledge({});
      return;
    case kActionPin:
      // Toggles one incident, even when more are selected.
      if (selected != nullptr && pin) pin(selected->id, !selected->pinned);
      return;
    case kActionExport: {
      if (selected == nullptr || !exportIncidents) return;
      // Only finished incidents have something to export.
      std::vector<std::u16string> finished;
      // Each id is looked up in rows_ for its state. With three incidents selected and one of them
      // unfinished, the other two are exported; with none finished, the hook is not called.
      for (const std::u16string& incidentId : selectedIds()) {
        const auto row = std::find_if(rows_.begin(), rows_.end(),
                                      [&](const OccurrenceSummary& s) { return s.id == incidentId; });
        if (row != rows_.end() && isFinishedState(row->state)) finished.push_back(incidentId);
      }
      if (!finished.empty()) exportIncidents(finished);
      return;
    }
    case kActionDelete:
      if (selected != nullptr && deleteIncidents) deleteIncidents(selectedIds());
      return;
    case kActionClear:
      if (!rows_.empty() && clearHistory) clearHistory();
      return;
    default:
      return;
  }
}

void CIncidentsView::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  if (list_ == nullptr) return;
  // Fonts are set before the columns are widened, since the width a header needs depends on its
  // font.
  if (theme.uiFont) {
    list_->setFont(*theme.uiFont);
    filter_->setFont(*theme.uiFont);
    severity_->setFont(*theme.uiFont);
  }
  if (theme.monoFont) details_->setFont(*theme.monoFont);
  newOnly_->update();
  // A header's text is never cut: its column is at least as wide as the text.
  ui::widenColumnsToHeaders(*list_);
  update();
}

void CIncidentsView::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

// markStale() only raises a flag, so any number of changes to a hidden tab cost one read, made
// when the tab becomes active.
void CIncidentsView::setActive(bool active) {
  active_ = active;
  if (active && stale_) refresh();
}

// The keyboard focus decides: in the details box its selected text is copied, anywhere else the
// selected rows. The answer is true even when there was nothing to copy.
bool CIncidentsView::copy() {
  if (details_ != nullptr && details_->hasFocus())
    details_->copy();
  else
    copySelectedRows();
  return true;
}

bool CIncidentsView::selectAll() {
  if (details_ != nullptr && details_->hasFocus())
    details_->selectAll();
  else if (list_ != nullptr)
    list_->selectAll();
  return true;
}

void CIncidentsView::refresh() {
  if (list_ == nullptr || !incidents) return;
  // Cleared before the read, so a markStale() made while the hook runs is not lost.
  stale_ = false;
  // The selection is kept as an id, taken before rows_ is replaced: the stored indexes belong to
  // the old snapshot, and the same incident may have another index in the new one.
  std::u16string keep = selectedIncidentId();
  if (keep.empty()) keep = shownId_;
  rows_ = incidents();
  applyFilter(keep);
}

// Reads the incidents first, since the one asked for may be newer than the snapshot. If it is
// hidden, the filters are loosened in two steps: New only and severity, then the text. An id that
// is not in rows_ at all ends with the filters cleared and nothing selected.
void CIncidentsView::showIncident(const std::u16string& id) {
  if (list_ == nullptr) return;
  refresh();
  const auto isVisible = [&] {
    return std::any_of(visible_.begin(), visible_.end(),
                       [&](std::size_t index) { return rows_[index].id == id; });
  };
  if (!isVisible()) {
    newOnlyOn_ = false;
    newOnly_->setHot(false);
    // Blocked so that resetting the box does not run applyFilter() with the old selection; the
    // call below does it once with the wanted id.
    severity_->blockSignals(true);
    severity_->setCurrentIndex(0);
    severity_->blockSignals(false);
    applyFilter(id);
    // The filter text stays unless it alone still hides the incident asked for.
    if (!isVisible()) {
      filter_->blockSignals(true);
      filter_->clear();
      filter_->blockSignals(false);
    }
  }
  applyFilter(id);
  if (const QList<QTreeWidgetItem*> selected = list_->selectedItems(); !selected.isEmpty())
    list_->scrollToItem(selected.front());
}

// Rebuilds the list from rows_ and selects at most one incident, so a selection of several rows
// shrinks to the one named. An empty id, or one the filter hides, leaves nothing selected.
void CIncidentsView::applyFilter(const std::u16string& selectId) {
  if (list_ == nullptr) return;
  // The position in the box is compared with the numeric severity: "Error and above" is at
  // position 2 and lets values from 2 upwards pass. The entries must therefore keep the order of
  // AlertSeverity. A box without a current entry gives -1, which becomes 0 and hides nothing.
  const auto minimum = static_cast<std::uint8_t>(std::max(severity_->currentIndex(), 0));
  const std::u16string needle = toLowerCopy(ui::fromQString(filter_->text()));
  visible_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const OccurrenceSummary& row = rows_[i];
    if (newOnlyOn_ && row.acknowledged) continue;
    if (static_cast<std::uint8_t>(row.severity) < minimum) continue;
    // Either text may hold the needle, whatever its case: "disk" finds an alert named "Disk full".
    // An empty needle passes every row.
    if (!needle.empty() && toLowerCopy(row.alertName).find(needle) == std::u16string::npos &&
        toLowerCopy(row.trigger).find(needle) == std::u16string::npos)
      continue;
    visible_.push_back(i);
  }
  sortVisible();
  // Clearing and selecting would otherwise update the details and actions for half-built states,
  // for instance dropping the shown incident and loading it again.
  list_->blockSignals(true);
  list_->clear();
  QTreeWidgetItem* chosen = nullptr;
  for (std::size_t index : visible_) {
    const OccurrenceSummary& row = rows_[index];
    auto* item = new QTreeWidgetItem(list_);
    const std::vector<std::u16string> texts = rowTexts(row);
    for (int column = 0; column < kColumnCount; ++column)
      item->setText(column, ui::toQString(texts[static_cast<std::size_t>(column)]));
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kIncidentRowRole, QVariant::fromValue<qulonglong>(index));
    colourRow(*item, row);
    if (!selectId.empty() && row.id == selectId) chosen = item;
  }
  if (chosen != nullptr) {
    chosen->setSelected(true);
    // NoUpdate moves the current item, from which the arrow keys go on, without touching the
    // selection made above.
    list_->setCurrentItem(chosen, 0, QItemSelectionModel::NoUpdate);
  }
  list_->blockSignals(false);
  // Tells a history with no incidents from one whose incidents are all filtered out.
  list_->setEmptyText(ui::toQString(rows_.empty() ? kNoIncidentsList : kNoIncidentMatches));
  updateDetails();
  notifyActionsChanged();
}

void CIncidentsView::clickColumn(int column) {
  if (column < 0 || column >= kColumnCount) return;
  if (column == sortColumn_) {
    sortDescending_ = !sortDescending_;
  } else {
    sortColumn_ = column;
    // A newly chosen Time, Severity or Matches column starts with the largest values on top, the
    // others start ascending. From the initial Time order, a click on Alert sorts ascending and a
    // second click descending.
    sortDescending_ = column == 0 || column == 2 || column == 4;
  }
  updateSortArrows();
  applyFilter(selectedIncidentId());
}

void CIncidentsView::updateSortArrows() {
  if (list_ == nullptr) return;
  list_->header()->setSortIndicator(sortColumn_, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Only the indexes in visible_ move; rows_ keeps its order, so the indexes stored in the items
// stay right.
void CIncidentsView::sortVisible() {
  const auto key = [this](const OccurrenceSummary& row) -> std::int64_t {
    switch (sortColumn_) {
      case 0:
        return row.triggered;
      case 2:
        return static_cast<std::int64_t>(row.severity);
      case 3:
        return static_cast<std::int64_t>(row.state);
      case 4:
        // A count above INT64_MAX would turn negative in the cast and sort below zero, so it is
        // capped first.
        return static_cast<std::int64_t>(std::min<std::uint64_t>(row.matchCount, INT64_MAX));
      // New and pinned gives 0, new 1, acknowledged and pinned 2, acknowledged 3: being new
      // outweighs being pinned.
      case 5:
        // New and pinned first when ascending.
        return (row.acknowledged ? 2 : 0) + (row.pinned ? 0 : 1);
      // The text columns 1 and 6 are compared below without this key, and clickColumn() lets no
      // number outside the table through.
      default:
        return 0;
    }
  };
  const auto compare = [&](std::size_t a, std::size_t b) {
    const OccurrenceSummary& left = rows_[a];
    const OccurrenceSummary& right = rows_[b];
    int order = 0;
    if (sortColumn_ == 1 || sortColumn_ == 6) {
      const std::u16string& leftText = sortColumn_ == 1 ? left.alertName : left.trigger;
      const std::u16string& rightText = sortColumn_ == 1 ? right.alertName : right.trigger;
      // Two one-way tests make a three-way result. "disk" and "Disk" each fail to precede the
      // other, so the order is 0 and the trigger time decides.
      order = lessOrdinalIgnoreCase(leftText, rightText)   ? -1
              : lessOrdinalIgnoreCase(rightText, leftText) ? 1
                                                           : 0;
    } else {
      const std::int64_t leftKey = key(left);
      const std::int64_t rightKey = key(right);
      order = leftKey < rightKey ? -1 : leftKey > rightKey ? 1 : 0;
    }
    // Equal rows: newest trigger first, whatever the direction.
    if (order == 0) return left.triggered > right.triggered;
    // Both directions use a strict test. Negating the ascending answer instead would put equal
    // rows before each other, which std::stable_sort does not allow.
    return sortDescending_ ? order > 0 : order < 0;
  };
  // Rows equal in both key and time keep the order in which the incidents hook gave them.
  std::stable_sort(visible_.begin(), visible_.end(), compare);
}

// Stands for the whole selection wherever one incident is needed. The pointer leads into rows_ and
// holds only until refresh() replaces the rows; it is null without a selection.
const OccurrenceSummary* CIncidentsView::selectedSummary() const {
  if (list_ == nullptr) return nullptr;
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const auto index = static_cast<std::size_t>(selected.front()->data(0, kIncidentRowRole).toULongLong());
  return index < rows_.size() ? &rows_[index] : nullptr;
}

// The pointers lead into rows_, so callers must not keep them past the next refresh().
std::vector<const OccurrenceSummary*> CIncidentsView::visibleRows() const {
  std::vector<const OccurrenceSummary*> shown;
  for (std::size_t index : visible_) shown.push_back(&rows_[index]);
  return shown;
}

std::u16string CIncidentsView::selectedIncidentId() const {
  const OccurrenceSummary* selected = selectedSummary();
  return selected != nullptr ? selected->id : std::u16string();
}

// Walks the list from top to bottom instead of asking for the selected items, so the ids, and the
// lines copied from them, follow the order on screen.
std::vector<std::u16string> CIncidentsView::selectedIds() const {
  std::vector<std::u16string> ids;
  if (list_ == nullptr) return ids;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item->isSelected()) continue;
    const auto index = static_cast<std::size_t>(item->data(0, kIncidentRowRole).toULongLong());
    if (index < rows_.size()) ids.push_back(rows_[index].id);
  }
  return ids;
}

void CIncidentsView::updateDetails() {
  if (details_ == nullptr) return;
  const OccurrenceSummary* selected = selectedSummary();
  if (selected == nullptr) {
    // Forgetting the id makes a later selection of the same incident load its text again over the
    // hint.
    shownId_.clear();
    details_->setPlainText(ui::toQString(rows_.empty() ? kNoIncidentsDetails : kSelectIncidentDetails));
    return;
  }
  // Typing in the filter or a refresh() comes through here with the same incident. Leaving the box
  // alone then spares the details hook and keeps the reader's scroll position and marked text; a
  // changed summary still loads anew.
  if (selected->id == shownId_ && *selected == shownSummary_) return;
  shownId_ = selected->id;
  shownSummary_ = *selected;
  details_->setPlainText(ui::toQString(details ? details(selected->id) : std::u16string()));
}

void CIncidentsView::copySelectedRows() {
  // The copy keeps what the cells round off: the milliseconds and the count without separators.
  std::vector<std::u16string> lines;
  for (const std::u16string& id : selectedIds()) {
    const auto row =
        std::find_if(rows_.begin(), rows_.end(), [&](const OccurrenceSummary& s) { return s.id == id; });
    if (row == rows_.end()) continue;
    const std::vector<std::u16string> cells = rowTexts(*row);
    const std::u16string time = formatLocalTime(row->triggered, true, true);
    const std::u16string count = format(u"{}", row->matchCount);
    // Takes the place of cells 0 and 4: a count the list shows with separators is copied as plain
    // 1234567, which a spreadsheet can read as a number.
    lines.push_back(joinTabSeparated({time, cells[1], cells[2], cells[3], count, cells[5], cells[6]}));
  }
  // Without a selected row the clipboard keeps what it had.
  if (lines.empty()) return;
  ui::copyTextToClipboard(
      joinLines(lines),
      lines.size() == 1 ? std::u16string(u"the incident") : format(u"{} incidents", lines.size()), false,
      false);
}

void CIncidentsView::colourRow(QTreeWidgetItem& item, const OccurrenceSummary& row) const {
  const ui::Theme& theme = ui::currentTheme();
  // The plain colour goes on every cell first, and the cases below then override single cells. A
  // new critical incident thus gets the error colour in both Severity and Status.
  for (int column = 0; column < kColumnCount; ++column) item.setForeground(column, theme.listText);
  if (row.severity == AlertSeverity::error || row.severity == AlertSeverity::critical)
    item.setForeground(2, theme.error);
  if (row.state == IncidentState::partial || row.state == IncidentState::failed)
    item.setForeground(3, theme.textMuted);
  if (!row.acknowledged) item.setForeground(5, theme.error);
}

void CIncidentsView::showContextMenu(QPoint screen) {
  if (list_ == nullptr) return;
  const OccurrenceSummary* selected = selectedSummary();
  const bool any = selected != nullptr;
  const bool finished = any && isFinishedState(selected->state);
  QMenu menu(this);
  const auto item = [&](int id, std::u16string_view text, bool enabled) {
    ui::addMenuCommand(menu, id, text)->setEnabled(enabled);
  };
  item(kMenuOpenRecord, u"&Open Trigger Record\tEnter", any && openTriggerRecord);
  item(kMenuOpenEvidence, u"Open &Evidence as Log", finished && openEvidence);
  item(kMenuEvaluationTrace, u"View Evaluation Trace (&Why It Fired)", any && evaluationTrace);
  item(kMenuEditAlert, u"Edit Alert Defi&nition...", any && editAlertDefinition);
  item(kMenuRelationships, u"Show Alert Relations&hips", any && showRelationships);
  menu.addSeparator();
  item(kMenuAcknowledge, u"&Acknowledge", any && !selected->acknowledged && acknowledge);
  item(kMenuAcknowledgeAll, u"Acknowledge A&ll", newCount_ != 0 && acknowledge);
  QAction* pinItem = ui::addMenuCommand(menu, kMenuPin, u"&Pin (Keep)");
  pinItem->setEnabled(any && pin);
  pinItem->setCheckable(true);
  pinItem->setChecked(any && selected->pinned);
  menu.addSeparator();
  item(kMenuCopy, u"&Copy\tCtrl+C", any);
  item(kMenuCopyDetails, u"Copy &Details", any && details);
  item(kMenuSelectAll, u"&Select All\tCtrl+A", !visible_.empty());
  item(kMenuExport, u"E&xport...", finished && exportIncidents);
  menu.addSeparator();
  item(kMenuDelete, u"&Delete...", any && deleteIncidents);
  item(kMenuClear, u"Clear &History...", !rows_.empty() && clearHistory);
  const int chosen = ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // Zero means the menu was closed without a choice, which is why the command ids start at 1.
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  // The command looks up the selection anew, so it does not rely on the pointer taken before the
  // menu opened.
  runMenuCommand(chosen);
}

// Menu and action ids are separate numberings that only partly agree: 5 is Pin in both, but 6 is
// Copy here and Export among the actions. Ids must be translated, not passed on.
void CIncidentsView::runMenuCommand(int command) {
  const OccurrenceSummary* selected = selectedSummary();
  switch (command) {
    case kMenuOpenRecord:
      return runHeaderAction(kActionOpenRecord);
    case kMenuOpenEvidence:
      return runHeaderAction(kActionOpenEvidence);
    case kMenuAcknowledge:
      return runHeaderAction(kActionAcknowledge);
    case kMenuAcknowledgeAll:
      return runHeaderAction(kActionAcknowledgeAll);
    case kMenuPin:
      return runHeaderAction(kActionPin);
    case kMenuCopy:
      return copySelectedRows();
    case kMenuCopyDetails:
      // Asks the hook for the text rather than taking it from the details box.
      if (selected != nullptr && details)
        ui::copyTextToClipboard(details(selected->id), u"the incident details", false, false);
      return;
    case kMenuSelectAll:
      list_->selectAll();
      return;
    case kMenuExport:
      return runHeaderAction(kActionExport);
    case kMenuDelete:
      return runHeaderAction(kActionDelete);
    case kMenuClear:
      return runHeaderAction(kActionClear);
    case kMenuEditAlert:
      if (selected != nullptr && editAlertDefinition) editAlertDefinition(OccurrenceSummary(*selected));
      return;
    case kMenuRelationships:
      if (selected != nullptr && showRelationships) showRelationships(OccurrenceSummary(*selected));
      return;
    case kMenuEvaluationTrace:
      if (selected != nullptr && evaluationTrace) evaluationTrace(OccurrenceSummary(*selected));
      return;
    default:
      return;
  }
}

// Watches the filter bar, the list and its viewport. Returning true ends the event here; whatever
// is not handled goes on to the base class.
bool CIncidentsView::eventFilter(QObject* watched, QEvent* event) {
  // The New-only button tells the filter bar, its parent, that it was clicked.
  if (event->type() == ui::CommandEvent::eventType() &&
      static_cast<ui::CommandEvent*>(event)->command() == kNewOnlyButtonId) {
    newOnlyOn_ = !newOnlyOn_;
    newOnly_->setHot(newOnlyOn_);
    applyFilter(selectedIncidentId());
    return true;
  }
  // The bar is watched before list_ is created, so its early events arrive while list_ is null;
  // the viewport may be asked for only after that test.
  if ((watched == list_ || (list_ != nullptr && watched == list_->viewport())) &&
      event->type() == QEvent::ContextMenu) {
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    showContextMenu(ui::listContextMenuPoint(
        *menu, *list_,
        selected.isEmpty() ? QModelIndex()
                           : list_->model()->index(list_->indexOfTopLevelItem(selected.front()), 1)));
    return true;
  }
  // Key presses go to the list, which holds the focus, not to its viewport. Delete is consumed
  // even when nothing is selected, in which case the action does nothing.
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete) {
      runHeaderAction(kActionDelete);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
