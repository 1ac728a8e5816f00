/*
 * Shows a sorted copy of the frame's problem list as a table and sends the user's actions back
 * through callbacks. The list is read through the `problems` callback, and refresh copies it into
 * the model along with the change number it was taken at, which setActive later compares. Header
 * buttons, keys and the context menu lead to the same few methods, which act on the selected rows.
 * Opening or dismissing can change the list and replace the rows while a method is still running,
 * so targets and ids are copied out before a callback is called.
 */
#include "app/problems/CProblemsView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "app/problems/ProblemsModel.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "core/text/lists/JoinedText.h"
#include "core/time/LocalTime.h"
#include "ui/base/QtText.h"
#include "ui/lists/ListSelection.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr char16_t kProblemsEmptyText[] =
    u"No problems: the open files, settings, alert definitions, formats and data files are all usable.";
// In the model's column order and before scaling; OnCreate scales them to the theme.
constexpr int kProblemsColumnWidths[ProblemsModel::ColumnCount] = {80, 460, 110, 320, 80};

}  // namespace

CProblemsView::CProblemsView() = default;

CProblemsView::~CProblemsView() = default;

std::u16string CProblemsView::description() const {
  return u"What needs your attention now: a file that cannot be opened or went missing, a setting, alert "
         u"definition, format or data file Varnek cannot use. Each says why and what to do; it disappears "
         u"when "
         u"fixed.";
}

std::u16string CProblemsView::badge() const {
  // Counts the frame's list and not the copied rows, so the number is right while the view is
  // hidden and its rows are behind. An empty list gives no badge instead of "0".
  const ProblemList* list = problems ? problems() : nullptr;
  if (list == nullptr || list->empty()) return {};
  return format(u"{}", list->size());
}

QWidget* CProblemsView::createWindow(QWidget* parent) {
  // The table doubles as the mark that the window was built, so a second call changes nothing.
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QString::fromLatin1(kWindowClass));
  OnCreate();
  return this;
}

void CProblemsView::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new ResultsTable(this);
  // Qt's parents own these objects: the model goes with the table and the table with this widget,
  // so neither is deleted by hand.
  model_ = new ProblemsModel(list_);
  list_->setModel(model_);
  list_->setEmptyText(ui::toQString(kProblemsEmptyText));
  list_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Both are watched because key presses reach the table, while a right click arrives at its
  // viewport.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  const ui::Theme& theme = ui::currentTheme();
  for (int column = 0; column < ProblemsModel::ColumnCount; ++column)
    list_->horizontalHeader()->resizeSection(column, theme.scale(kProblemsColumnWidths[column]));
  QObject::connect(list_, &QTableView::doubleClicked, this,
                   [this](const QModelIndex& index) { openRow(index.row()); });
  layout->addWidget(list_);
  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  // Fills the table at once, provided the `problems` callback was set before the window was
  // created; otherwise refresh returns without doing anything.
  refresh();
}

// The export button's state is worked out at each call, so the panel has to ask again after the
// rows change. That is why the frame refreshes this view before the panel.
std::vector<HeaderAction> CProblemsView::headerActions() const {
  return {
      {kActionOpen, 0xE8A5, u"Open the selected problem's file or setting (Enter)", true, false, false, {}},
      {kActionDismiss,
       0xE74D,
       u"Dismiss the selected problems until they occur again after being resolved (Del)",
       true,
       false,
       false,
       {}},
      {kActionCopy, 0xE8C8, u"Copy the selected problems (Ctrl+C)", true, false, false, {}},
      {kActionExport,
       0xEDE1,
       u"Export the problems (all or the selected ones)...",
       canExport(),
       false,
       false,
       {}},
  };
}

void CProblemsView::runHeaderAction(std::int32_t id) {
  switch (id) {
    case kActionOpen: {
      const std::vector<int> selected = selectedRows();
      // With several rows selected, only the first is opened.
      if (!selected.empty()) openRow(selected.front());
      return;
    }
    case kActionDismiss:
      return dismissSelected();
    case kActionCopy:
      return copySelected();
    case kActionExport:
      return exportRows();
    default:
      return;
  }
}

void CProblemsView::applyTheme() {
  // The theme may give no font, and the table does not exist before OnCreate; either case leaves
  // the font alone.
  if (const ui::ThemeFont& font = ui::currentTheme().uiFont; font && list_ != nullptr) list_->setFont(*font);
  update();
  if (list_ != nullptr) list_->viewport()->update();
}

void CProblemsView::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

void CProblemsView::setActive(bool active) {
  active_ = active;
  const ProblemList* list = problems ? problems() : nullptr;
  // Catches up on changes made while the view was hidden. If the change number is the same, the
  // rows and the selection are left untouched.
  if (active && list != nullptr && list->changes() != shownRevision_) refresh();
}

bool CProblemsView::copy() {
  // Reports the command as handled even when nothing was selected and so nothing was copied.
  copySelected();
  return true;
}

bool CProblemsView::selectAll() {
  if (list_ != nullptr) list_->selectAll();
  return true;
}

const std::vector<Problem>& CProblemsView::rows() const {
  // The method returns a reference, so it needs a lasting empty list for the time before the model
  // exists.
  static const std::vector<Problem> kNone;
  return model_ != nullptr ? model_->rows() : kNone;
}

QTableView* CProblemsView::list() const {
  return list_;
}

// Replaces the rows and carries the selection over by id, since row numbers shift as problems come
// and go. If the problem with id 17 was selected at row 4 and now stands at row 5, row 5 gets
// selected. Of several selected rows only the first is kept, and if its problem is gone nothing is
// selected.
void CProblemsView::refresh() {
  const ProblemList* list = problems ? problems() : nullptr;
  if (list_ == nullptr || list == nullptr) return;
  std::uint64_t keptId = 0;
  if (const std::vector<int> selected = selectedRows(); !selected.empty())
    keptId = model_->rows()[static_cast<std::size_t>(selected.front())].id;
  model_->setRows(problemsInViewOrder(list->entries()));
  // Remembered with the rows it belongs to, so that setActive can tell whether they are out of
  // date.
  shownRevision_ = list->changes();
  list_->clearSelection();
  if (keptId == 0) return;
  const std::vector<Problem>& shown = model_->rows();
  const auto kept =
      std::find_if(shown.begin(), shown.end(), [&](const Problem& row) { return row.id == keptId; });
  if (kept != shown.end()) selectRow(static_cast<int>(kept - shown.begin()));
}

std::vector<int> CProblemsView::selectedRows() const {
  return ui::selectedListRows(list_);
}

void CProblemsView::selectRow(int row) {
  // The table and the model are made together in OnCreate, so testing the table covers the model
  // too.
  if (list_ == nullptr || model_->rowAt(row) == nullptr) return;
  ui::selectListRow(*list_, row);
}

void CProblemsView::openRow(int row) {
  const Problem* problem = model_ != nullptr ? model_->rowAt(row) : nullptr;
  if (problem == nullptr || !onOpen || problem->target.kind == ProblemTargetKind::None) return;
  // A copy: opening may change the list, and the refresh that follows replaces the rows.
  const ProblemTarget target = problem->target;
  onOpen(target);
}

void CProblemsView::dismissSelected() {
  if (!onDismiss) return;
  // Ids are collected before the first callback because each dismissal makes the frame refresh
  // this view. With rows 0 and 1 selected, row 1 could be another problem once row 0 has gone.
  std::vector<std::uint64_t> ids;
  for (int row : selectedRows()) ids.push_back(model_->rows()[static_cast<std::size_t>(row)].id);
  for (std::uint64_t id : ids) onDismiss(id);
}

void CProblemsView::copySelected() {
  const std::vector<int> selected = selectedRows();
  if (selected.empty() || !copyText) return;
  std::vector<std::u16string> lines;
  for (int row : selected)
    lines.push_back(ProblemsModel::copyLineOf(model_->rows()[static_cast<std::size_t>(row)]));
  // The second text names what was copied: "the problem" for one row, "3 problems" for three.
  copyText(joinLines(lines),
           selected.size() == 1 ? std::u16string(u"the problem") : format(u"{} problems", selected.size()));
}

bool CProblemsView::canExport() const {
  // The header button, the menu item and exportRows share this test, so they agree on when an
  // export is possible.
  return exportTable && !rows().empty();
}

void CProblemsView::exportRows() {
  if (!canExport()) return;
  TableExportRequest request;
  request.name = u"problems";
  request.title = u"problems";
  // Both counts are taken now, while the table is built later, so the rows exported can differ in
  // number from these. The callback captures this view, which must still exist when the export
  // calls it.
  request.rowCount = rows().size();
  request.selectedCount = selectedRows().size();
  // The rows are copied when the export asks, after the file was chosen: the list may have moved on.
  request.makeTable = [this](bool selectedOnly) { return exportTableOf(selectedOnly); };
  exportTable(std::move(request));
}

RowTable CProblemsView::exportTableOf(bool selectedOnly) const {
  RowTable table;
  table.columns = {u"Severity", u"Description", u"Source", u"File", u"First seen", u"Last seen", u"Count"};
  std::vector<int> taken;
  if (selectedOnly) {
    // The selection is the one at the time of this call, not the one counted when the export was
    // requested.
    taken = selectedRows();
  } else {
    for (std::size_t row = 0; row < rows().size(); ++row) taken.push_back(static_cast<int>(row));
  }
  for (const int row : taken) {
    const Problem& problem = rows()[static_cast<std::size_t>(row)];
    // The cells must follow the order of the column titles above. Times are written with the date
    // and without milliseconds.
    table.rows.push_back({std::u16string(problemSeverityName(problem.severity)), problem.description,
                          std::u16string(problemSourceName(problem.source)), problem.file,
                          formatLocalTime(problem.firstSeen, true, false),
                          formatLocalTime(problem.lastSeen, true, false), format(u"{}", problem.count)});
  }
  return table;
}

std::u16string CProblemsView::openItemText(ProblemTargetKind kind) {
  switch (kind) {
    case ProblemTargetKind::File:
      return u"&Open File\tEnter";
    case ProblemTargetKind::SettingsFile:
      return u"&Open Settings File\tEnter";
    case ProblemTargetKind::Settings:
      return u"&Open Settings\tEnter";
    case ProblemTargetKind::ManageAlerts:
      return u"&Manage Alerts...\tEnter";
    // Covers Reveal, and also None, for which showContextMenu disables the item.
    default:
      return u"&Show in File Manager\tEnter";
  }
}

void CProblemsView::showContextMenu(QPoint screen) {
  if (list_ == nullptr) return;
  const std::vector<int> selected = selectedRows();
  // This pointer is used only while the menu is being built. The list may change while the menu is
  // open, so the row number is passed on and looked up again afterwards.
  const Problem* row = selected.empty() ? nullptr : model_->rowAt(selected.front());
  const bool hasRows = !model_->rows().empty();
  QMenu menu(this);
  QAction* open =
      ui::addMenuCommand(menu, kMenuOpen, row != nullptr ? openItemText(row->target.kind) : u"&Open");
  open->setEnabled(row != nullptr && row->target.kind != ProblemTargetKind::None);
  menu.setDefaultAction(open);
  ui::addMenuCommand(menu, kMenuReveal, u"Reveal in &Explorer")
      ->setEnabled(row != nullptr && !row->file.empty());
  menu.addSeparator();
  ui::addMenuCommand(menu, kMenuCopy, u"&Copy\tCtrl+C")->setEnabled(row != nullptr);
  ui::addMenuCommand(menu, kMenuSelectAll, u"&Select All\tCtrl+A")->setEnabled(hasRows);
  ui::addMenuCommand(menu, kMenuCopyDescription, u"Copy Descri&ption")->setEnabled(row != nullptr);
  ui::addMenuCommand(menu, kMenuCopyPath, u"Copy File Pa&th")
      ->setEnabled(row != nullptr && !row->file.empty());
  ui::addMenuCommand(menu, kMenuExport, u"E&xport...")->setEnabled(canExport());
  menu.addSeparator();
  ui::addMenuCommand(menu, kMenuDismiss, u"&Dismiss\tDel")->setEnabled(row != nullptr);
  ui::addMenuCommand(menu, kMenuDismissAll, u"Dismiss &All")->setEnabled(hasRows);
  // A runner, when set, picks the item in place of the popup; both give the chosen command's id.
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  // 0 means that the menu was closed without a choice. The next test drops a disabled item, which
  // a runner could still return.
  if (chosen == 0) return;
  if (!ui::isEnabledMenuCommand(menu, chosen)) return;
  // -1 stands for no selection; Select All and Dismiss All do not need a row.
  runMenuCommand(chosen, selected.empty() ? -1 : selected.front());
}

void CProblemsView::runMenuCommand(int id, int row) {
  // May be null, so the items that use the problem test it themselves. Copy, Export and Dismiss
  // work on the selection and ignore `row`.
  const Problem* problem = model_->rowAt(row);
  switch (id) {
    case kMenuOpen:
      return openRow(row);
    case kMenuReveal:
      if (problem != nullptr && onReveal) onReveal(problem->file);
      return;
    case kMenuCopy:
      return copySelected();
    case kMenuSelectAll:
      selectAll();
      return;
    case kMenuCopyDescription:
      if (problem != nullptr && copyText) copyText(describeProblem(*problem), u"the description");
      return;
    case kMenuCopyPath:
      if (problem != nullptr && copyText) copyText(problem->file, u"the path");
      return;
    case kMenuExport:
      return exportRows();
    case kMenuDismiss:
      return dismissSelected();
    case kMenuDismissAll:
      // The id 0 asks the frame to dismiss every problem in one go, with a single refresh.
      if (onDismiss) onDismiss(0);
      return;
    default:
      return;
  }
}

bool CProblemsView::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects, and those that come before the table exists, take the normal route.
  if (list_ == nullptr || (watched != list_ && watched != list_->viewport()))
    return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && watched == list_) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Enter key of the number pad carries the keypad modifier, so it is let in. Combinations
    // such as Ctrl+Enter are left to the table.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        runHeaderAction(kActionOpen);
        // Returning true stops the event here, so the table does not handle the same key a second
        // time.
        return true;
      }
      if (key->key() == Qt::Key_Delete) {
        dismissSelected();
        return true;
      }
    }
  }
  if (event->type() == QEvent::ContextMenu) {
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    const std::vector<int> selected = selectedRows();
    // The first selected row goes along as a possible anchor for the menu; with nothing selected
    // an invalid index is passed.
    showContextMenu(ui::listContextMenuPoint(
        *menu, *list_, selected.empty() ? QModelIndex() : model_->index(selected.front(), 1)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
