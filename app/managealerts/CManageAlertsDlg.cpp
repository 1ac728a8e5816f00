/*
 * Shows the entries of the context's listAlerts in a list, and below it the nodes that
 * buildRelationNodes makes for the selected entry. Items carry indexes into entries_ and nodes_,
 * so vectors and widgets must change together: loadList replaces the entries and then calls
 * rebuildTree for the nodes. Buttons, keys, menus and double-clicks end in the same handlers,
 * which read the selection afresh, test that the context's callback is set, call it and reload
 * where needed. A reload invalidates pointers into both vectors, so a handler copies the id it
 * needs afterwards. While filling_ is set, the list's own signals are ignored.
 */
#include "app/managealerts/CManageAlertsDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/alerteditor/CaptureDescription.h"
#include "core/text/display/DisplayText.h"
#include "search/describe/DefinitionDescription.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/lists/ColumnFit.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"

namespace qv::app {
namespace {

// The role under which a list item keeps its index into entries_. Tree items keep theirs into
// nodes_ under kNodeRole.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kNodeRole = Qt::UserRole + 1;
// Percentages that add up to 100, one for each of the five header labels set in buildControls, in
// the same order.
constexpr int kColumnShares[] = {26, 16, 22, 16, 20};
// These ids travel as the data of the list menu's actions, and the switch in makeListMenu maps
// them back to handlers, so they must stay distinct. 0 is left free because an action without data
// reads as 0, which lands in the default case.
constexpr int kMenuEdit = 1;
constexpr int kMenuToggle = 2;
constexpr int kMenuDelete = 3;
constexpr int kMenuIncidents = 4;
constexpr int kMenuRelationships = 5;
constexpr int kMenuStopActivation = 6;
constexpr int kMenuAdd = 7;
constexpr int kMenuAddMetric = 8;
// How far in from the left edge of an item a menu opened by the keyboard appears, in pixels.
constexpr int kMenuOffset = 8;
// Counted in UTF-16 units: a node text of 2,000 units is copied as its first 1,023, a shorter one
// whole.
constexpr std::size_t kMaxCopiedNode = 1'023;

QString qs(std::u16string_view text) {
  return ui::toQString(text);
}

// An alert whose provenance names "ai" as author is marked in front of its name: "Disk full"
// becomes "AI · Disk full".
std::u16string alertColumn(const AlertDefinition& definition) {
  return (definition.provenance.author == u"ai" ? u"AI \u00b7 " : u"") + definition.name;
}

// Every "&" doubled, so that a file name shows as it is in a menu.
std::u16string menuEscaped(std::u16string_view text) {
  std::u16string out;
  for (const char16_t c : text) {
    out += c;
    // Qt takes a single "&" in an action's text as the mark of its access key and shows two as
    // one: "R&D.log" becomes "R&&D.log" and reads "R&D.log" in the menu.
    if (c == u'&') out += u'&';
  }
  return out;
}

}  // namespace

// The context is kept by reference, not copied, so it must outlive the dialog. The controls are
// built before the size is worked out from them, and the list is loaded last because loadList
// writes to both trees, the buttons and the status line.
CManageAlertsDlg::CManageAlertsDlg(QWidget* owner, const ManageAlertsContext& context)
    : QDialog(owner), context_(context) {
  setWindowTitle(QStringLiteral("Manage Alerts"));
  appendSessionOnlyTitle(this);
  setSizeGripEnabled(true);
  buildControls();
  ui::prepareDialog(this, true);
  // Wide enough that each column's share holds its header: the list takes all the width it is given.
  const int listFrame = 2 * list_->frameWidth();
  // Room for a vertical scroll bar and both frame edges is added, since shareColumns later takes
  // the same room away from what the columns share.
  const int listWidth = ui::widthForShares(*list_, kColumnShares) +
                        list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_) + listFrame;
  const QSize opening = sizeHint();
  // The dialog grows by what the list lacks against its own size hint and never shrinks: a list
  // that needs 900 pixels and hints 256 adds 644, one that needs 200 adds none.
  resize(opening.width() + std::max(0, listWidth - list_->sizeHint().width()), opening.height());
  // The opening size is also the smallest, so that the columns cannot be squeezed below the widths
  // just worked out.
  setMinimumSize(size());
  loadList(context_.selectAlertId);
  // When the caller asked for an alert and it was found, the keyboard starts in its relationships;
  // with no id, or one that matches no readable entry, it starts in the list.
  if (!context_.selectAlertId.empty() && selectedEntry() != nullptr)
    tree_->setFocus();
  else
    list_->setFocus();
}

void CManageAlertsDlg::buildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* listLabel = new QLabel(
      QStringLiteral("Alert defi&nitions - what to watch and what to do (checked = enabled):"), this);
  list_ = new QTreeWidget(this);
  listLabel->setBuddy(list_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({QStringLiteral("Alert"), QStringLiteral("Activation now"),
                          QStringLiteral("Condition"), QStringLiteral("Keeps"), QStringLiteral("Evaluated")});
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter brings the list's key presses and resizes to eventFilter, which handles them before
  // the list does.
  list_->installEventFilter(this);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // loadList clears and selects items itself, then updates the buttons and the tree once at its
    // end. Without this test the tree would be rebuilt from a half-filled list.
    if (filling_) return;
    updateButtons();
    rebuildTree();
  });
  // Qt emits this for changes made by code as well as by the user, so onCheckChanged has to tell
  // the two apart.
  connect(list_, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { onCheckChanged(item); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { onEdit(); });
  // The position arrives in viewport coordinates, so it is the viewport and not the list that maps
  // it to the screen.
  connect(list_, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { showListMenu(list_->viewport()->mapToGlobal(at)); });

  auto* listRow = new QHBoxLayout;
  listRow->addWidget(list_, 1);
  auto* buttons = new QVBoxLayout;
  add_ = new QPushButton(QStringLiteral("&Add Alert..."), this);
  addMetric_ = new QPushButton(QStringLiteral("Add &Metric Alert..."), this);
  edit_ = new QPushButton(QStringLiteral("&Edit..."), this);
  disable_ = new QPushButton(QStringLiteral("&Disable"), this);
  delete_ = new QPushButton(QStringLiteral("De&lete..."), this);
  incidents_ = new QPushButton(QStringLiteral("&Incidents"), this);
  for (QPushButton* button : {add_, addMetric_, edit_, disable_, delete_, incidents_}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them instead of reaching the list or the tree.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  listRow->addLayout(buttons);
  // Set once here, as these two depend on the context alone. The buttons that depend on the
  // selection are left to updateButtons.
  add_->setEnabled(static_cast<bool>(context_.addAlert));
  addMetric_->setEnabled(static_cast<bool>(context_.addMetricAlert));
  if (!context_.addMetricAlert)
    addMetric_->setToolTip(QStringLiteral("No performance-counter picker in this version of Varnek"));
  connect(add_, &QPushButton::clicked, this, [this] { onAdd(); });
  connect(incidents_, &QPushButton::clicked, this, [this] { onIncidents(); });
  connect(addMetric_, &QPushButton::clicked, this, [this] { onAddMetric(); });
  connect(edit_, &QPushButton::clicked, this, [this] { onEdit(); });
  connect(disable_, &QPushButton::clicked, this, [this] { onToggle(); });
  connect(delete_, &QPushButton::clicked, this, [this] { onDelete(); });

  auto* treeLabel = new QLabel(
      QStringLiteral("&Relationships and runtime of the selected alert (Enter or double-click goes there):"),
      this);
  tree_ = new QTreeWidget(this);
  treeLabel->setBuddy(tree_);
  tree_->setHeaderHidden(true);
  tree_->installEventFilter(this);
  // Keeps the Go To button in step with the current node. No item, or an index outside nodes_,
  // counts as a plain line and disables the button; this matters because the signal can also come
  // while the tree is being cleared.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    const int index = item != nullptr ? item->data(0, kNodeRole).toInt() : -1;
    const RelationNodeKind kind = index >= 0 && index < static_cast<int>(nodes_.size())
                                      ? nodes_[static_cast<std::size_t>(index)].kind
                                      : RelationNodeKind::line;
    goTo_->setText(qs(goToText(kind)));
    goTo_->setEnabled(kind != RelationNodeKind::line);
  });
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu acts on the current node, so the one under the pointer is made current first. A
    // click on empty space leaves the current node as it was.
    if (QTreeWidgetItem* item = tree_->itemAt(at)) tree_->setCurrentItem(item);
    showTreeMenu(tree_->viewport()->mapToGlobal(at));
  });
  // A node that leads somewhere goes there on a double-click; only plain lines open and close.
  tree_->setExpandsOnDoubleClick(false);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int index = item->data(0, kNodeRole).toInt();
    if (nodes_[static_cast<std::size_t>(index)].kind == RelationNodeKind::line) {
      item->setExpanded(!item->isExpanded());
      return;
    }
    // Going there may rebuild the tree, which must not happen under the view's own mouse handling.
    QMetaObject::invokeMethod(
        this, [this] { onGoTo(); }, Qt::QueuedConnection);
  });
  goTo_ = new QPushButton(QStringLiteral("&Go To"), this);
  goTo_->setAutoDefault(false);
  goTo_->setEnabled(false);
  connect(goTo_, &QPushButton::clicked, this, [this] { onGoTo(); });
  stopActivation_ = new QPushButton(QStringLiteral("&Stop Activation"), this);
  stopActivation_->setAutoDefault(false);
  stopActivation_->setEnabled(false);
  connect(stopActivation_, &QPushButton::clicked, this, [this] { onStopActivation(); });
  auto* treeRow = new QHBoxLayout;
  treeRow->addWidget(tree_, 1);
  auto* treeButtons = new QVBoxLayout;
  treeButtons->addWidget(goTo_);
  treeButtons->addWidget(stopActivation_);
  treeButtons->addStretch();
  treeRow->addLayout(treeButtons);

  status_ = new QLabel(this);
  status_->setWordWrap(true);
  ui::setTextRole(status_, ui::TextRole::Muted);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  help_ = new QPushButton(QStringLiteral("&Help"), this);
  help_->setAutoDefault(false);
  // Without a help callback the button is hidden rather than disabled.
  help_->setVisible(static_cast<bool>(context_.showHelp));
  connect(help_, &QPushButton::clicked, this, [this] {
    if (context_.showHelp) context_.showHelp();
  });
  bottom->addWidget(help_);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addWidget(close);

  layout->addWidget(listLabel);
  layout->addLayout(listRow, 1);
  layout->addWidget(treeLabel);
  layout->addLayout(treeRow, 1);
  layout->addLayout(bottom);
}

// Reads all entries again, refills the list and selects the alert with the given id. An empty id
// selects nothing, as does an id that is gone. Pointers from selectedEntry and readSelection are
// invalid afterwards.
void CManageAlertsDlg::loadList(const std::u16string& selectId) {
  filling_ = true;
  entries_ = context_.listAlerts ? context_.listAlerts() : std::vector<AlertDefinitionEntry>{};
  list_->clear();
  QTreeWidgetItem* selected = nullptr;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const AlertDefinitionEntry& entry = entries_[i];
    auto* item = new QTreeWidgetItem(list_);
    // The item remembers its place in entries_, which is how the handlers get from a selected or
    // changed item back to its definition.
    item->setData(0, kEntryRole, static_cast<int>(i));
    if (entry.loaded) {
      const AlertDefinition& definition = entry.definition;
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, definition.enabled ? Qt::Checked : Qt::Unchecked);
      item->setText(0, qs(alertColumn(definition)));
      // Without this callback the activation column stays blank; the evaluation text in the last
      // column works the same way.
      if (context_.relations)
        item->setText(1,
                      qs(activationStateLabel(context_.relations(ActivationTarget::alert, definition.id))));
      item->setText(2, qs(describeDefinition(definition.condition)));
      // An alert with no capture items still keeps something, so the cell says so instead of
      // staying empty.
      item->setText(3, definition.capture.empty()
                           ? QStringLiteral("the trigger")
                           : qs(describeCaptureItems(definition.capture, u"the trigger's file",
                                                     context_.metricSetName)));
      if (context_.evaluationText) item->setText(4, qs(context_.evaluationText(definition)));
      if (!selectId.empty() && definition.id == selectId) selected = item;
    } else {
      // An entry that could not be read keeps its row, so that the problem can be seen, but shows
      // its file name in place of an alert name. It gets no check state and therefore no check
      // box, and readSelection refuses it, which keeps the edit commands away from it.
      item->setText(0, qs(fileNameOfPath(entry.path)));
      item->setText(4, qs(u"Cannot be read: " + entry.problem));
    }
    for (int column = 0; column < list_->columnCount(); ++column)
      item->setToolTip(column, item->text(column));
  }
  if (selected != nullptr) {
    list_->setCurrentItem(selected);
    list_->scrollToItem(selected);
  } else {
    // Both the current item and the selection are cleared, because the handlers go by the
    // selection while the keyboard menu is placed by the current item.
    list_->setCurrentItem(nullptr);
    list_->clearSelection();
  }
  // The flag falls before these calls, and they are made by hand because the selection handler
  // kept silent during the fill.
  filling_ = false;
  updateButtons();
  rebuildTree();
}

void CManageAlertsDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  shareColumns();
}

void CManageAlertsDlg::shareColumns() {
  // The list's own rectangle inside its frame: its viewport is resized only after the list's resize
  // event, and before the dialog is laid out it still has its size of creation.
  const int width = std::max(0, list_->contentsRect().width() -
                                    list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_));
  ui::shareColumnsByPercent(*list_, kColumnShares, width);
}

// The row on screen, or -1 without a selection. onDelete uses it to find a neighbour after the
// reload.
int CManageAlertsDlg::selectedRow() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

// The pointer leads into entries_ and holds only until the next loadList. The index is checked
// against the vector before it is used.
const AlertDefinitionEntry* CManageAlertsDlg::selectedEntry() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const int index = selected.front()->data(0, kEntryRole).toInt();
  return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// Narrows the selection to an entry whose definition was loaded. Commands that need a definition
// start here, so a null result covers both "nothing selected" and "cannot be read".
const AlertDefinitionEntry* CManageAlertsDlg::readSelection() const {
  const AlertDefinitionEntry* entry = selectedEntry();
  return entry != nullptr && entry->loaded ? entry : nullptr;
}

// A row outside the list, such as -1, gives no item and changes nothing. Otherwise a change of
// selection runs the list's signal handler, which brings the buttons and the tree up to date.
void CManageAlertsDlg::selectRow(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (item == nullptr) return;
  list_->setCurrentItem(item);
  list_->scrollToItem(item);
}

// Derives the selection-dependent buttons and the status line from the selected entry. It
// overwrites the status text, so a handler with a message of its own must set it after the reload.
void CManageAlertsDlg::updateButtons() {
  const AlertDefinitionEntry* entry = selectedEntry();
  const bool read = entry != nullptr && entry->loaded;
  for (QPushButton* button : {edit_, disable_, delete_}) button->setEnabled(read);
  incidents_->setEnabled(read && static_cast<bool>(context_.showIncidents));
  // An alert whose activation base is "always" has no activation to stop, so the button stays off
  // for it even when the callback exists. makeListMenu applies the same condition.
  stopActivation_->setEnabled(read && entry->definition.activation.base != ActivationBase::always &&
                              static_cast<bool>(context_.stopActivation));
  // The button names what a press would do, not the present state. With nothing readable selected
  // it falls back to Disable.
  disable_->setText(read && !entry->definition.enabled ? QStringLiteral("&Enable")
                                                       : QStringLiteral("&Disable"));
  if (read)
    status_->setText(
        QStringLiteral("Enter: Edit \u00b7 Space: Enable / Disable \u00b7 Delete: Delete \u00b7 Shift+F10: "
                       "every action \u00b7 "
                       "Alt+R: the Relationships"));
  else if (entry != nullptr)
    status_->setText(qs(entry->problem + u" - " + entry->path));
  else if (entries_.empty())
    status_->setText(QStringLiteral(
        "No alerts yet. Add Alert... watches a log file for text, a pattern or a field condition; Add Metric "
        "Alert... a performance counter."));
  else
    status_->setText(QStringLiteral("Select an alert to edit it and to see its relationships."));
}

// Replaces the nodes and their items together. Painting is off meanwhile, so the half-built tree
// is not shown.
void CManageAlertsDlg::rebuildTree() {
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  const AlertDefinitionEntry* entry = readSelection();
  nodes_ = entry != nullptr ? buildRelationNodes(entries_, entry->definition.id, context_)
                            : std::vector<RelationNode>{};
  std::vector<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const RelationNode& node = nodes_[i];
    // A negative parent makes a top-level item. Any other parent must stand earlier in nodes_,
    // because its item is looked up among those already made: parents -1, 0, 0, 2 put the last
    // node under the third.
    QTreeWidgetItem* item = node.parent < 0
                                ? new QTreeWidgetItem(tree_)
                                : new QTreeWidgetItem(items[static_cast<std::size_t>(node.parent)]);
    item->setText(0, qs(node.text));
    item->setToolTip(0, item->text(0));
    item->setData(0, kNodeRole, static_cast<int>(i));
    items.push_back(item);
  }
  // A second pass, so that a node is opened once its children are in place.
  for (std::size_t i = 0; i < nodes_.size(); ++i) items[i]->setExpanded(nodes_[i].expanded);
  if (!items.empty()) {
    tree_->setCurrentItem(items.front());
    tree_->scrollToItem(items.front());
  } else {
    // An empty tree has no current item to announce, so Go To is reset here to the state of a
    // plain line.
    goTo_->setText(qs(goToText(RelationNodeKind::line)));
    goTo_->setEnabled(false);
  }
  tree_->setUpdatesEnabled(true);
}

// No id means that nothing was stored, for instance because the editor was cancelled, and the
// list, selection and focus stay as they are.
void CManageAlertsDlg::reloadSelecting(const std::optional<std::u16string>& id) {
  if (!id) return;
  loadList(*id);
  list_->setFocus();
}

void CManageAlertsDlg::onAdd() {
  if (!context_.addAlert) return;
  // With no active log there is nothing to choose between, so the menu is skipped and the alert is
  // added without reference to this log.
  if (context_.activeFileName.empty()) return reloadSelecting(context_.addAlert(this, false));
  QMenu menu(this);
  QAction* thisLog = menu.addAction(qs(u"&This Log: " + menuEscaped(context_.activeFileName) + u"..."));
  QAction* another = menu.addAction(QStringLiteral("&Another Log File..."));
  menu.addSeparator();
  QAction* metric = menu.addAction(QStringLiteral("&Metric Alert (a performance counter)..."));
  metric->setEnabled(static_cast<bool>(context_.addMetricAlert));
  QAction* chosen = menu.exec(add_->mapToGlobal(QPoint(0, add_->height())));
  // Dismissing the menu yields a null action, which equals none of the three, so nothing happens.
  // The flag passed on is true just for This Log.
  if (chosen == thisLog || chosen == another)
    return reloadSelecting(context_.addAlert(this, chosen == thisLog));
  if (chosen == metric) onAddMetric();
}

void CManageAlertsDlg::onAddMetric() {
  if (context_.addMetricAlert) reloadSelecting(context_.addMetricAlert(this));
}

void CManageAlertsDlg::onEdit() {
  const AlertDefinitionEntry* entry = readSelection();
  if (entry == nullptr || !context_.editAlert) return;
  // Copied because loadList replaces entries_ and with it the definition this entry points to.
  const std::u16string id = entry->definition.id;
  // The list is read again only when the editor reports a change, but the focus returns to it
  // either way.
  if (context_.editAlert(this, entry->definition)) loadList(id);
  list_->setFocus();
}

// Serves the button and the menu. A change made in the check box itself goes through
// onCheckChanged instead.
void CManageAlertsDlg::onToggle() {
  const AlertDefinitionEntry* entry = readSelection();
  if (entry == nullptr || !context_.setEnabled) return;
  const std::u16string id = entry->definition.id;
  context_.setEnabled(id, !entry->definition.enabled);
  loadList(id);
}

// Reached by a click on a check box and by Space, which Qt's item view turns into a change of the
// check state; eventFilter therefore has no branch for Space.
void CManageAlertsDlg::onCheckChanged(QTreeWidgetItem* item) {
  if (filling_ || item == nullptr || !context_.setEnabled) return;
  const int index = item->data(0, kEntryRole).toInt();
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  const AlertDefinitionEntry& entry = entries_[static_cast<std::size_t>(index)];
  const bool checked = item->checkState(0) == Qt::Checked;
  // Other changes to an item arrive here too. Only a check state that differs from the stored one
  // is passed on: a box still checked for an enabled alert ends here.
  if (!entry.loaded || checked == entry.definition.enabled) return;
  const std::u16string id = entry.definition.id;
  context_.setEnabled(id, checked);
  // Reloading from inside the list's own notification would delete the item it is still handling.
  QMetaObject::invokeMethod(
      this, [this, id] { loadList(id); }, Qt::QueuedConnection);
}

void CManageAlertsDlg::onDelete() {
  const AlertDefinitionEntry* entry = readSelection();
  if (entry == nullptr || !context_.deleteAlert) return;
  // Taken before the deletion, as the reload drops the selection it is read from.
  const int row = selectedRow();
  if (context_.deleteAlert(this, entry->definition.id)) {
    loadList({});
    // The alert that moved up into the gap is selected, or the new last one: deleting row 2 of
    // three leaves two, so min(2, 1) selects row 1. An emptied list gives -1, which selectRow
    // ignores.
    selectRow(std::min(row, list_->topLevelItemCount() - 1));
  }
  list_->setFocus();
}

// Acts by the node's kind: the alert itself opens its editor, a monitor or incident goes to its
// callback, and another alert is selected in the list. Plain lines, and monitors or incidents
// without a callback, do nothing.
void CManageAlertsDlg::onGoTo() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return;
  // A copy, because selecting another alert or reloading replaces nodes_ while the node's id is
  // still needed.
  const RelationNode node = nodes_[static_cast<std::size_t>(item->data(0, kNodeRole).toInt())];
  if (node.kind == RelationNodeKind::self) return onEdit();
  if (node.kind == RelationNodeKind::monitor && context_.openMonitor) {
    const AlertDefinitionEntry* entry = readSelection();
    const std::u16string keep = entry != nullptr ? entry->definition.id : std::u16string();
    context_.openMonitor(this, node.id);
    // The monitor's dialog may have changed what the relationships show, so everything is read
    // again with the same alert selected.
    loadList(keep);
    tree_->setFocus();
    return;
  }
  if (node.kind == RelationNodeKind::incident && context_.openIncident) {
    // The dialog closes before the incident opens, so the modal window is not left in front of it.
    // Closing only hides it and ends its exec loop; the object and its context stay usable until
    // that loop has returned.
    reject();
    context_.openIncident(node.id);
    return;
  }
  if (node.kind != RelationNodeKind::alert) return;
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    const auto index = static_cast<std::size_t>(list_->topLevelItem(row)->data(0, kEntryRole).toInt());
    // Unreadable entries are passed over, since they have no definition to compare.
    if (entries_[index].loaded && entries_[index].definition.id == node.id) {
      selectRow(row);
      tree_->setFocus();
      return;
    }
  }
  status_->setText(QStringLiteral("That alert no longer exists."));
}

// Builds the menu from the present selection, which settles the enabled items and the Enable or
// Disable wording. The menu belongs to the dialog, so one that is not deleted would stay until the
// dialog goes.
QMenu* CManageAlertsDlg::makeListMenu() {
  const AlertDefinitionEntry* entry = readSelection();
  const bool read = entry != nullptr;
  auto* menu = new QMenu(this);
  // Qt shows what follows the tab in a text as the shortcut column. It is a label only; the keys
  // themselves are handled in eventFilter and by the list.
  const auto add = [menu](const QString& text, int id, bool enabled) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
  };
  add(QStringLiteral("&Edit...\tEnter"), kMenuEdit, read);
  add(read && !entry->definition.enabled ? QStringLiteral("E&nable\tSpace")
                                         : QStringLiteral("&Disable\tSpace"),
      kMenuToggle, read);
  add(QStringLiteral("De&lete...\tDel"), kMenuDelete, read);
  menu->addSeparator();
  add(QStringLiteral("&Incidents"), kMenuIncidents, read);
  add(QStringLiteral("Show &Relationships"), kMenuRelationships, read);
  add(QStringLiteral("&Stop Activation"), kMenuStopActivation,
      read && entry->definition.activation.base != ActivationBase::always &&
          static_cast<bool>(context_.stopActivation));
  menu->addSeparator();
  add(QStringLiteral("&Add Alert..."), kMenuAdd, static_cast<bool>(context_.addAlert));
  add(QStringLiteral("Add &Metric Alert..."), kMenuAddMetric, static_cast<bool>(context_.addMetricAlert));
  // The actions hold no entry pointer: each handler reads the selection again when it runs.
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    switch (action->data().toInt()) {
      case kMenuEdit:
        return onEdit();
      case kMenuToggle:
        return onToggle();
      case kMenuDelete:
        return onDelete();
      case kMenuIncidents:
        return onIncidents();
      case kMenuRelationships:
        return tree_->setFocus();
      case kMenuStopActivation:
        return onStopActivation();
      case kMenuAdd:
        return onAdd();
      case kMenuAddMetric:
        return onAddMetric();
      default:
        return;
    }
  });
  return menu;
}

void CManageAlertsDlg::showListMenu(const QPoint& global) {
  QMenu* menu = makeListMenu();
  // Blocks until a choice is made or the menu is dismissed, with the chosen handler already run by
  // the time it returns.
  menu->exec(global);
  menu->deleteLater();
}

// Turns keys pressed in the list or the tree into the same handlers the buttons use. Returning
// true stops the key there, so the view does not act on it as well.
bool CManageAlertsDlg::eventFilter(QObject* watched, QEvent* event) {
  // The resize is only observed and goes on to the list. The columns follow the list this way even
  // when the dialog's own resizeEvent came before the layout.
  if (watched == list_ && event->type() == QEvent::Resize) shareColumns();
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Qt reports the main key as Return and the one on the keypad as Enter.
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == list_) {
    if (enter) {
      onEdit();
      return true;
    }
    if (key->key() == Qt::Key_Delete) {
      onDelete();
      return true;
    }
    if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
      QTreeWidgetItem* item = list_->currentItem();
      const QRect rect = item != nullptr ? list_->visualItemRect(item) : QRect();
      // The menu opens at the lower edge of the current item: one with left 0 and bottom 19 gives
      // (8, 19). Without a current item it opens near the viewport's corner, at (8, 8).
      const QPoint at = item != nullptr ? QPoint(rect.left() + kMenuOffset, rect.bottom())
                                        : QPoint(kMenuOffset, kMenuOffset);
      showListMenu(list_->viewport()->mapToGlobal(at));
      return true;
    }
  }
  if (watched == tree_ && enter) {
    onGoTo();
    return true;
  }
  if (watched == tree_ && key->matches(QKeySequence::Copy)) {
    copyNode();
    return true;
  }
  if (watched == tree_ &&
      (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
    QTreeWidgetItem* item = tree_->currentItem();
    const QRect rect = item != nullptr ? tree_->visualItemRect(item) : QRect();
    const QPoint at =
        item != nullptr ? QPoint(rect.left() + kMenuOffset, rect.bottom()) : QPoint(kMenuOffset, kMenuOffset);
    showTreeMenu(tree_->viewport()->mapToGlobal(at));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Returns only after the dialog has closed, so a context that lives through this call satisfies
// the reference the dialog keeps.
void runManageAlerts(QWidget* owner, const ManageAlertsContext& context) {
  CManageAlertsDlg dialog(owner, context);
  dialog.exec();
}

void CManageAlertsDlg::onIncidents() {
  const AlertDefinitionEntry* entry = selectedEntry();
  if (entry == nullptr || !entry->loaded || !context_.showIncidents) return;
  // The whole definition is copied, so that the callback does not depend on entries_ once the
  // dialog has closed.
  const AlertDefinition alert = entry->definition;
  reject();
  context_.showIncidents(alert);
}

void CManageAlertsDlg::onStopActivation() {
  const AlertDefinitionEntry* entry = selectedEntry();
  if (entry == nullptr || !entry->loaded || !context_.stopActivation) return;
  const std::u16string id = entry->definition.id;
  const std::size_t ended = context_.stopActivation(id);
  // The reload comes before the message below, because updateButtons would replace that text with
  // its key hints.
  reloadSelecting(id);
  if (ended == 0)
    status_->setText(QStringLiteral(
        "Nothing activated it: a scheduled alert runs in its windows (Edit... > Activation...)."));
}

// The pointer leads into nodes_ and holds only until the next rebuildTree. Null means that no node
// is current or that its index is out of range.
const RelationNode* CManageAlertsDlg::currentNode() const {
  QTreeWidgetItem* item = tree_->currentItem();
  if (item == nullptr) return nullptr;
  const int index = item->data(0, kNodeRole).toInt();
  return index >= 0 && index < static_cast<int>(nodes_.size()) ? &nodes_[static_cast<std::size_t>(index)]
                                                               : nullptr;
}

void CManageAlertsDlg::copyNode() {
  const RelationNode* node = currentNode();
  if (node == nullptr) return;
  QApplication::clipboard()->setText(qs(std::u16string_view(node->text).substr(0, kMaxCopiedNode)));
  status_->setText(QStringLiteral("Copied the relationship."));
}

// Without a current node the menu is built as for a plain line, with Go To and Edit disabled and
// Copy as well.
QMenu* CManageAlertsDlg::makeTreeMenu() {
  const RelationNode* node = currentNode();
  const RelationNodeKind kind = node != nullptr ? node->kind : RelationNodeKind::line;
  auto* menu = new QMenu(this);
  QAction* goTo = menu->addAction(qs(std::u16string(goToText(kind)) + u"\tEnter"));
  goTo->setEnabled(kind != RelationNodeKind::line);
  QAction* edit = menu->addAction(QStringLiteral("&Edit That Alert..."));
  edit->setEnabled(kind == RelationNodeKind::self || kind == RelationNodeKind::alert);
  menu->addSeparator();
  QAction* copy = menu->addAction(QStringLiteral("&Copy\tCtrl+C"));
  copy->setEnabled(node != nullptr);
  connect(goTo, &QAction::triggered, this, [this] { onGoTo(); });
  connect(copy, &QAction::triggered, this, [this] { copyNode(); });
  connect(edit, &QAction::triggered, this, [this] {
    const RelationNode* chosen = currentNode();
    if (chosen == nullptr) return;
    // Another alert is selected in the list first (which rebuilds the tree), so that its editor opens.
    const RelationNodeKind kind = chosen->kind;
    // Kind and id are copied before onGoTo, which replaces the nodes that chosen points into.
    const std::u16string id = chosen->id;
    if (kind == RelationNodeKind::alert) {
      onGoTo();
      // If the alert is gone, onGoTo leaves the old selection in place and onEdit would open the
      // wrong alert. For the selected alert's own node none of this is needed, as onEdit already
      // works on it.
      if (readSelection() == nullptr || readSelection()->definition.id != id) return;
    }
    onEdit();
  });
  return menu;
}

void CManageAlertsDlg::showTreeMenu(const QPoint& global) {
  QMenu* menu = makeTreeMenu();
  menu->exec(global);
  menu->deleteLater();
}

}  // namespace qv::app
