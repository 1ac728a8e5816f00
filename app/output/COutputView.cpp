/*
 * Shows one channel of the application log in a table and keeps it current by sequence number. The
 * controls exist only after createWindow, so most methods check for null first. reload replaces
 * the rows with what came after the channel's clear mark, while appendNew adds what came after
 * lastRead_; both move lastRead_ to the end of what they read. Channel and Debug choices go into
 * the shared settings and then through reload. Files, clipboard, export and folders are reached
 * through callbacks the owner sets.
 */
#include "app/output/COutputView.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <limits>

#include "app/output/OutputModel.h"
#include "app/searchresults/ResultsTable.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/settings/Settings.h"
#include "core/text/display/DisplayText.h"
#include "core/text/lists/JoinedText.h"
#include "core/time/LocalTime.h"
#include "ui/base/QtText.h"
#include "ui/lists/ListSelection.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr char16_t kEmptyText[] = u"No output for the selected channel.";
// Unscaled widths, one for each model column in order; the theme's scale is applied where they are
// used, as with the sizes below.
constexpr int kColumnWidths[OutputModel::ColumnCount] = {96, 70, 520, 340};
constexpr int kRowTop = 4;
constexpr int kRowHeight = 28;
constexpr int kMargin = 8;
constexpr int kChannelWidth = 180;
constexpr int kListTop = 36;

// The name stored in the settings, which is separate from the display name the box shows.
std::string_view channelKey(int channel) {
  return logCategoryName(static_cast<LogCategory>(channel));
}

}  // namespace

// Both references are kept, so the settings and the log must outlive the view.
COutputView::COutputView(Settings& settings, AppLog& log) : settings_(settings), log_(log) {}

COutputView::~COutputView() = default;

std::u16string COutputView::description() const {
  return u"What Varnek itself is doing, by channel - file monitoring, searches, alerts, exports, desktop "
         u"integration: its own log, not your files.";
}

// list_ marks whether the controls were built. A second call returns the same widget and leaves
// its parent as it is.
QWidget* COutputView::createWindow(QWidget* parent) {
  if (list_ != nullptr) return this;
  setParent(parent);
  hide();
  setObjectName(QString::fromLatin1(kWindowClass));
  OnCreate();
  return this;
}

void COutputView::OnCreate() {
  channelBox_ = new QComboBox(this);
  // Items are added in category order, so a box index is also the LogCategory value;
  // selectedChannel and selectChannel depend on that.
  for (int channel = 0; channel < kLogCategoryCount; ++channel)
    channelBox_->addItem(ui::toQString(logCategoryDisplayName(static_cast<LogCategory>(channel))));
  // The stored value must match a channel's key exactly; anything else shows Application.
  int selected = 0;
  for (int channel = 0; channel < kLogCategoryCount; ++channel) {
    const std::string_view key = channelKey(channel);
    if (settings_.output.channel == std::u16string(key.begin(), key.end())) selected = channel;
  }
  channelBox_->setCurrentIndex(selected);
  // activated fires for a choice by the user, not for setCurrentIndex, so selectChannel can set
  // the box without calling itself again.
  QObject::connect(channelBox_, &QComboBox::activated, this, [this](int index) { selectChannel(index); });

  debugButton_ = new QToolButton(this);
  debugButton_->setText(QStringLiteral("Debug"));
  debugButton_->setToolTip(QStringLiteral("Also show Debug messages"));
  debugButton_->setCheckable(true);
  debugButton_->setChecked(settings_.output.showDebug);
  // clicked is not emitted by setChecked, so toggleDebug can set the button to match the setting
  // without a loop.
  QObject::connect(debugButton_, &QToolButton::clicked, this, [this] { toggleDebug(); });

  list_ = new ResultsTable(this);
  // The list is the model's parent and deletes it; model_ is just a pointer to it.
  model_ = new OutputModel(list_);
  list_->setModel(model_);
  list_->setEmptyText(ui::toQString(kEmptyText));
  list_->installEventFilter(this);
  // Both widgets are watched because a context menu event can arrive at the list or at its
  // viewport.
  list_->viewport()->installEventFilter(this);
  const ui::Theme& theme = ui::currentTheme();
  for (int column = 0; column < OutputModel::ColumnCount; ++column)
    list_->horizontalHeader()->resizeSection(column, theme.scale(kColumnWidths[column]));

  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);

  ui::currentTheme().registerThemedWindow(this);
  applyTheme();
  layoutControls();
  // Comes last because it fills the model, scrolls the list and writes the status label.
  reload();
}

void COutputView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
}

void COutputView::layoutControls() {
  // A resize can arrive before the controls are built.
  if (list_ == nullptr) return;
  const ui::Theme& theme = ui::currentTheme();
  const int rowTop = theme.scale(kRowTop);
  const int rowHeight = theme.scale(kRowHeight);
  const int boxHeight = channelBox_->sizeHint().height();
  // Centres the box in the button row, and a box taller than the row starts at the row's top. At
  // scale 1 a 24 high box gets 4 + (28 - 24) / 2 = 6.
  const int boxTop = rowHeight > boxHeight ? rowTop + (rowHeight - boxHeight) / 2 : rowTop;
  channelBox_->setGeometry(theme.scale(kMargin), boxTop, theme.scale(kChannelWidth), boxHeight);
  // QRect::right() is the last pixel inside, hence the + 1. At scale 1 a box from 8 with width 180
  // has right() 187, so the button starts at 187 + 1 + 4 = 192.
  const int buttonLeft = channelBox_->geometry().right() + 1 + theme.scale(4);
  debugButton_->setGeometry(buttonLeft, rowTop, debugButton_->sizeHint().width(), rowHeight);
  const int labelLeft = debugButton_->geometry().right() + 1 + theme.scale(12);
  // In a narrow panel the remaining width would turn negative; it stops at 0.
  status_->setGeometry(labelLeft, rowTop, std::max(0, width() - theme.scale(kMargin) - labelLeft), rowHeight);
  const int listTop = theme.scale(kListTop);
  list_->setGeometry(0, listTop, width(), std::max(0, height() - listTop));
}

// The enabled states are worked out at the time of the call. Export depends on there being rows,
// so the header has to be asked again when onRowsChanged fires.
std::vector<HeaderAction> COutputView::headerActions() const {
  const bool hasFile = logFilePath && !logFilePath().empty();
  return {
      {kActionClear, 0xE74D, u"Clear view (the log itself is kept)", true, false, false, {}},
      {kActionCopy, 0xE8C8, u"Copy the selected lines (Ctrl+C)", true, false, false, {}},
      {kActionExport,
       0xEDE1,
       u"Export the entries (all or the selected ones)...",
       canExport(),
       false,
       false,
       {}},
      {kActionOpenLogFile, 0xE8A5, u"Open the log file in Varnek", hasFile, false, false, {}},
      {kActionOpenLogFolder, 0xE838, u"Open the log folder in the file manager", true, false, false, {}},
  };
}

// These ids are a separate set from the MenuItem ids: 3 opens the log file here but copies the
// message in the context menu.
void COutputView::runHeaderAction(std::int32_t id) {
  switch (id) {
    case kActionClear:
      return clearView();
    case kActionCopy:
      return copySelected();
    case kActionOpenLogFile:
      return openLogFile();
    case kActionOpenLogFolder:
      return openLogFolder();
    case kActionExport:
      return exportRows();
    default:
      return;
  }
}

void COutputView::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  if (theme.uiFont) {
    for (QWidget* control : std::initializer_list<QWidget*>{channelBox_, list_, status_})
      if (control != nullptr) control->setFont(*theme.uiFont);
  }
  if (status_ != nullptr) {
    QPalette palette = status_->palette();
    palette.setColor(QPalette::WindowText, theme.textMuted);
    status_->setPalette(palette);
  }
  update();
  for (QWidget* child : findChildren<QWidget*>()) child->update();
}

void COutputView::focus() {
  if (list_ != nullptr) list_->setFocus(Qt::OtherFocusReason);
}

void COutputView::setActive(bool active) {
  const bool was = active_;
  active_ = active;
  // Catches up on what was logged while the view was hidden, since the main frame does not pass
  // announcements to an inactive view. A repeated activation reads nothing.
  if (active && !was) appendNew();
}

// True even when nothing was selected and nothing was copied.
bool COutputView::copy() {
  copySelected();
  return true;
}

bool COutputView::selectAll() {
  if (list_ != nullptr) list_->selectAll();
  return true;
}

QTableView* COutputView::list() const {
  return list_;
}

int COutputView::selectedChannel() const {
  const int index = channelBox_ != nullptr ? channelBox_->currentIndex() : 0;
  // A combo box without a selection has index -1, which becomes 0. The result indexes
  // clearedUpTo_, so it must stay below kLogCategoryCount.
  return index >= 0 && index < kLogCategoryCount ? index : 0;
}

// The level is applied when entries are read, and lastRead_ moves past those left out. Changing it
// therefore needs a reload; appendNew would not bring older Debug entries back.
LogLevel COutputView::minimumLevel() const {
  return settings_.output.showDebug ? LogLevel::Trace : LogLevel::Info;
}

void COutputView::reload() {
  if (list_ == nullptr) return;
  // Cleared before the read, so an entry logged during or after it is announced again. In the
  // opposite order an entry could arrive between the two steps and lose its announcement.
  log_.clearPending();
  const int channel = selectedChannel();
  AppLog::Batch batch = log_.entriesSince(clearedUpTo_[static_cast<std::size_t>(channel)],
                                          static_cast<LogCategory>(channel), minimumLevel());
  lastRead_ = batch.lastSequence;
  // The selection is held by row, and the same rows are about to show other entries.
  list_->clearSelection();
  const bool hadRows = !model_->rows().empty();
  model_->setRows(std::move(batch.entries));
  if (!model_->rows().empty()) list_->scrollToBottom();
  list_->viewport()->update();
  updateStatus();
  rowsChanged(hadRows);
}

// Call after the model has changed, with hadRows taken before. Going from 0 rows to 1 is reported,
// going from 3 to 7 is not.
void COutputView::rowsChanged(bool hadRows) {
  if (hadRows != !model_->rows().empty() && onRowsChanged) onRowsChanged();
}

bool COutputView::canExport() const {
  return exportTable && model_ != nullptr && !model_->rows().empty();
}

void COutputView::exportRows() {
  if (!canExport()) return;
  TableExportRequest request;
  request.name = u"entries";
  request.title = u"output";
  request.rowCount = model_->rows().size();
  // Both counts are taken now, to describe the choice between all and selected rows.
  request.selectedCount = selectedRows().size();
  // The rows are copied when the export asks, after the file was chosen.
  request.makeTable = [this](bool selectedOnly) { return exportTableOf(selectedOnly); };
  exportTable(std::move(request));
}

RowTable COutputView::exportTableOf(bool selectedOnly) const {
  RowTable table;
  // The order must match the four cells that add builds; an entry's detail goes under File.
  table.columns = {u"Time", u"Severity", u"Message", u"File"};
  const auto add = [&](const LogEntry& entry) {
    table.rows.push_back({formatLocalTime(entry.time, true, true),
                          std::u16string(logLevelDisplayName(entry.level)), entry.text, entry.detail});
  };
  if (selectedOnly) {
    for (const int row : selectedRows())
      if (const LogEntry* entry = model_->rowAt(row)) add(*entry);
  } else {
    for (const LogEntry& entry : model_->rows()) add(entry);
  }
  return table;
}

// An empty list counts as being at the end, so its first entries scroll into view. So does a list
// whose rows all fit, where value and maximum are both 0.
bool COutputView::followsEnd() const {
  if (model_->rows().empty()) return true;
  const QScrollBar* bar = list_->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

void COutputView::appendNew() {
  if (list_ == nullptr) return;
  log_.clearPending();
  const int channel = selectedChannel();
  AppLog::Batch batch = log_.entriesSince(lastRead_, static_cast<LogCategory>(channel), minimumLevel());
  // Moved on even when the batch is empty, so entries of other channels or lower levels are not
  // looked through again next time.
  lastRead_ = batch.lastSequence;
  if (batch.entries.empty()) return;
  const bool hadRows = !model_->rows().empty();
  // Both scroll values are read before the append, because new rows raise the bar's maximum and a
  // list at its end would no longer look so.
  const bool follow = followsEnd();
  const int scrolledTo = list_->verticalScrollBar()->value();
  if (model_->append(std::move(batch.entries))) list_->clearSelection();
  if (follow) {
    list_->scrollToBottom();
  } else {
    // The user scrolled up to read: the view stays where it is.
    list_->verticalScrollBar()->setValue(scrolledTo);
  }
  list_->viewport()->update();
  rowsChanged(hadRows);
}

// No entry can follow the highest possible number, so the query serves just to fetch lastSequence,
// across all channels and levels. If that is 120, this channel shows entries from 121 on, while
// the other channels keep their own marks.
void COutputView::clearView() {
  const int channel = selectedChannel();
  // The log's last entry number: entries after it are new to this channel's view.
  clearedUpTo_[static_cast<std::size_t>(channel)] =
      log_.entriesSince(std::numeric_limits<std::uint64_t>::max(), std::nullopt, LogLevel::Trace)
          .lastSequence;
  reload();
}

void COutputView::updateStatus() {
  if (status_ == nullptr) return;
  const std::u16string path = logFilePath ? logFilePath() : std::u16string();
  if (path.empty()) {
    status_->setText(QStringLiteral("Not saved to a log file (see Application)"));
    return;
  }
  // The level named is the one set for the log file, which is independent of the view's Debug
  // button.
  status_->setText(ui::toQString(format(u"Saved to {} - {} and above{}", fileNameOfPath(path),
                                        logLevelDisplayName(static_cast<LogLevel>(settings_.log.level)),
                                        settings_.log.includePaths ? u"" : u", without paths")));
}

void COutputView::selectChannel(int channel) {
  // A channel out of range is ignored here, and the settings stay unchanged.
  if (channel < 0 || channel >= kLogCategoryCount || channelBox_ == nullptr) return;
  // The box must be set before reload, which takes the channel from it.
  channelBox_->setCurrentIndex(channel);
  const std::string_view key = channelKey(channel);
  // Stored as the key, the form OnCreate compares with when it restores the channel.
  settings_.output.channel = std::u16string(key.begin(), key.end());
  if (onSettingsChanged) onSettingsChanged();
  reload();
}

void COutputView::toggleDebug() {
  settings_.output.showDebug = !settings_.output.showDebug;
  if (debugButton_ != nullptr) debugButton_->setChecked(settings_.output.showDebug);
  if (onSettingsChanged) onSettingsChanged();
  // Reads again from the clear mark, so earlier Debug entries appear or vanish at once, and
  // cleared ones stay hidden.
  reload();
}

void COutputView::openLogFile() {
  const std::u16string path = logFilePath ? logFilePath() : std::u16string();
  if (!path.empty() && onOpenFile) onOpenFile(path);
}

void COutputView::openLogFolder() {
  const std::u16string folder = logFolder ? logFolder() : std::u16string();
  if (folder.empty()) return;
  // A first look before anything was logged to a file finds the folder there, empty.
  static_cast<void>(ensureDirectory(folder));
  if (revealFolder) revealFolder(folder);
}

std::vector<int> COutputView::selectedRows() const {
  return ui::selectedListRows(list_);
}

void COutputView::copySelected() {
  const std::vector<int> selected = selectedRows();
  // With nothing selected copyText is not called, so the clipboard keeps its content.
  if (selected.empty() || !copyText) return;
  std::vector<std::u16string> lines;
  for (int row : selected) lines.push_back(OutputModel::entryLine(*model_->rowAt(row)));
  // The second argument says what was copied: "the entry" for one row, "3 entries" for three.
  copyText(joinLines(lines),
           selected.size() == 1 ? std::u16string(u"the entry") : format(u"{} entries", selected.size()));
}

void COutputView::showContextMenu(QPoint screen) {
  if (list_ == nullptr) return;
  const std::vector<int> selected = selectedRows();
  // Copy Message and Open File act on this first selected entry alone, however many are selected.
  const LogEntry* first = selected.empty() ? nullptr : model_->rowAt(selected.front());
  const bool hasRows = !model_->rows().empty();
  const bool hasFile = logFilePath && !logFilePath().empty();
  QMenu menu(this);
  ui::addMenuCommand(menu, kMenuCopy, u"&Copy\tCtrl+C")->setEnabled(first != nullptr);
  ui::addMenuCommand(menu, kMenuSelectAll, u"Select &All\tCtrl+A")->setEnabled(hasRows);
  ui::addMenuCommand(menu, kMenuCopyMessage, u"Copy &Message")->setEnabled(first != nullptr);
  ui::addMenuCommand(menu, kMenuExport, u"E&xport...")->setEnabled(canExport());
  ui::addMenuCommand(menu, kMenuClear, u"C&lear View")->setEnabled(hasRows);
  // The entry's detail is what gets opened as a path, so the command is left out when it is empty.
  if (first != nullptr && !first->detail.empty()) {
    menu.addSeparator();
    ui::addMenuCommand(menu, kMenuOpenFile, u"Open &File in Varnek");
  }
  menu.addSeparator();
  ui::addMenuCommand(menu, kMenuOpenLogFile, u"Open &Log File")->setEnabled(hasFile);
  ui::addMenuCommand(menu, kMenuOpenLogFolder, u"Open Log &Folder");
  const int chosen = menuRunner
                         ? menuRunner(menu, screen)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), this);
  if (chosen == 0) return;
  // menuRunner may return any id, so a command that is disabled or not in this menu is turned away
  // before the switch.
  if (!ui::isEnabledMenuCommand(menu, chosen)) return;
  switch (chosen) {
    case kMenuCopy:
      return copySelected();
    case kMenuSelectAll:
      selectAll();
      return;
    case kMenuCopyMessage:
      if (first != nullptr && copyText) copyText(first->text, u"the message");
      return;
    case kMenuExport:
      return exportRows();
    case kMenuClear:
      return clearView();
    case kMenuOpenFile:
      if (first != nullptr && onOpenFile) onOpenFile(first->detail);
      return;
    case kMenuOpenLogFile:
      return openLogFile();
    case kMenuOpenLogFolder:
      return openLogFolder();
    default:
      return;
  }
}

bool COutputView::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && (watched == list_ || watched == list_->viewport()) &&
      event->type() == QEvent::ContextMenu) {
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    // The first selected row's cell goes to the helper that picks the menu's position; without a
    // selection it gets an invalid index.
    const std::vector<int> selected = selectedRows();
    showContextMenu(ui::listContextMenuPoint(
        *menu, *list_, selected.empty() ? QModelIndex() : model_->index(selected.front(), 2)));
    // True ends the event here, so the list does not handle the same request as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
