/*
 * Lists alert events with a filter above and a detail line below, and hands what the user asks for
 * to callbacks set by the host. `refresh` fetches the events, `rebuild` filters them and restores
 * the selection, and `updateDetail` describes the selected one; a filter edit or the unread toggle
 * starts at `rebuild`. Header buttons, keys and the context menu share the same action methods,
 * which do nothing when their callback is not set. The child widgets exist only after
 * `createWindow`, so several methods first test for a null list or model.
 */
#include "app/alertsview/CAlertsView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

#include "app/alertsview/AlertRowText.h"
#include "app/alertsview/AlertsModel.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/lists/JoinedText.h"
#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/lists/ListSelection.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kUnreadOnlyButtonId = 100;
constexpr char16_t kUnreadOnlyGlyph = 0xEA8F;
constexpr int kFilterMaxChars = 255;
// One width for each column in the order of `AlertColumn`, scaled by the theme before use.
constexpr int kAlertColumnWidths[] = {150, 160, 200, 70, 110, 80};
// Layout at 96 dpi.
constexpr int kFilterX = 8;
constexpr int kFilterY = 4;
constexpr int kFilterWidth = 240;
constexpr int kFilterHeight = 20;
constexpr int kButtonGap = 6;
constexpr int kButtonY = 2;
constexpr int kButtonHeight = 24;
// The button ends at 2 + 24 = 26 and the filter at 4 + 20 = 24, so the list starts 2 below the
// lower of them.
constexpr int kListTop = 28;
constexpr int kDetailHeight = 22;
constexpr int kDetailInset = 3;
// The line starts 3 into the strip and ends at 3 + 18 = 21, inside the strip's 22.
constexpr int kDetailLineHeight = 18;

constexpr char16_t kSelectFirstText[] =
    u"Select an alert event first - its definition, incident and relationships are one click away.";
constexpr char16_t kSelectHintText[] =
    u"Select an alert event: Enter opens its trigger record; right-click for its alert definition, incident, "
    u"evaluation trace and relationships.";
constexpr char16_t kNoPreviewText[] =
    u"No preview stored (alerts.preview setting) - Enter opens the line in the file.";

}  // namespace

CAlertsView::CAlertsView() = default;

CAlertsView::~CAlertsView() = default;

std::u16string CAlertsView::description() const {
  return u"Each time one of your alerts fired (the alert history), newest first. Enter opens the trigger "
         u"record; right-click for its alert definition, incident, why it fired and its relationships. The "
         u"alert definitions themselves: Tools > Manage Alerts.";
}

// With nothing unread the badge is empty rather than "0".
std::u16string CAlertsView::badge() const {
  return unreadCount_ == 0 ? std::u16string() : format(u"{}", unreadCount_);
}

QWidget* CAlertsView::createWindow(QWidget* parent) {
  // A second call returns the existing window and leaves its parent as it is.
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QString::fromLatin1(kWindowClass));
  OnCreate();
  return this;
}

void CAlertsView::OnCreate() {
  filter_ = new QLineEdit(this);
  filter_->setPlaceholderText(QStringLiteral("Filter by alert or file..."));
  filter_->setMaxLength(kFilterMaxChars);
  filter_->setClearButtonEnabled(true);
  QObject::connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // `alertRowPasses` expects a lower-case filter, so the text is lowered once for each edit
    // instead of once for each row.
    filterText_ = toLowerCopy(ui::fromQString(text));
    rebuild(selectedRow());
  });
  unreadButton_ = new ui::CIconButton(this, kUnreadOnlyButtonId, kUnreadOnlyGlyph,
                                      u"Show only unread alert events", u"Unread only");

  list_ = new ResultsTable(this);
  // The list is the model's parent and deletes it, so the view only borrows the pointer.
  model_ = new AlertsModel(list_);
  list_->setModel(model_);
  list_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // A table's viewport is a widget of its own that receives the mouse, while keys go to the table,
  // so both are watched.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  const ui::Theme& theme = ui::currentTheme();
  for (int column = 0; column < static_cast<int>(std::size(kAlertColumnWidths)); ++column)
    list_->horizontalHeader()->resizeSection(column, theme.scale(kAlertColumnWidths[column]));
  QObject::connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (const AlertRow* row = model_->rowAt(index.row()); row != nullptr && openTrigger) {
      const AlertRow chosen = *row;  // opening refreshes the rows under it
      openTrigger(chosen);
    }
  });
  // `setModel` gives the table a new selection model, so this connection has to come after it;
  // setting a model again would leave it on the old one.
  QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { onSelectionChanged(); });

  detailLabel_ = new QLabel(this);
  detailLabel_->setTextFormat(Qt::PlainText);

  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  layoutChildren();
  // Comes last because it fills the list and the detail line, and the detail text is cut to the
  // width the layout has just set.
  refresh();
}

void CAlertsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

void CAlertsView::layoutChildren() {
  // A resize can arrive before the children are made.
  if (list_ == nullptr) return;
  const ui::Theme& theme = ui::currentTheme();
  const int width = this->width();
  const int height = this->height();
  filter_->setGeometry(theme.scale(kFilterX), theme.scale(kFilterY), theme.scale(kFilterWidth),
                       theme.scale(kFilterHeight));
  unreadButton_->setGeometry(theme.scale(kFilterX + kFilterWidth + kButtonGap), theme.scale(kButtonY),
                             ui::measureControlWidth(*unreadButton_), theme.scale(kButtonHeight));
  const int listTop = theme.scale(kListTop);
  const int detailHeight = theme.scale(kDetailHeight);
  // In a window lower than the two strips the difference is negative: at 96 dpi a height of 40
  // gives 40 - 28 - 22 = -10, and the list gets 0.
  list_->setGeometry(0, listTop, width, std::max(0, height - listTop - detailHeight));
  detailLabel_->setGeometry(theme.scale(kFilterX), height - detailHeight + theme.scale(kDetailInset),
                            std::max(0, width - 2 * theme.scale(kFilterX)), theme.scale(kDetailLineHeight));
  // The label holds text cut for its former width, so it is cut again from the full text.
  // `showDetail` takes its argument by value, so passing the member it assigns to is fine.
  showDetail(detail_);
}

// The actions on an event depend on `canAct`, which does not look at the selection; run with
// nothing selected, they put a hint in the detail line. Marking as read depends on the unread
// count and export on the visible rows, so the result changes with the list.
std::vector<HeaderAction> CAlertsView::headerActions() const {
  return {
      {kActionOpen,
       0xE8A5,
       u"Open the trigger record of the selected alert event (Enter)",
       true,
       false,
       false,
       {}},
      {kActionEditDefinition,
       0xE70F,
       u"Edit the alert definition of the selected event",
       canAct(AlertEventAction::editDefinition),
       false,
       false,
       {}},
      {kActionViewIncident,
       0xE946,
       u"View the incident of the selected event (its evidence and why it fired)",
       canAct(AlertEventAction::viewIncident),
       false,
       false,
       {}},
      {kActionRelationships,
       0xE7B3,
       u"Show the relationships of the selected event's alert (what activates it, what it activates)",
       canAct(AlertEventAction::showRelationships),
       false,
       false,
       {}},
      {kActionMarkAllRead, 0xE73E, u"Mark all alert events as read", unreadCount_ != 0, false, false, {}},
      {kActionCopy, 0xE8C8, u"Copy the selected alert events", true, false, false, {}},
      {kActionExport,
       0xEDE1,
       u"Export the alert events (all or the selected ones)...",
       exportTable && model_ != nullptr && model_->visibleCount() != 0,
       false,
       false,
       {}},
  };
}

void CAlertsView::runHeaderAction(std::int32_t id) {
  switch (id) {
    case kActionOpen:
      return openSelected();
    case kActionMarkAllRead:
      // A null row stands for all events; the context menu passes a row to mark just one.
      if (markRead && unreadCount_ != 0) markRead(nullptr);
      return;
    case kActionCopy:
      return copySelected();
    case kActionExport:
      return exportRows();
    case kActionEditDefinition:
      return runRowAction(AlertEventAction::editDefinition);
    case kActionViewIncident:
      return runRowAction(AlertEventAction::viewIncident);
    case kActionRelationships:
      return runRowAction(AlertEventAction::showRelationships);
    default:
      return;
  }
}

void CAlertsView::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  // The filter and the button are made before the list, so a list that exists vouches for them
  // too.
  if (list_ != nullptr) {
    if (const ui::ThemeFont& font = theme.uiFont; font) list_->setFont(*font);
    ui::applyControlTheme(theme, list_, ui::ControlKind::ListView);
    ui::applyControlTheme(theme, filter_, ui::ControlKind::Edit);
    unreadButton_->update();
    list_->viewport()->update();
  }
  update();
}

void CAlertsView::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

void CAlertsView::setActive(bool active) {
  active_ = active;
  // Stale events are fetched again when the view becomes active; `refresh` clears the mark, so the
  // next activation does not repeat the work.
  if (active && stale_) refresh();
}

bool CAlertsView::copy() {
  // The answer is true even when nothing is selected and so nothing is copied.
  copySelected();
  return true;
}

bool CAlertsView::selectAll() {
  if (list_ != nullptr) list_->selectAll();
  return true;
}

QTableView* CAlertsView::list() const {
  return list_;
}

const std::vector<AlertRow>& CAlertsView::allRows() const {
  // The result is a reference, so the empty list returned before the model exists has to outlive
  // the call.
  static const std::vector<AlertRow> kNone;
  return model_ != nullptr ? model_->allRows() : kNone;
}

std::vector<AlertRow> CAlertsView::visibleRows() const {
  // The rows are copies in list order, so they stay valid after a later refresh.
  std::vector<AlertRow> shown;
  if (model_ == nullptr) return shown;
  for (int row = 0; row < model_->rowCount(); ++row) shown.push_back(*model_->rowAt(row));
  return shown;
}

std::u16string CAlertsView::emptyText() const {
  if (model_ == nullptr || model_->visibleCount() != 0) return {};
  // Separate texts tell a list without events from one whose filter hides them all.
  return model_->allRows().empty() ? kNoEventsText : kNoMatchText;
}

void CAlertsView::refresh() {
  // Without a `rows` callback this returns before the stale mark is cleared, so a later activation
  // tries again.
  if (list_ == nullptr || !rows) return;
  stale_ = false;
  // Taken before the events are replaced: afterwards the same list row could lead to another
  // event, and the wrong one would be selected again.
  const std::optional<AlertRow> kept = selectedRow();
  model_->setAllRows(rows());
  rebuild(kept);
}

// Filters all events anew and keeps their order. With three events of which only the second is
// unread, "unread only" gives the indices {1}, so that event becomes list row 0. `kept` is a copy
// made by the caller, since the reset below clears the selection it came from.
void CAlertsView::rebuild(const std::optional<AlertRow>& kept) {
  if (model_ == nullptr) return;
  std::vector<std::size_t> visible;
  const std::vector<AlertRow>& all = model_->allRows();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (alertRowPasses(all[i], filterText_, unreadOnly_)) visible.push_back(i);
  // The reset clears the selection; the remembered event is selected again without scrolling to it.
  model_->setVisible(std::move(visible));
  // The empty text depends on the number of visible rows, so it is asked for only after they are
  // set.
  list_->setEmptyText(ui::toQString(emptyText()));
  if (kept) {
    // The event may have moved to another row, so it is looked for by identity. If it no longer
    // passes the filter or is gone, nothing is selected.
    for (int row = 0; row < model_->rowCount(); ++row) {
      if (!model_->rowAt(row)->sameEvent(*kept)) continue;
      // The row becomes current as well as selected, so the arrow keys go on from it. A selection
      // of several rows shrinks to this one.
      list_->selectionModel()->setCurrentIndex(
          model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      break;
    }
  }
  list_->viewport()->update();
  // Called directly because a model reset clears the selection without a selection signal, and
  // because `onSelectionChanged` skips an event that is already shown even if its data is new.
  updateDetail();
}

std::vector<int> CAlertsView::selectedRows() const {
  return ui::selectedListRows(list_);
}

// Gives the first of the selected rows as a copy, which callers can keep while the model changes.
// Actions on a single event use it; copying and exporting take the whole selection.
std::optional<AlertRow> CAlertsView::selectedRow() const {
  const std::vector<int> selected = selectedRows();
  if (selected.empty()) return std::nullopt;
  const AlertRow* row = model_->rowAt(selected.front());
  return row != nullptr ? std::optional<AlertRow>(*row) : std::nullopt;
}

void CAlertsView::selectRow(int row) {
  // A row outside the visible ones is ignored and the selection stays.
  if (list_ == nullptr || model_->rowAt(row) == nullptr) return;
  ui::selectListRow(*list_, row);
}

void CAlertsView::onSelectionChanged() {
  // Extending the selection often leaves its first event the same. With nothing selected the test
  // below fails and the line falls back to its hint.
  const std::optional<AlertRow> row = selectedRow();
  // The preview is read from the history file: only when another event became the selected one.
  if (row && shownSelection_ && row->sameEvent(*shownSelection_)) return;
  updateDetail();
}

void CAlertsView::updateDetail() {
  const std::optional<AlertRow> row = selectedRow();
  // Set even when nothing is selected, so that selecting the former event again brings its detail
  // back.
  shownSelection_ = row;
  if (!row) {
    // With no events at all the line stays blank, as the hint asks for a selection that cannot be
    // made.
    showDetail(allRows().empty() ? std::u16string() : std::u16string(kSelectHintText));
    return;
  }
  const std::u16string shown = previewOf(*row);
  showDetail(row->path + u"  \u00B7  " +
             (shown.empty() ? std::u16string(kNoPreviewText) : u"Preview: " + shown));
}

void CAlertsView::showDetail(std::u16string text) {
  // The full text is kept for cutting again after a resize and is stored even before the label
  // exists.
  detail_ = std::move(text);
  if (detailLabel_ == nullptr) return;
  const QString full = ui::toQString(detail_);
  detailLabel_->setText(detailLabel_->fontMetrics().elidedText(full, Qt::ElideRight, detailLabel_->width()));
  // The tooltip holds the whole text, including what the cut hides.
  detailLabel_->setToolTip(full);
}

std::u16string CAlertsView::previewOf(const AlertRow& row) const {
  return preview ? preview(row) : std::u16string();
}

void CAlertsView::toggleUnreadOnly() {
  // Changed before `rebuild`, which reads it to choose the rows.
  unreadOnly_ = !unreadOnly_;
  unreadButton_->setHot(unreadOnly_);
  rebuild(selectedRow());
}

void CAlertsView::openSelected() {
  // The callback gets the local copy, so it can refresh the list while it still uses the row.
  if (const std::optional<AlertRow> row = selectedRow(); row && openTrigger) openTrigger(*row);
}

void CAlertsView::copySelected() {
  const std::vector<int> selected = selectedRows();
  if (selected.empty() || !copyText) return;
  std::vector<std::u16string> lines;
  for (int row : selected) lines.push_back(alertCopyLine(*model_->rowAt(row)));
  // The second text names what was copied: "the alert" for one line, "3 alerts" for three.
  copyText(joinLines(lines),
           lines.size() == 1 ? std::u16string(u"the alert") : format(u"{} alerts", lines.size()));
}

void CAlertsView::exportRows() {
  if (!exportTable || model_ == nullptr || model_->visibleCount() == 0) return;
  TableExportRequest request;
  request.name = u"alerts";
  request.title = u"alerts";
  // These counts describe the list at the time of the request and are not updated if it changes
  // before the table is made.
  request.rowCount = model_->visibleCount();
  request.selectedCount = selectedRows().size();
  // The rows are taken when the export asks, after the file was chosen.
  request.makeTable = [this](bool selectedOnly) { return exportTableOf(selectedOnly); };
  // `makeTable` holds a pointer to this view, so the view must still exist when the export calls
  // it.
  exportTable(std::move(request));
}

RowTable CAlertsView::exportTableOf(bool selectedOnly) const {
  // The pointers lead into the model's events and are used only during this call; the table gets
  // texts of its own.
  std::vector<const AlertRow*> taken;
  // Before the model exists the table has its column names and no rows.
  if (model_ == nullptr) return alertExportTable(taken);
  if (selectedOnly) {
    for (int row : selectedRows()) taken.push_back(model_->rowAt(row));
  } else {
    for (int row = 0; row < model_->rowCount(); ++row) taken.push_back(model_->rowAt(row));
  }
  return alertExportTable(taken);
}

bool CAlertsView::canAct(AlertEventAction action) const {
  // Without an `actionAvailable` callback every action counts as available, but `onAction` must be
  // set.
  return onAction && (!actionAvailable || actionAvailable(action));
}

void CAlertsView::runRowAction(AlertEventAction action) {
  const std::optional<AlertRow> row = selectedRow();
  if (!row) {
    // The hint takes the place of the event's detail until the line is next updated.
    showDetail(kSelectFirstText);
    return;
  }
  if (canAct(action)) onAction(*row, action);
}

// Builds the menu for the first selected event, runs it and carries out the choice. The event is
// copied before the menu opens, so commands on one event act on the one it was opened for even if
// the list changes meanwhile; copy and export read the selection when they run.
void CAlertsView::showContextMenu(QPoint screen) {
  if (list_ == nullptr) return;
  const std::optional<AlertRow> row = selectedRow();
  // Without a selection or a `links` callback the default links are empty, which disables the
  // items that depend on them.
  const AlertEventLinks linked = row && links ? links(*row) : AlertEventLinks{};
  const bool hasAlert = !linked.alertId.empty();
  const bool hasIncident = !linked.incidentId.empty();
  const bool anyVisible = model_->visibleCount() != 0;
  // Read here only to decide whether there is a preview to copy; the commands that need the text
  // read it again.
  const std::u16string shownPreview = row ? previewOf(*row) : std::u16string();
  QMenu menu(this);
  const auto item = [&](int id, std::u16string_view text, bool enabled) {
    ui::addMenuCommand(menu, id, text)->setEnabled(enabled);
  };
  // Such an item needs a selected event, the link it leads to and an action the host allows; if
  // one is lacking it is shown disabled.
  const auto actionItem = [&](int id, std::u16string_view text, bool linkedTo, AlertEventAction action) {
    item(id, text, row.has_value() && linkedTo && canAct(action));
  };
  item(kMenuOpen, u"&Open Trigger Record\tEnter", row.has_value() && openTrigger);
  menu.addSeparator();
  actionItem(kMenuEditDefinition, u"Edit Alert Defi&nition...", hasAlert, AlertEventAction::editDefinition);
  actionItem(kMenuManageAlert, u"&Manage Alert...", hasAlert, AlertEventAction::manageAlert);
  // The label names the result of the switch, so an enabled alert offers "Disable".
  actionItem(kMenuToggleEnabled, linked.alertEnabled ? u"Disa&ble Alert" : u"Ena&ble Alert", hasAlert,
             AlertEventAction::toggleEnabled);
  actionItem(kMenuRelationships, u"Show Relations&hips", hasAlert, AlertEventAction::showRelationships);
  menu.addSeparator();
  actionItem(kMenuViewIncident, u"View &Incident", hasIncident, AlertEventAction::viewIncident);
  actionItem(kMenuEvaluationTrace, u"View Evaluation Trace (&Why It Fired)", hasIncident,
             AlertEventAction::evaluationTrace);
  actionItem(kMenuEvidenceAsLog, u"Open Incident Evidence as Lo&g", linked.evidenceAsLog,
             AlertEventAction::openEvidenceAsLog);
  menu.addSeparator();
  item(kMenuMarkRead, u"Mark as &Read", row && row->unread && markRead);
  item(kMenuMarkAllRead, u"Mark &All as Read", unreadCount_ > 0 && markRead);
  menu.addSeparator();
  item(kMenuCopy, u"&Copy\tCtrl+C", row.has_value() && copyText);
  item(kMenuSelectAll, u"&Select All\tCtrl+A", anyVisible);
  // Copying the match needs its recorded length, while copying the line does not, so an event with
  // length 0 still offers the line.
  item(kMenuCopyMatch, u"Copy Ma&tch", row && row->matchLength > 0 && copyFromFile);
  item(kMenuCopyLine, u"Copy &Line", row.has_value() && copyFromFile);
  item(kMenuCopyPreview, u"Copy Pre&view", !shownPreview.empty() && copyText);
  item(kMenuCopyPath, u"Copy &Path", row.has_value() && copyText);
  item(kMenuCopyDetails, u"Copy &Details", row.has_value() && copyText);
  item(kMenuExport, u"E&xport...", anyVisible && exportTable);
  menu.addSeparator();
  item(kMenuReveal, u"Reveal in &Explorer", row.has_value() && reveal);
  // A `menuRunner`, when set, replaces the real popup and returns the chosen id in the same way,
  // with 0 for no choice.
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // The id is checked against the menu because a `menuRunner` could return a disabled item, and
  // `runMenuCommand` does not repeat the tests for links and availability.
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen)) return;
  runMenuCommand(chosen, row);
}

// Commands that need no single event are handled first, so they work with `row` empty. The rest
// stop at the test for a row, and the actions on an alert or incident are looked up in a table at
// the end.
void CAlertsView::runMenuCommand(int id, const std::optional<AlertRow>& row) {
  switch (id) {
    case kMenuMarkAllRead:
      if (markRead) markRead(nullptr);
      return;
    case kMenuSelectAll:
      selectAll();
      return;
    case kMenuExport:
      return exportRows();
    // Copies every selected event, not just `row`, so it belongs with the commands that do without
    // one.
    case kMenuCopy:
      return copySelected();
    default:
      break;
  }
  if (!row) return;
  switch (id) {
    case kMenuOpen:
      if (openTrigger) openTrigger(*row);
      return;
    case kMenuMarkRead:
      // The pointer leads to the caller's copy of the row, so the callback can use it only during
      // the call.
      if (markRead) markRead(&*row);
      return;
    case kMenuCopyMatch:
    case kMenuCopyLine:
      // One callback serves both commands: true asks for the whole line, false for the match
      // alone.
      if (copyFromFile) copyFromFile(*row, id == kMenuCopyLine);
      return;
    case kMenuCopyPreview:
      if (copyText) copyText(previewOf(*row), u"the preview");
      return;
    case kMenuCopyPath:
      if (copyText) copyText(row->path, u"the path");
      return;
    case kMenuCopyDetails:
      if (copyText) copyText(alertDetailsText(*row, previewOf(*row)), u"the alert details");
      return;
    case kMenuReveal:
      if (reveal) reveal(row->path);
      return;
    default:
      break;
  }
  // A new action in the menu needs a pair here too; an id found in no pair does nothing.
  static constexpr std::pair<int, AlertEventAction> kMenuActions[] = {
      {kMenuEditDefinition, AlertEventAction::editDefinition},
      {kMenuManageAlert, AlertEventAction::manageAlert},
      {kMenuToggleEnabled, AlertEventAction::toggleEnabled},
      {kMenuViewIncident, AlertEventAction::viewIncident},
      {kMenuEvaluationTrace, AlertEventAction::evaluationTrace},
      {kMenuEvidenceAsLog, AlertEventAction::openEvidenceAsLog},
      {kMenuRelationships, AlertEventAction::showRelationships},
  };
  for (const auto& [menuId, action] : kMenuActions)
    if (menuId == id && onAction) onAction(*row, action);
}

bool CAlertsView::event(QEvent* event) {
  // The button reports a click as a command event with its id; other events, including commands
  // with other ids, go to the base class.
  if (event->type() == ui::CommandEvent::eventType() &&
      static_cast<ui::CommandEvent*>(event)->command() == kUnreadOnlyButtonId) {
    toggleUnreadOnly();
    return true;
  }
  return QWidget::event(event);
}

bool CAlertsView::eventFilter(QObject* watched, QEvent* event) {
  if (list_ == nullptr || (watched != list_ && watched != list_->viewport()))
    return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && watched == list_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries the keypad modifier, so it is let through like a plain
    // Return. With Ctrl, Shift or Alt the key goes on to the table.
    if ((key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      openSelected();
      // Returning true keeps the key from the table's own handling.
      return true;
    }
  }
  if (event->type() == QEvent::ContextMenu) {
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    // The first selected row is passed along for placing the menu, or an invalid index when
    // nothing is selected.
    const std::vector<int> selected = selectedRows();
    showContextMenu(ui::listContextMenuPoint(
        *menu, *list_, selected.empty() ? QModelIndex() : model_->index(selected.front(), 1)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
