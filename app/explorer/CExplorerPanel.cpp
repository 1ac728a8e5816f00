// The Explorer panel's window: creation in steps after the first show, the layout with its splitter,
// the numbered timers, the posted events, the buttons and the keys.

#include "app/explorer/CExplorerPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include "app/explorer/ExplorerBadgeDelegate.h"
#include "app/explorer/ExplorerEvents.h"
#include "app/explorer/ExplorerListModel.h"
#include "app/explorer/ExplorerSharedStates.h"
#include "app/framehost/timers/NumberedTimers.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/paths/PathText.h"
#include "sources/watch/FolderWatcher.h"
#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/panelheader/CPanelHeader.h"
#include "ui/theme/ReadableColour.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// Sizes before scaling; the layout, paint and drag code passes them through theme.scale() at the
// point of use.
constexpr int kHeaderHeight = 30;
constexpr int kNavHeight = 28;
constexpr int kGap = 4;
constexpr int kSplitterBand = 6;
constexpr int kStatusHeight = 22;
constexpr int kMinTree = 70;
constexpr int kMinList = 90;
// In thousandths of the room the tree and the list share, so 550 gives the tree 55 percent. The
// layout and the drag both keep the share between 100 and 900.
constexpr std::int32_t kDefaultTreeShare = 550;

// The name is what the drop-down lists and the pattern is what replaces it in the edit box once
// picked. The combo's index is used directly as the index into the table below, so both must keep
// the same order.
struct FilterPreset {
  const char16_t* name;
  const char16_t* pattern;
};
constexpr FilterPreset kFilterPresets[] = {
    {u"All files", u""},
    {u"Logs", u"*.log;*.log.*;*.out;*.trace;*.err"},
    {u"Structured logs", u"*.json;*.jsonl;*.ndjson;*.csv;*.tsv;*.xml;*.html;*.htm;*.clef"},
    {u"Text files", u"*.txt;*.log;*.md;*.ini;*.cfg;*.conf;*.properties;*.env;*.yaml;*.yml"},
    {u"Protocols", u"*.fix;*.hl7;*.edi;*.x12"},
};

// The address box refills its drop-down each time it opens.
class AddressCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;
  void showPopup() override {
    if (beforePopup) beforePopup();
    QComboBox::showPopup();
  }
};

}  // namespace

CExplorerPanel::CExplorerPanel(Settings& settings, const RecentList& recentFolders, QWidget* parent)
    : QWidget(parent), settings_(settings), recentFolders_(recentFolders) {
  setObjectName(QStringLiteral("ExplorerPanel"));
  timers_ = std::make_unique<NumberedTimers>(*this, [this](int number) { onTimer(number); });
  header_ = new ui::CPanelHeader(this, u"Explorer", true, u"Collapse Explorer", u"Hide the Explorer");
}

// Timers stop first so that no step or listing starts during teardown. Each window pointer is then
// cleared under its state's mutex: a thread holding that lock finishes with the panel before
// destruction goes on, and a later one reads null. The executors are shut down after that, so
// waiting for them happens with the pointers already cleared.
CExplorerPanel::~CExplorerPanel() {
  timers_->killAll();
  if (io_) {
    const std::lock_guard lock(io_->mutex);
    io_->window = nullptr;
  }
  stopArchiveWalk();
  if (discovery_) {
    const std::lock_guard lock(discovery_->mutex);
    discovery_->window = nullptr;
  }
  if (watcher_) watcher_->stop();
  if (listingExecutor_) listingExecutor_->shutdown(200);
  if (archiveExecutor_) archiveExecutor_->shutdown(500);
}

// Null until the creation step that makes the button has run. updateNavButtons() and
// layoutControls() use the result unchecked, which holds because both return early until
// controlsReady_ is set.
ui::CIconButton* CExplorerPanel::navButton(int id) const {
  for (ui::CIconButton* button : buttons_) {
    if (button->id() == id) return button;
  }
  return nullptr;
}

// Creation waits for a real width; a panel shown at zero width is picked up by resizeEvent()
// instead. Timer 5 then keeps firing, one creation step each time, until the last step kills it.
void CExplorerPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!controlsReady_ && width() > 0 && !timers_->isActive(5)) timers_->start(5, 1);
}

// Runs one step per call and moves creationStep_ on: first the navigation row, address and tree,
// then the filter, then the list and status line, and at last the finishing step. Timer 5 calls it
// with the event loop running in between, while ensureControls() runs what remains in one go. Code
// that can run between steps must therefore expect null controls until controlsReady_ is true.
void CExplorerPanel::createStep() {
  switch (creationStep_++) {
    case 0: {
      const struct {
        int id;
        char16_t glyph;
        const char16_t* tip;
      } nav[] = {{kBack, 0xE72B, u"Back (Alt+Left)"},
                 {kForward, 0xE72A, u"Forward (Alt+Right)"},
                 {kUp, 0xE74A, u"Up one level (Alt+Up)"},
                 {kRefresh, 0xE72C, u"Refresh (F5)"},
                 {kStar, 0xE734, u"Add this folder to Favorites"},
                 {kMore, 0xE712, u"More options"}};
      for (const auto& b : nav) buttons_.push_back(new ui::CIconButton(this, b.id, b.glyph, b.tip));
      auto* address = new AddressCombo(this);
      address->setEditable(true);
      address->setInsertPolicy(QComboBox::NoInsert);
      address->lineEdit()->setPlaceholderText(QStringLiteral("Folder path"));
      address->beforePopup = [this] { fillAddressDropDown(); };
      address_ = address;
      // Posted instead of handled here, so that the folder changes after the combo box is done
      // with its own signal and popup.
      connect(address_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        QApplication::postEvent(this, new ExplorerChoiceEvent(kAddressChoiceEvent, index));
      });
      buttons_.push_back(new ui::CIconButton(this, kBrowse, 0xE838, u"Browse for a folder..."));
      tree_ = new QTreeWidget(this);
      tree_->setObjectName(QStringLiteral("ExplorerTree"));
      tree_->setHeaderHidden(true);
      tree_->setContextMenuPolicy(Qt::CustomContextMenu);
      tree_->setExpandsOnDoubleClick(true);
      // Drives and folders show the AI access badge of their path after their text.
      auto* treeDelegate = new ExplorerBadgeDelegate(
          ExplorerBadgeDelegate::Place::AfterText,
          [this](const QModelIndex& index) -> std::u16string {
            // The callback is looked up at each call, so one set after the tree was created still
            // takes effect. Nodes of other kinds, or without a path, get an empty badge.
            const Node* node = nodeOf(tree_->itemFromIndex(index));
            if (!callbacks.aiAccessView || node == nullptr || node->path.empty() ||
                (node->kind != kDrive && node->kind != kFolder))
              return {};
            return callbacks.aiAccessView(node->path, true).badge;
          },
          tree_);
      // Their tooltip ends with what the AI access rules say of them.
      treeDelegate->extraTip = [this](const QModelIndex& index) -> std::u16string {
        const Node* node = nodeOf(tree_->itemFromIndex(index));
        if (!callbacks.aiAccessView || node == nullptr || node->path.empty() ||
            (node->kind != kDrive && node->kind != kFolder))
          return {};
        return callbacks.aiAccessView(node->path, true).stateLine;
      };
      tree_->setItemDelegate(treeDelegate);
      connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { onTreeSelection(); });
      connect(tree_, &QTreeWidget::itemExpanded, this,
              [this](QTreeWidgetItem* item) { onTreeExpanded(item); });
      connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        showTreeMenu(tree_->itemAt(at), tree_->viewport()->mapToGlobal(at));
      });
      connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        const Node* node = nodeOf(item);
        if (node != nullptr && node->kind == kEventLog) {
          openEventNode(*node, false);
          item->setExpanded(false);
        }
      });
      // Key presses go to the widget with the focus and mouse events to the tree's viewport, so
      // both need the filter: handleKey() serves the first and trackSourceDrag() the second. The
      // line edit is a widget of its own inside the combo box and gets its own filter.
      for (QWidget* control : {static_cast<QWidget*>(address_), static_cast<QWidget*>(tree_)})
        control->installEventFilter(this);
      tree_->viewport()->installEventFilter(this);
      address_->lineEdit()->installEventFilter(this);
      break;
    }
    case 1: {
      filter_ = new QComboBox(this);
      filter_->setObjectName(QStringLiteral("ExplorerFilter"));
      filter_->setEditable(true);
      filter_->setInsertPolicy(QComboBox::NoInsert);
      for (const FilterPreset& preset : kFilterPresets) filter_->addItem(ui::toQString(preset.name));
      // Adding the first preset to the empty combo box put its name in the edit box, so the saved
      // filter is set after the loop. It is also set before the connection below, so that
      // restoring it does not start timer 2.
      filter_->setEditText(ui::toQString(settings_.explorer.filter));
      filter_->lineEdit()->setPlaceholderText(QStringLiteral("Filter, e.g. *.log;*.txt"));
      connect(filter_, &QComboBox::editTextChanged, this, [this] {
        timers_->start(2, 300);
        updateNavButtons();
      });
      connect(filter_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        QApplication::postEvent(this, new ExplorerChoiceEvent(kFilterPresetEvent, index));
      });
      filter_->installEventFilter(this);
      filter_->lineEdit()->installEventFilter(this);
      buttons_.push_back(new ui::CIconButton(this, kClearFilter, 0xE711, u"Clear the filter"));
      break;
    }
    case 2: {
      list_ = new QTreeView(this);
      list_->setObjectName(QStringLiteral("ExplorerList"));
      listModel_ = new ExplorerListModel(*this, list_);
      list_->setModel(listModel_);
      // A folder listing's files show the AI access badge of their path at the end of the Name column.
      list_->setItemDelegate(new ExplorerBadgeDelegate(
          ExplorerBadgeDelegate::Place::ColumnEnd,
          [this](const QModelIndex& index) -> std::u16string {
            // The row is checked because files_.row() is indexed by it. Rows of an archive are not
            // files of files_.folder, so joining their names to that folder would ask about a
            // wrong path.
            if (!callbacks.aiAccessView || archive_.browsing || index.row() >= rowCount()) return {};
            return callbacks.aiAccessView(joinPath(files_.folder, files_.row(index.row()).name), false).badge;
          },
          list_));
      list_->setRootIsDecorated(false);
      list_->setUniformRowHeights(true);
      list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
      list_->setSelectionBehavior(QAbstractItemView::SelectRows);
      // A press on a selected row keeps the selection until the release, so that it can be dragged.
      list_->setDragEnabled(true);
      list_->setDragDropMode(QAbstractItemView::DragOnly);
      list_->setAllColumnsShowFocus(true);
      list_->setContextMenuPolicy(Qt::CustomContextMenu);
      list_->header()->setSectionsMovable(true);
      list_->header()->setSectionsClickable(true);
      list_->header()->setSortIndicatorShown(true);
      list_->header()->setStretchLastSection(false);
      const ui::Theme& theme = ui::currentTheme();
      list_->header()->resizeSection(0, theme.scale(150));
      list_->header()->resizeSection(1, theme.scale(66));
      list_->header()->resizeSection(2, theme.scale(98));
      connect(list_->header(), &QHeaderView::sectionClicked, this,
              [this](int column) { clickColumn(column); });
      // Enter in the list does not come this way: handleKey() consumes the key before the view
      // sees it, so a selection is not activated twice.
      connect(list_, &QTreeView::activated, this, [this](const QModelIndex&) {
        activateListSelection(QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
      });
      connect(list_, &QTreeView::customContextMenuRequested, this,
              [this](const QPoint& at) { showListMenu(list_->viewport()->mapToGlobal(at)); });
      list_->installEventFilter(this);
      list_->viewport()->installEventFilter(this);
      status_ = new QLabel(this);
      status_->setObjectName(QStringLiteral("ExplorerStatus"));
      // The saved filter and sort order go into the list state while the list is being made, so
      // that they are in place before firstShow() can ask for a folder.
      files_.setFilter(settings_.explorer.filter);
      files_.sortColumn = explorerSortColumnOf(settings_.explorer.sortColumn);
      files_.ascending = !settings_.explorer.sortDescending;
      // Qt's own sorting is not switched on here, so the arrow has to be set to match; clicks on
      // the header go to clickColumn().
      list_->header()->setSortIndicator(static_cast<int>(files_.sortColumn),
                                        files_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
      break;
    }
    default:
      // Set before the calls below, because setFont(), setCollapsed(), layoutControls() and
      // updateNavButtons() skip the controls while it is false.
      controlsReady_ = true;
      timers_->kill(5);
      if (controlFont_) setFont(*controlFont_);
      // Children added to a parent that is already visible stay hidden until shown. setCollapsed()
      // has to come after this, since it hides them again when the panel is collapsed.
      for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->show();
      setCollapsed(collapsed_);
      applyTheme();
      updateNavButtons();
      if (address_ != nullptr) address_->setEditText(ui::toQString(currentFolder_));
      updateListStatus();
      // The tree roots and the first folder come from a separate timer, so the finished controls
      // can be painted before that work starts. When ensureControls() drives the steps, it kills
      // this timer and calls firstShow() itself.
      if (!created_) timers_->start(1, 50);
      break;
  }
}

// Finishes the creation at once for a caller that needs the controls now. Killing timer 5 keeps a
// late tick from running a further step. Calling it again is harmless: the loop and the first show
// are both skipped once done.
void CExplorerPanel::ensureControls(bool folderComing) {
  timers_->kill(5);
  while (!controlsReady_) createStep();
  if (!created_) {
    timers_->kill(1);
    // A folder the caller is about to show wins over the one remembered from the last run.
    firstShow(!folderComing);
  }
}

// Runs once, whichever of timer 1 and ensureControls() comes first. A folder set before the tree
// existed is just revealed now that the roots are there; the folder remembered in the settings is
// opened only when there is no such folder and the caller allows it.
void CExplorerPanel::firstShow(bool showRemembered) {
  if (created_) return;
  created_ = true;
  buildTreeRoots();
  if (!currentFolder_.empty()) {
    pendingReveal_ = currentFolder_;
    revealPending();
  } else if (showRemembered && settings_.explorer.rememberFolder && !settings_.explorer.lastFolder.empty()) {
    setCurrentFolder(settings_.explorer.lastFolder, false, true);
  }
}

// The numbers are shared with every start() and kill() in the class: 1 is the first show, 2 the
// delayed filter, 3 a folder chosen by keyboard, 4 a new listing after changes on disk, 5 the
// creation steps and 6 the progress of an archive walk.
void CExplorerPanel::onTimer(int number) {
  switch (number) {
    case 1:
      timers_->kill(1);
      firstShow();
      return;
    case 2:
      applyFilter();
      return;
    case 3:
      timers_->kill(3);
      if (!pendingKeyboardFolder_.empty()) {
        // Moved to a local and then cleared, because a moved-from string has no guaranteed content
        // and the test above relies on it being empty when nothing is pending.
        const std::u16string folder = std::move(pendingKeyboardFolder_);
        pendingKeyboardFolder_.clear();
        setCurrentFolder(folder, false, false);
      }
      return;
    case 4:
      timers_->kill(4);
      requestFileListing();
      return;
    case 5:
      createStep();
      return;
    case 6:
      // Three states: a running walk has its byte count copied for the status line; an archive
      // that is open but not done, with no walk, gets its walk started here; in the remaining case
      // there is nothing to follow and the timer ends.
      if (walk_) {
        const std::lock_guard lock(walk_->mutex);
        archive_.bytesRead = walk_->bytesRead.load();
      } else if (archive_.browsing && !archive_.done) {
        timers_->kill(6);
        startArchiveWalk();
        return;
      } else {
        timers_->kill(6);
      }
      updateListStatus();
      return;
    default:
      return;
  }
}

// The buttons' commands arrive here as events, and so do results and choices that were posted to
// the panel. The listing, channel and archive events serve as a signal to fetch what is ready.
bool CExplorerPanel::event(QEvent* event) {
  if (event->type() == ui::CommandEvent::eventType()) {
    onButton(static_cast<ui::CommandEvent*>(event)->command());
    return true;
  }
  switch (static_cast<int>(event->type())) {
    case kListingsReadyEvent:
      drainListings();
      return true;
    case kFolderChangedEvent:
      // A running timer is left alone, so a burst of changes cannot keep pushing the new listing
      // back. With changes at 0, 300 and 700, one listing follows at 800; a change at 900 starts
      // the next wait.
      if (!timers_->isActive(4)) timers_->start(4, 800);
      return true;
    case kFilterPresetEvent: {
      const int index = static_cast<ExplorerChoiceEvent*>(event)->index();
      if (filter_ != nullptr && index >= 0 && index < static_cast<int>(std::size(kFilterPresets))) {
        // Picking an item has put its name in the box, so it is replaced by the pattern: index 1
        // turns "Logs" into "*.log;*.log.*;*.out;*.trace;*.err". The filter is then applied
        // directly instead of waiting for timer 2.
        filter_->setEditText(ui::toQString(kFilterPresets[index].pattern));
        applyFilter();
      }
      return true;
    }
    case kAddressChoiceEvent: {
      const int index = static_cast<ExplorerChoiceEvent*>(event)->index();
      // Checked against the current count because the drop-down may have been refilled between the
      // post and this event.
      if (address_ != nullptr && index >= 0 && index < address_->count())
        setCurrentFolder(ui::fromQString(address_->itemText(index)), true, true);
      return true;
    }
    case kEventChannelsEvent:
      onEventChannels();
      return true;
    case kArchiveEntriesEvent:
      onArchiveListed();
      return true;
    default:
      return QWidget::event(event);
  }
}

// Navigation, favourites and the filter are handled by the panel itself. Opening a folder dialog,
// collapsing and hiding concern the frame and are passed on as commands.
void CExplorerPanel::onButton(int id) {
  switch (id) {
    case kBack:
      return goBack();
    case kForward:
      return goForward();
    case kUp:
      return goUp();
    case kRefresh:
      return refresh();
    case kStar:
      return toggleFavorite();
    case kMore:
      return showMoreMenu();
    case kBrowse:
      return sendFrameCommand(cmd::kOpenFolder);
    case kClearFilter:
      if (filter_ != nullptr) filter_->setEditText(QString());
      return applyFilter();
    case ui::CPanelHeader::kCollapseId:
      return sendFrameCommand(cmd::kCollapseExplorer);
    case ui::CPanelHeader::kCloseId:
      return sendFrameCommand(cmd::kExplorer);
    default:
      return;
  }
}

// Sent synchronously, so the event may live on the stack and the command has been handled when
// this returns. Without an explicit target it goes to the top-level window holding the panel.
void CExplorerPanel::sendFrameCommand(int command) {
  QWidget* target = commandTarget != nullptr ? commandTarget : window();
  ui::CommandEvent event(command);
  QApplication::sendEvent(target, &event);
}

// Must run after the history, folder, favourites or filter text change, since the buttons keep no
// link to them. The last element of each stack is the folder the button leads to, and its leaf
// name goes into the tooltip.
void CExplorerPanel::updateNavButtons() {
  if (!controlsReady_) return;
  const auto& back = history_.backStack();
  const auto& forward = history_.forwardStack();
  ui::CIconButton* backButton = navButton(kBack);
  backButton->setEnabled(!back.empty());
  backButton->setTooltip(back.empty()
                             ? u"Back (Alt+Left)"
                             : u"Back to " + std::u16string(folderLeafName(back.back())) + u" (Alt+Left)");
  ui::CIconButton* forwardButton = navButton(kForward);
  forwardButton->setEnabled(!forward.empty());
  forwardButton->setTooltip(
      forward.empty() ? u"Forward (Alt+Right)"
                      : u"Forward to " + std::u16string(folderLeafName(forward.back())) + u" (Alt+Right)");
  // Inside an archive Up is offered at any level; in a folder it needs a parent, so a root
  // disables it.
  navButton(kUp)->setEnabled(archive_.browsing ||
                             (!currentFolder_.empty() && parentFolderOf(currentFolder_)));
  navButton(kRefresh)->setEnabled(!currentFolder_.empty());
  ui::CIconButton* star = navButton(kStar);
  star->setEnabled(!currentFolder_.empty());
  const bool favorite = isFavorite(currentFolder_);
  star->setGlyph(favorite ? 0xE735 : 0xE734);
  star->setTooltip(favorite ? u"Remove this folder from Favorites" : u"Add this folder to Favorites");
  navButton(kClearFilter)->setEnabled(filter_ != nullptr && !filter_->currentText().isEmpty());
}

// The state is stored even before the controls exist, and the last creation step applies it again.
// The header stays visible in both states, because it carries the button that expands the panel.
void CExplorerPanel::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  if (controlsReady_) {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child != header_) child->setVisible(!collapsed);
  }
  header_->setCollapsed(collapsed);
  layoutControls();
}

// Hides QWidget::setFont() and does not call it: the font goes to the five controls and not to the
// panel or its header. A font that arrives too early is kept in controlFont_ and applied by the
// last creation step.
void CExplorerPanel::setFont(const QFont& font) {
  controlFont_ = font;
  if (!controlsReady_) return;
  for (QWidget* control :
       {static_cast<QWidget*>(address_), static_cast<QWidget*>(filter_), static_cast<QWidget*>(tree_),
        static_cast<QWidget*>(list_), static_cast<QWidget*>(status_)})
    if (control != nullptr) control->setFont(font);
  layoutControls();
}

// May run before the controls exist, hence the test for the status line. Colours are copied into
// the palettes, so a change of theme needs another call.
void CExplorerPanel::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, theme.window);
  palette.setColor(QPalette::WindowText, theme.text);
  setPalette(palette);
  // The status line in the theme's muted text, made readable on the panel.
  if (status_ != nullptr) {
    QPalette statusPalette = status_->palette();
    statusPalette.setColor(QPalette::WindowText, ui::readableOn(theme.textMuted, theme.window));
    status_->setPalette(statusPalette);
  }
  setHeadingIcons();
  header_->update();
  update();
}

// Derived from the tree's geometry, so it cannot disagree with the layout. QRect::bottom() is the
// last row inside the rectangle: a tree at 98 with height 240 has its bottom at 337 and the band
// starts at 338.
QRect CExplorerPanel::splitterBand() const {
  if (tree_ == nullptr) return {};
  return QRect(0, tree_->geometry().bottom() + 1, width(), ui::currentTheme().scale(kSplitterBand));
}

void CExplorerPanel::layoutControls() {
  const ui::Theme& theme = ui::currentTheme();
  const int w = width();
  const int header = theme.scale(kHeaderHeight);
  // A collapsed panel consists of the header alone, so the header takes the full height.
  header_->setGeometry(0, 0, w, collapsed_ ? height() : header);
  if (!controlsReady_ || collapsed_) return;

  const int gap = theme.scale(kGap);
  const int navHeight = theme.scale(kNavHeight);
  int y = header + gap;
  int x = gap;
  for (const int id : {kBack, kForward, kUp, kRefresh}) {
    navButton(id)->setGeometry(x, y, navHeight, navHeight);
    x += navHeight;
  }
  navButton(kMore)->setGeometry(w - gap - navHeight, y, navHeight, navHeight);
  navButton(kStar)->setGeometry(w - gap - 2 * navHeight, y, navHeight, navHeight);
  y += navHeight + gap;
  navButton(kBrowse)->setGeometry(w - gap - navHeight, y, navHeight, navHeight);
  // Three gaps: left, between box and button, and right. Unscaled at a width of 300 the box is 260
  // wide and ends at 264, and the button spans 268 to 296. A narrower panel than that sum gives
  // width 0, not a negative one.
  address_->setGeometry(gap, y, std::max(0, w - 3 * gap - navHeight), navHeight);
  y += navHeight + gap;

  // The tree and the list share what the rows, the band and the status line leave; the tree keeps its
  // share of it, and 70 and the list 90 pixels once there is room for both.
  const int band = theme.scale(kSplitterBand);
  const int statusHeight = theme.scale(kStatusHeight);
  // Unscaled at a height of 600 the tree starts at 98 and 438 pixels are shared. A share of 550
  // gives 438 * 550 / 1000 = 240 for the tree, which lies within 70 and 348. The filter row then
  // starts at 346 and the list gets the 200 pixels from 378 to the status line. The size test also
  // protects std::clamp, which needs its lower bound not to exceed the upper.
  const int shared = treeAndListRoom(y);
  int treeHeight = shared * std::clamp(settings_.explorer.treeShare, 100, 900) / 1000;
  if (shared >= theme.scale(kMinTree) + theme.scale(kMinList))
    treeHeight = std::clamp(treeHeight, theme.scale(kMinTree), shared - theme.scale(kMinList));
  tree_->setGeometry(0, y, w, treeHeight);
  y += treeHeight + band + gap / 2;
  navButton(kClearFilter)->setGeometry(w - gap - navHeight, y, navHeight, navHeight);
  filter_->setGeometry(gap, y, std::max(0, w - 3 * gap - navHeight), navHeight);
  y += navHeight + gap;
  const int listHeight = std::max(0, height() - statusHeight - y);
  list_->setGeometry(0, y, w, listHeight);
  status_->setGeometry(gap + theme.scale(2), height() - statusHeight, std::max(0, w - 2 * gap), statusHeight);
  // The Name column takes what the other two and the scroll bar leave, but at least 90 before
  // scaling. Sections are addressed by logical index, so this still holds after the user has moved
  // the columns.
  const int other = list_->header()->sectionSize(1) + list_->header()->sectionSize(2);
  list_->header()->resizeSection(
      0, std::max(theme.scale(90), w - other - list_->verticalScrollBar()->sizeHint().width() - 2));
  // The band's line follows the tree's edge.
  update();
}

// Also starts the creation for a panel that was shown while it had no width.
void CExplorerPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!controlsReady_ && width() > 0 && isVisible() && !timers_->isActive(5)) timers_->start(5, 1);
  layoutControls();
}

void CExplorerPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ui::Theme& theme = ui::currentTheme();
  painter.fillRect(rect(), theme.window);
  // The band between the tree and the list: one line of the border colour through its middle.
  if (collapsed_ || !controlsReady_) return;
  const QRect band = splitterBand();
  if (band.isEmpty()) return;
  painter.fillRect(QRect(0, band.top() + band.height() / 2, width(), std::max(1, theme.scale(1))),
                   theme.border);
}

// Used by both the layout and the drag, so that a share stands for the same height in each. It
// takes off the status line, two gaps, the band and the filter row; a change to the rows below the
// tree has to be repeated here.
int CExplorerPanel::treeAndListRoom(int treeTop) const {
  const ui::Theme& theme = ui::currentTheme();
  return std::max(0, height() - theme.scale(kStatusHeight) - 2 * theme.scale(kGap) - treeTop -
                         theme.scale(kSplitterBand) - theme.scale(kNavHeight));
}

// Converts the pointer position into a share and lets the layout compute the height from it. With
// the tree at 98, 438 shared pixels, a grab offset of 2 and the pointer at 300, the height is 200
// and the share 456; rounding then lays the tree out at 199. When the two minimum heights do not
// fit, the room is halved. At least 1 is assumed free, so the division cannot be by zero.
void CExplorerPanel::setTreeShareFromDrag(int y) {
  const ui::Theme& theme = ui::currentTheme();
  const int top = tree_->geometry().top();
  const int free = std::max(1, treeAndListRoom(top));
  int treeHeight =
      free < theme.scale(kMinTree) + theme.scale(kMinList)
          ? free / 2
          : std::clamp(y - grabOffset_ - top, theme.scale(kMinTree), free - theme.scale(kMinList));
  settings_.explorer.treeShare = std::clamp(treeHeight * 1000 / free, 100, 900);
  layoutControls();
}

void CExplorerPanel::mousePressEvent(QMouseEvent* event) {
  if (!collapsed_ && controlsReady_ && event->button() == Qt::LeftButton &&
      splitterBand().contains(event->position().toPoint())) {
    draggingSplitter_ = true;
    // Remembers how far into the band the press was, so the band does not jump to the pointer on
    // the first move.
    grabOffset_ = event->position().toPoint().y() - splitterBand().top();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CExplorerPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!collapsed_ && controlsReady_) {
    const bool over = splitterBand().contains(event->position().toPoint());
    setCursor(over || draggingSplitter_ ? Qt::SizeVerCursor : Qt::ArrowCursor);
    if (draggingSplitter_) setTreeShareFromDrag(event->position().toPoint().y());
  }
  QWidget::mouseMoveEvent(event);
}

void CExplorerPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (draggingSplitter_) {
    draggingSplitter_ = false;
    // The share in the settings changes throughout the drag, but the callback runs once, on
    // release.
    if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void CExplorerPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!collapsed_ && controlsReady_ && splitterBand().contains(event->position().toPoint())) {
    settings_.explorer.treeShare = kDefaultTreeShare;
    layoutControls();
    if (callbacks.onSettingsChanged) callbacks.onSettingsChanged();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

// Returning true keeps the event from the control. Keys come first; the drag tracking ignores
// anything but mouse events of the two viewports.
bool CExplorerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
  if (trackSourceDrag(watched, event)) return true;
  return QWidget::eventFilter(watched, event);
}

// Decides by the widget that has the focus, not by the one the event was filtered for, because the
// focus may be in a child such as a combo box's line edit. The first test also guarantees that the
// controls used below exist.
bool CExplorerPanel::handleKey(QKeyEvent* event) {
  if (!controlsReady_ || collapsed_) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !isAncestorOf(focus)) return false;
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool inList = focus == list_ || list_->isAncestorOf(focus);
  const bool inTree = focus == tree_ || tree_->isAncestorOf(focus);
  const bool inAddress = focus == address_ || address_->isAncestorOf(focus);
  const bool inFilter = focus == filter_ || filter_->isAncestorOf(focus);
  if (mods == Qt::AltModifier) {
    if (key == Qt::Key_Left) return goBack(), true;
    if (key == Qt::Key_Right) return goForward(), true;
    if (key == Qt::Key_Up) return goUp(), true;
  }
  if (key == Qt::Key_F5 && mods == Qt::NoModifier) return refresh(), true;
  // Limited to the list and the tree, so that Backspace still deletes text in the address and
  // filter boxes.
  if (key == Qt::Key_Backspace && (inList || inTree)) return goUp(), true;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (inAddress) {
      address_->hidePopup();
      goToTypedPath();
      return true;
    }
    if (inFilter) {
      applyFilter();
      return true;
    }
    if (inTree) {
      QTreeWidgetItem* item = tree_->currentItem();
      const Node* node = nodeOf(item);
      if (node != nullptr && node->kind == kEventLog) {
        openEventNode(*node, false);
      } else if (item != nullptr) {
        item->setExpanded(!item->isExpanded());
      }
      return true;
    }
    if (inList) {
      activateListSelection(mods.testFlag(Qt::ControlModifier));
      return true;
    }
  }
  // Escape is taken just while an archive walk is running; otherwise it is left to the focused
  // control and its parents.
  if (key == Qt::Key_Escape && inList && archive_.browsing && walk_) return stopArchiveByUser(), true;
  if (mods == Qt::ControlModifier && key == Qt::Key_A && inList) return list_->selectAll(), true;
  if (mods == Qt::ControlModifier && key == Qt::Key_C) {
    if (inList) {
      // Archive entries in their archive::entry form; the menu's Copy Entry Path names them apart.
      copyTexts(selectedPaths(), u"the path", u"paths");
      return true;
    }
    if (inTree) {
      const Node* node = nodeOf(tree_->currentItem());
      if (node != nullptr && !node->path.empty()) copyTexts({node->path}, u"the path", u"paths");
      return true;
    }
  }
  return false;
}

// Tells, without acting, whether the panel wants a key for itself given the current focus. It
// names fewer keys than handleKey() acts on: Enter, Backspace and Escape are not claimed. In the
// address and filter boxes Ctrl+A and Ctrl+C are not claimed either, which leaves them to the
// text.
bool CExplorerPanel::claimsKey(const QKeyEvent& event) const {
  if (!controlsReady_ || collapsed_) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !isAncestorOf(focus)) return false;
  const int key = event.key();
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  const bool inList = focus == list_ || list_->isAncestorOf(focus);
  const bool inTree = focus == tree_ || tree_->isAncestorOf(focus);
  if (mods == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up))
    return true;
  if (mods == Qt::NoModifier && key == Qt::Key_F5) return true;
  if (mods == Qt::ControlModifier && key == Qt::Key_A) return inList;
  if (mods == Qt::ControlModifier && key == Qt::Key_C) return inList || inTree;
  return false;
}

// The controls are completed first because list_ is null until its creation step. A current row is
// kept; without one the first row becomes current, so the arrow keys have a place to start.
void CExplorerPanel::focusList() {
  ensureControls();
  list_->setFocus();
  if (!list_->currentIndex().isValid() && rowCount() > 0) {
    const QModelIndex first = listModel_->index(0, 0);
    list_->setCurrentIndex(first);
  }
}

// Follows a left press in either viewport until the pointer has moved far enough, then starts the
// panel's own drag. Presses and releases are just noted and passed on, so the view selects as
// usual; true is returned only once a drag has been run, which keeps that move from the view.
bool CExplorerPanel::trackSourceDrag(QObject* watched, QEvent* event) {
  if (list_ == nullptr || tree_ == nullptr) return false;
  const bool inList = watched == list_->viewport();
  if (!inList && watched != tree_->viewport()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  switch (type) {
    case QEvent::MouseButtonPress:
      dragPressedIn_ = mouse->button() == Qt::LeftButton ? watched : nullptr;
      dragPressedAt_ = mouse->position().toPoint();
      return false;
    case QEvent::MouseButtonRelease:
      dragPressedIn_ = nullptr;
      return false;
    case QEvent::MouseMove: {
      // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and
      // 4 down is enough.
      if (dragPressedIn_ != watched || !mouse->buttons().testFlag(Qt::LeftButton) ||
          (mouse->position().toPoint() - dragPressedAt_).manhattanLength() <
              QApplication::startDragDistance())
        return false;
      // Cleared before the items are known, so one press leads to at most one attempt, even when
      // there is nothing to drag.
      dragPressedIn_ = nullptr;
      DragRequest request;
      if (inList) {
        // A press on a row that was not selected drags that row.
        const QModelIndex pressed = list_->indexAt(dragPressedAt_);
        if (!pressed.isValid()) return false;
        if (!list_->selectionModel()->isRowSelected(pressed.row(), QModelIndex()))
          list_->selectionModel()->setCurrentIndex(
              pressed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        request.items = listDragItems();
      } else {
        request.items = treeDragItems(tree_->itemAt(dragPressedAt_));
      }
      if (request.items.empty()) return false;
      dragSources(request, this, dragRunner);
      return true;
    }
    default:
      return false;
  }
}

std::vector<DragItem> CExplorerPanel::listDragItems() const {
  std::vector<DragItem> items;
  // An archive's entries have no path of their own to open elsewhere.
  if (archive_.browsing) return items;
  for (const int row : selectedRows()) {
    // Skips a selected row that lies past the end of the visible files, which files_.row() could
    // not look up.
    if (row >= static_cast<int>(files_.visible.size())) continue;
    const FileEntry& entry = files_.row(static_cast<std::size_t>(row));
    items.push_back({isFolderEntry(files_.folder, entry) ? DragItemKind::Folder : DragItemKind::File,
                     joinPath(files_.folder, entry.name)});
  }
  return items;
}

std::vector<DragItem> CExplorerPanel::treeDragItems(const QTreeWidgetItem* item) const {
  const Node* node = nodeOf(item);
  if (node == nullptr) return {};
  if ((node->kind == kFolder || node->kind == kDrive) && !node->path.empty())
    return {{DragItemKind::Folder, node->path}};
  // A disabled log, or an event log node without a channel, gives an empty list, and then no drag
  // starts.
  if (node->kind == kEventLog && !node->channel.empty() && !node->disabled)
    return {{DragItemKind::EventLog, node->channel}};
  return {};
}

}  // namespace qv::app
