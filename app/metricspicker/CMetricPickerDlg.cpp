/*
 * Lets the user pick performance counters and returns them as a MetricPick. Worker reads report
 * through catalog_'s notify to onCatalogNotice; the handlers copy the results under resultsLock
 * into members, and the lists are refilled from those copies. The chosen object decides which
 * counters and instances are listed, listedMetrics turns the chosen items into definitions, and
 * addToSelection moves these into selection_. finish makes the pick from the selection, the lists
 * or the chosen set, in that order. known_ gathers what has been read so far, so that
 * requestAvailability asks only for what the selected rows still need.
 */
#include "app/metricspicker/CMetricPickerDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "app/metricsets/MetricsTitle.h"
#include "app/metricspicker/CatalogState.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "app/metricspicker/PickerPlacement.h"
#include "app/metricspicker/SeriesSwatch.h"
#include "app/views/metrics/CounterNameTooltip.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/definition/ProcessNames.h"
#include "metrics/provider/IMetricProvider.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {
namespace {

// The English name, so it is compared with englishName and not with the name in this system's
// language.
constexpr char16_t kProcessObject[] = u"Process";
// The largest number of objects that one availability request asks a worker to read.
constexpr std::size_t kAvailabilityBatch = 16;
// The PID of a process in the Instance list (0 for any other instance).
constexpr int kPidRole = Qt::UserRole + 1;

QListWidget* makeList(QWidget* parent, QAbstractItemView::SelectionMode mode) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(mode);
  return list;
}

}  // namespace

// Without a store in the context the dialog makes its own, and selection_ is built on whichever
// applies. Members are initialised in the order of their declaration, so the class has to declare
// context_, ownStore_ and selection_ in that order. The body sets the first values of the controls
// before it connects their signals; otherwise handlers would run while other controls are still
// missing.
CMetricPickerDlg::CMetricPickerDlg(MetricPickerContext context, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      ownStore_(context_.store != nullptr ? nullptr : std::make_unique<MetricSetStore>(u"")),
      selection_(context_.store != nullptr ? *context_.store : *ownStore_),
      catalog_(std::make_shared<CatalogState>(context_.provider)),
      nameMode_(context_.nameDisplay) {
  setWindowTitle(QStringLiteral("Metrics - Performance Counters"));
  setMinimumSize(640, 460);
  auto* layout = new QVBoxLayout(this);
  auto* setRow = new QHBoxLayout();
  sets_ = new QComboBox(this);
  auto* setLabel = new QLabel(QStringLiteral("Metric &Set:"), this);
  setLabel->setBuddy(sets_);
  load_ = new QPushButton(QStringLiteral("Loa&d"), this);
  save_ = new QPushButton(QStringLiteral("Sa&ve"), this);
  saveAs_ = new QPushButton(QStringLiteral("Save &As..."), this);
  manage_ = new QPushButton(QStringLiteral("&Manage..."), this);
  setRow->addWidget(setLabel);
  setRow->addWidget(sets_, 1);
  for (QPushButton* button : {load_, save_, saveAs_, manage_}) setRow->addWidget(button);
  layout->addLayout(setRow);

  auto* findRow = new QHBoxLayout();
  find_ = new QLineEdit(this);
  auto* findLabel = new QLabel(QStringLiteral("&Find (this system's names or English):"), this);
  findLabel->setBuddy(find_);
  nameDisplay_ = new QComboBox(this);
  nameDisplay_->addItems({QStringLiteral("System language"), QStringLiteral("English"),
                          QStringLiteral("System language + English")});
  // The index is the MetricNameDisplay value itself, and onNameDisplayChanged casts it back, so
  // the three items must stay in the enum's order.
  nameDisplay_->setCurrentIndex(static_cast<int>(nameMode_));
  auto* namesLabel = new QLabel(QStringLiteral("Sho&w names:"), this);
  namesLabel->setBuddy(nameDisplay_);
  findRow->addWidget(findLabel);
  findRow->addWidget(find_, 1);
  findRow->addWidget(namesLabel);
  findRow->addWidget(nameDisplay_);
  layout->addLayout(findRow);

  auto* lists = new QHBoxLayout();
  objects_ = makeList(this, QAbstractItemView::SingleSelection);
  counters_ = makeList(this, QAbstractItemView::ExtendedSelection);
  instances_ = makeList(this, QAbstractItemView::ExtendedSelection);
  instanceCaption_ = new QLabel(QStringLiteral("&Instance:"), this);
  const std::pair<QLabel*, QWidget*> columns[] = {
      {new QLabel(QStringLiteral("&Object:"), this), objects_},
      {new QLabel(QStringLiteral("&Counter (Ctrl / Shift: several):"), this), counters_},
      {instanceCaption_, instances_}};
  // Shares of the width in the order of columns: 34 + 38 + 28 = 100, so the counters get about 38
  // percent.
  const int stretches[] = {34, 38, 28};
  for (int i = 0; i < 3; ++i) {
    auto* column = new QVBoxLayout();
    columns[i].first->setBuddy(columns[i].second);
    column->addWidget(columns[i].first);
    column->addWidget(columns[i].second, 1);
    lists->addLayout(column, stretches[i]);
  }
  layout->addLayout(lists, 64);
  auto* radios = new QHBoxLayout();
  follow_ = new QRadioButton(QStringLiteral("Follow by &name (a restart continues)"), this);
  pin_ = new QRadioButton(QStringLiteral("&Pin this process (its PID)"), this);
  follow_->setChecked(true);
  radios->addWidget(follow_);
  radios->addWidget(pin_);
  radios->addStretch(1);
  layout->addLayout(radios);
  auto* addRow = new QHBoxLayout();
  add_ = new QPushButton(QStringLiteral("Add to S&election"), this);
  listedLine_ = new QLabel(this);
  listedLine_->setForegroundRole(QPalette::PlaceholderText);
  addRow->addWidget(add_);
  addRow->addWidget(listedLine_, 1);
  layout->addLayout(addRow);
  auto* selectedRow = new QHBoxLayout();
  auto* host = new QPushButton(QStringLiteral("Host &Basics"), this);
  auto* process = new QPushButton(QStringLiteral("Process Dia&gnostics..."), this);
  selectedList_ = new QTreeWidget(this);
  selectedList_->setRootIsDecorated(false);
  selectedList_->setUniformRowHeights(true);
  selectedList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  selectedList_->setHeaderLabels({QStringLiteral("Color"), QStringLiteral("Metric"),
                                  QStringLiteral("Counter"), QStringLiteral("State")});
  selectedList_->setIconSize(QSize(seriesSwatchSide(), seriesSwatchSide()));
  selectedList_->setContextMenuPolicy(Qt::CustomContextMenu);
  selectedCaption_ = new QLabel(QStringLiteral("Selec&ted:"), this);
  selectedCaption_->setBuddy(selectedList_);
  selectedRow->addWidget(selectedCaption_, 1);
  selectedRow->addWidget(host);
  selectedRow->addWidget(process);
  layout->addLayout(selectedRow);
  layout->addWidget(selectedList_, 36);
  auto* rowButtons = new QHBoxLayout();
  chooseProcess_ = new QPushButton(QStringLiteral("C&hoose Process..."), this);
  remove_ = new QPushButton(QStringLiteral("&Remove"), this);
  clear_ = new QPushButton(QStringLiteral("C&lear Selection"), this);
  rowButtons->addStretch(1);
  for (QPushButton* button : {chooseProcess_, remove_, clear_}) rowButtons->addWidget(button);
  layout->addLayout(rowButtons);
  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  hint_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(hint_);
  status_ = new QLabel(QStringLiteral("Reading the counters of this computer\u2026"), this);
  status_->setWordWrap(true);
  status_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(context_.addMode ? QStringLiteral("Add") : QStringLiteral("Open"));
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, [this] { finish(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(sets_, &QComboBox::currentIndexChanged, this, [this](int index) { onSetChanged(index); });
  connect(load_, &QPushButton::clicked, this, [this] { loadChosenSet(); });
  connect(save_, &QPushButton::clicked, this, [this] { saveLoadedSet(); });
  connect(saveAs_, &QPushButton::clicked, this, [this] { saveSelectionAs(); });
  connect(manage_, &QPushButton::clicked, this, [this] { showManageMenu(); });
  connect(find_, &QLineEdit::textChanged, this, [this] { fillObjectList(); });
  connect(nameDisplay_, &QComboBox::currentIndexChanged, this,
          [this](int index) { onNameDisplayChanged(index); });
  connect(objects_, &QListWidget::itemSelectionChanged, this, [this] { OnObjectChanged(); });
  connect(counters_, &QListWidget::itemSelectionChanged, this, [this] { onListsChanged(); });
  connect(instances_, &QListWidget::itemSelectionChanged, this, [this] { onListsChanged(); });
  // A double-click on a counter or an instance adds what the lists describe.
  connect(counters_, &QListWidget::itemDoubleClicked, this, [this] {
    // The list sends a double-click even while Add is disabled, so the button's state is asked
    // here.
    if (add_->isEnabled()) addToSelection();
  });
  connect(instances_, &QListWidget::itemDoubleClicked, this, [this] {
    if (add_->isEnabled()) addToSelection();
  });
  connect(follow_, &QRadioButton::toggled, this, [this] { onListsChanged(); });
  connect(add_, &QPushButton::clicked, this, [this] { addToSelection(); });
  connect(selectedList_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  connect(selectedList_, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { showRowMenu(selectedList_->viewport()->mapToGlobal(at)); });
  connect(chooseProcess_, &QPushButton::clicked, this, [this] { chooseProcessForRows(); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    // selection_ holds the rows and the tree only shows them: the rows are removed there first,
    // then the tree is refreshed.
    selection_.removeAt(chosenRows());
    refreshSelected();
  });
  // Key presses arrive at the tree and mouse presses at its viewport, so eventFilter has to be
  // installed on both.
  selectedList_->installEventFilter(this);
  selectedList_->viewport()->installEventFilter(this);
  connect(clear_, &QPushButton::clicked, this, [this] {
    selection_.clear();
    refreshSelected();
  });
  const auto loadAndFinish = [this](std::u16string_view id) {
    selection_.sets();  // reads the store, which holds the built-in sets too
    const std::optional<MetricSet> set = (context_.store != nullptr ? *context_.store : *ownStore_).find(id);
    // Closes the dialog only when the set was found and loadSet accepted it; otherwise the dialog
    // stays open.
    if (set && loadSet(*set)) finishWithSelection();
  };
  connect(host, &QPushButton::clicked, this, [loadAndFinish] { loadAndFinish(u"builtin:host"); });
  connect(process, &QPushButton::clicked, this, [loadAndFinish] { loadAndFinish(u"builtin:process"); });

  // The catalogue answers on a worker thread; the window hears of them through its own queue. The
  // notice is sent under the results lock and only until the dialog closes the state.
  catalog_->notify = [this](CatalogNotice notice, std::uint64_t generation) {
    // The notice and its generation are copied into the call, which runs later on the dialog's
    // thread. Qt drops it if the dialog has been destroyed by then.
    QMetaObject::invokeMethod(
        this, [this, notice, generation] { onCatalogNotice(notice, generation); }, Qt::QueuedConnection);
  };
  fillSetList({});
  // Read before the placement is restored and used again at the end, so that a restored window is
  // not moved back to its owner.
  const bool placed = context_.placement != nullptr && context_.placement->valid;
  if (placed) restorePickerPlacement(*this, *context_.placement);
  refreshSelected();
  // Queued after notify is set, because an answer may come at once.
  if (context_.executor != nullptr) queueObjectsRead(*context_.executor, catalog_);
  sets_->setFocus();
  // Where the user left it, else on its owner.
  ui::prepareDialog(this, !placed);
}

CMetricPickerDlg::~CMetricPickerDlg() {
  // For a dialog destroyed without done(). The queued reads share the state and may outlive the
  // dialog, so it has to be closed before the members that notify uses are gone.
  catalog_->close();
}

void CMetricPickerDlg::done(int result) {
  // Taken on Cancel as well as on OK, and before QDialog::done hides the window.
  if (context_.placement != nullptr) takePickerPlacement(*this, *context_.placement);
  catalog_->close();
  QDialog::done(result);
}

bool CMetricPickerDlg::eventFilter(QObject* watched, QEvent* event) {
  // Delete in the Selected list removes the chosen rows, as Remove does.
  if (watched == selectedList_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // click() does nothing on a disabled button, so the Delete key obeys the same condition as
    // Remove.
    remove_->click();
    return true;
  }
  // A plain click on a row's swatch opens the colour menu there.
  if (watched == selectedList_->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = selectedList_->indexAt(at);
    // The swatch area reaches 8 pixels beyond the icon's width: with icons of 16 pixels a press in
    // the first 24 opens the menu. With Ctrl or Shift held, the press is left to the tree, which
    // extends its selection.
    if (mouse->button() == Qt::LeftButton &&
        (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0 && index.isValid() &&
        index.column() == 0 &&
        at.x() < selectedList_->visualRect(index).left() + selectedList_->iconSize().width() + 8) {
      QTreeWidgetItem* item = selectedList_->topLevelItem(index.row());
      // The press is consumed below, so the tree would not select the row by itself. A row that is
      // already selected is left alone, which keeps a selection of several rows for the menu.
      if (item != nullptr && !item->isSelected()) selectedList_->setCurrentItem(item);
      showRowMenu(selectedList_->viewport()->mapToGlobal(at), true);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Item answers are checked against their generation, because they replace what the lists show.
// Availability answers are merged by object name instead, so a late one is still of use.
void CMetricPickerDlg::onCatalogNotice(CatalogNotice notice, std::uint64_t generation) {
  switch (notice) {
    case CatalogNotice::Objects:
      return onCatalogObjects();
    case CatalogNotice::Items:
      return onCatalogItems(generation);
    case CatalogNotice::Availability:
      return onAvailability();
    case CatalogNotice::Choices:
      return;  // the chooser's
  }
}

void CMetricPickerDlg::onCatalogObjects() {
  {
    // The message is read under the lock too, so the status line is written before it is released.
    std::lock_guard lock(catalog_->resultsLock);
    objectEntries_ = catalog_->objects;
    known_.ready = catalog_->objectsRead;
    status_->setText(ui::toQString(catalog_->message.empty()
                                       ? format(u"{} objects on this computer", objectEntries_.size())
                                       : catalog_->message));
  }
  // Starts again with no object marked as loaded; onCatalogItems and onAvailability fill in the
  // counters and instances later. The elements are of qv::CatalogState, a different type from the
  // CatalogState of this namespace that the reads fill.
  known_.objects.clear();
  for (const CatalogEntry& entry : objectEntries_)
    known_.objects.push_back(qv::CatalogState::Object{entry.name, entry.englishName, false, {}, {}});
  // Has to come before selectObject, which can only choose an item that is in the list.
  fillObjectList();
  // Process is the first choice, found by its English name in any display language. Without it the
  // first object read is chosen.
  const auto process =
      std::find_if(objectEntries_.begin(), objectEntries_.end(),
                   [](const CatalogEntry& entry) { return entry.englishName == kProcessObject; });
  if (!objectEntries_.empty())
    selectObject(process != objectEntries_.end() ? process->name : objectEntries_.front().name);
  refreshSelected();
}

// Compares the name kept with each item, since the visible label changes with the name display.
// When the Find text has filtered the name out, the choice stays as it was.
void CMetricPickerDlg::selectObject(const std::u16string& name) {
  for (int row = 0; row < objects_->count(); ++row)
    if (ui::fromQString(objects_->item(row)->data(Qt::UserRole).toString()) == name) {
      objects_->setCurrentItem(objects_->item(row));
      return;
    }
}

bool CMetricPickerDlg::matchesFind(const CatalogEntry& entry) const {
  const std::u16string filter = toLowerCopy(ui::fromQString(find_->text()));
  // Both names are searched whatever the display shows, so an English word finds an object listed
  // in the system's language. An empty text matches everything.
  return filter.empty() || lowerContains(entry.name, filter) || lowerContains(entry.englishName, filter);
}

void CMetricPickerDlg::fillObjectList() {
  // Keeps the shown object listed when one of its counters matches but its own name does not;
  // otherwise typing a counter's name would remove the object it belongs to. Counters of other
  // objects are not searched.
  const bool shownCounterMatches =
      std::any_of(counterEntries_.begin(), counterEntries_.end(),
                  [this](const CatalogEntry& entry) { return matchesFind(entry); });
  {
    // A refill changes no choice: the object chosen before is chosen again when it is still listed.
    const QSignalBlocker blocker(objects_);
    // With the signals blocked, neither this nor setCurrentItem below reaches OnObjectChanged.
    // object_ remembers the choice even while its item is filtered out.
    objects_->clear();
    for (const CatalogEntry& entry : objectEntries_) {
      if (!matchesFind(entry) && !(entry.name == object_ && shownCounterMatches)) continue;
      auto* item = new QListWidgetItem(ui::toQString(catalogEntryLabel(entry, nameMode_)), objects_);
      item->setData(Qt::UserRole, ui::toQString(entry.name));
      item->setToolTip(ui::toQString(catalogItemTooltip(entry)));
      if (entry.name == object_) objects_->setCurrentItem(item);
    }
  }
  // The Find text narrows the counters too, and no signal would trigger their refill here.
  fillCounterLists();
}

// Refills the counter and instance lists from the copied entries and selects again what was chosen
// before. A choice that the Find text hides is lost, as the next refill starts from the visible
// selection. Signals are blocked meanwhile, so onListsChanged runs once at the end and not for
// each item.
void CMetricPickerDlg::fillCounterLists() {
  const bool process = shownIsProcess();
  const auto shown = std::find_if(objectEntries_.begin(), objectEntries_.end(),
                                  [this](const CatalogEntry& entry) { return entry.name == object_; });
  // A match on the object itself shows all its counters, while a match on counters alone shows
  // just those. With PhysicalDisk chosen, "disk" lists everything it has and "queue" only the
  // counters with that word in a name.
  const bool objectMatches = shown != objectEntries_.end() && matchesFind(*shown);
  {
    const QSignalBlocker counterBlocker(counters_);
    const QSignalBlocker instanceBlocker(instances_);
    // Noted as texts, not as item pointers, because clear() deletes the items.
    QStringList chosenCounters;
    for (const QListWidgetItem* item : counters_->selectedItems())
      chosenCounters << item->data(Qt::UserRole).toString();
    std::vector<std::pair<QString, std::uint32_t>> chosenInstances;
    for (const QListWidgetItem* item : instances_->selectedItems())
      chosenInstances.emplace_back(item->data(Qt::UserRole).toString(), item->data(kPidRole).toUInt());
    counters_->clear();
    instances_->clear();
    for (const CatalogEntry& counter : counterEntries_) {
      if (!objectMatches && !matchesFind(counter)) continue;
      auto* item = new QListWidgetItem(ui::toQString(catalogEntryLabel(counter, nameMode_)), counters_);
      item->setData(Qt::UserRole, ui::toQString(counter.name));
      item->setToolTip(ui::toQString(catalogItemTooltip(counter)));
      item->setSelected(chosenCounters.contains(item->data(Qt::UserRole).toString()));
    }
    // The item's text is for the eye; the instance and the PID it stands for are kept beside it.
    const auto addInstance = [&](const std::u16string& text, const std::u16string& instance,
                                 std::uint32_t pid) {
      auto* item = new QListWidgetItem(ui::toQString(text), instances_);
      item->setData(Qt::UserRole, ui::toQString(instance));
      item->setData(kPidRole, pid);
      item->setToolTip(item->text());
      // The name and the PID form the key together, so two processes of the same name are not
      // confused, and one that came back under a new PID is not selected again.
      const std::pair<QString, std::uint32_t> key(item->data(Qt::UserRole).toString(), pid);
      item->setSelected(std::find(chosenInstances.begin(), chosenInstances.end(), key) !=
                        chosenInstances.end());
    };
    if (process) {
      for (const ProcessEntry& entry : processes_)
        addInstance(format(u"{}  (PID {})", entry.name, entry.pid), entry.name, entry.pid);
    } else {
      for (const std::u16string& instance : instanceNames_) addInstance(instance, instance, 0);
    }
  }
  // listedMetrics reads an empty instance list in the same way: the object has one value per
  // counter and needs no choice.
  const bool anyInstance = instances_->count() > 0;
  instances_->setEnabled(anyInstance);
  instanceCaption_->setText(anyInstance ? QStringLiteral("&Instance (Ctrl / Shift: several):")
                                        : QStringLiteral("Instance: none (one value)"));
  onListsChanged();
}

void CMetricPickerDlg::onNameDisplayChanged(int index) {
  // A combo box reports -1 when it has no current item, and the cast below is meant for 0 to 2.
  if (index < 0 || index > 2) return;
  nameMode_ = static_cast<MetricNameDisplay>(index);
  // Passed on at once and not with the pick, so a later Cancel does not take it back.
  if (context_.onNameDisplay) context_.onNameDisplay(nameMode_);
  fillObjectList();
  refreshSelected();
}

void CMetricPickerDlg::OnObjectChanged() {
  const QList<QListWidgetItem*> chosen = objects_->selectedItems();
  // An empty selection keeps the last object and its lists.
  if (chosen.isEmpty()) return;
  const std::u16string object = ui::fromQString(chosen.front()->data(Qt::UserRole).toString());
  // Without this, choosing the same object again would empty the lists and read everything once
  // more.
  if (object == object_) return;
  object_ = object;
  // Emptied before the read is queued, so the lists do not offer the previous object's counters
  // while the worker runs.
  counterEntries_.clear();
  instanceNames_.clear();
  processes_.clear();
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(catalog_->resultsLock);
    // Raised before the request carries it, which makes earlier answers outdated. If object A was
    // asked with 5 and B with 6, A's late answer still carries 5 and onCatalogItems drops it.
    generation = ++catalog_->itemGeneration;
  }
  if (context_.executor != nullptr) {
    status_->setText(ui::toQString(u"Reading the counters of " + object_ + u"\u2026"));
    queueItemsRead(*context_.executor, catalog_, object_, shownIsProcess(), generation);
  }
  fillCounterLists();
}

void CMetricPickerDlg::onCatalogItems(std::uint64_t generation) {
  {
    std::lock_guard lock(catalog_->resultsLock);
    // An answer for an object the user has left never reaches the lists.
    if (generation != catalog_->itemGeneration || catalog_->itemObject != object_) return;
    // Copied here so that the lists can be refilled after the lock is released.
    counterEntries_ = catalog_->counters;
    instanceNames_ = catalog_->instances;
    processes_ = catalog_->processes;
    const bool process = shownIsProcess();
    status_->setText(ui::toQString(catalog_->itemMessage.empty()
                                       ? format(u"{} counters, {} instances", counterEntries_.size(),
                                                process ? processes_.size() : instanceNames_.size())
                                       : catalog_->itemMessage));
    // known_ takes over the items only when the read left no message; otherwise the object stays
    // marked as not loaded.
    if (catalog_->itemMessage.empty()) {
      for (qv::CatalogState::Object& known : known_.objects)
        if (known.name == object_) {
          known.loaded = true;
          known.counters = counterEntries_;
          known.instances = instanceNames_;
        }
      if (process) {
        known_.processes = processes_;
        known_.processesReady = true;
      }
    }
  }
  // The Find text may match one of the new counters: the object list follows.
  fillObjectList();
  refreshSelected();
}

// Builds one definition from a counter and an instance. The caller decides the policy, the PID and
// whether the instance keeps its number; displayName is used only for the processor time of a
// process.
MetricDefinition CMetricPickerDlg::makeListedMetric(const CatalogEntry& object, const CatalogEntry& counter,
                                                    const std::u16string& instance, MetricPolicy policy,
                                                    std::uint32_t pid, const std::u16string& displayName) {
  MetricDefinition metric;
  // English names keep a metric findable whatever the display language; without them it is kept in
  // this system's own.
  if (!object.englishName.empty() && !counter.englishName.empty()) {
    metric.object = object.englishName;
    metric.counter = counter.englishName;
    metric.counterSet = object.counterSet;
  } else {
    metric.object = object.name;
    metric.counter = counter.name;
    // One missing English name is enough to keep both names in the system's language. The flag
    // makes listsHint warn about a change of the display language.
    metric.localized = true;
  }
  metric.instance = instance;
  metric.policy = policy;
  metric.pid = pid;
  // The order matters from here on: unit and name are derived from the fields set above, and the
  // key is taken last, when nothing in the definition changes any more.
  unitFromCounterName(metric);
  metric.name = metricDisplayName(metric, metric.counter);
  if (object.englishName == kProcessObject && metric.counter == u"% Processor Time") {
    // A process's share of the whole machine, as a task list shows it.
    metric.normalize = MetricNormalize::Machine;
    // Replaces the general name set above. A pinned process "name" with PID 4120 reads "name CPU
    // (share of the machine) [PID 4120]", and without the pin the bracket is missing.
    metric.name = displayName + u" CPU (share of the machine)";
    if (policy == MetricPolicy::PinPid) metric.name += format(u" [PID {}]", pid);
  }
  metric.key = instanceIdentity(metric);
  return metric;
}

// Combines each chosen counter with each chosen instance: 3 counters and 2 processes give 6
// metrics, fewer when keys coincide. The result is not limited here, so callers cut it to
// kMaxMetricsPerList.
std::vector<MetricDefinition> CMetricPickerDlg::listedMetrics() const {
  std::vector<MetricDefinition> metrics;
  const auto shown = std::find_if(objectEntries_.begin(), objectEntries_.end(),
                                  [this](const CatalogEntry& entry) { return entry.name == object_; });
  if (object_.empty() || shown == objectEntries_.end()) return metrics;
  const bool process = shown->englishName == kProcessObject;
  std::vector<std::pair<std::u16string, std::uint32_t>> instances;
  for (const QListWidgetItem* item : instances_->selectedItems())
    instances.emplace_back(ui::fromQString(item->data(Qt::UserRole).toString()),
                           item->data(kPidRole).toUInt());
  // An object without instances takes its counters as they are.
  if (instances.empty() && instances_->count() == 0) instances.emplace_back(u"", 0);
  // When instances are listed but none is chosen, the inner loop adds nothing. The empty result
  // disables Add, and listsHint asks for an instance.
  for (const QListWidgetItem* item : counters_->selectedItems()) {
    const std::u16string name = ui::fromQString(item->data(Qt::UserRole).toString());
    const auto counter = std::find_if(counterEntries_.begin(), counterEntries_.end(),
                                      [&](const CatalogEntry& entry) { return entry.name == name; });
    if (counter == counterEntries_.end()) continue;
    for (const auto& [instance, pid] : instances) {
      MetricDefinition metric;
      if (!process) {
        metric = makeListedMetric(*shown, *counter, instance, MetricPolicy::Fixed, 0, instance);
      } else if (pin_->isChecked()) {
        // The PID tells pinned processes apart, so both the instance and the display name lose
        // their number.
        const std::u16string bare = stripInstanceNumber(instance);
        metric = makeListedMetric(*shown, *counter, bare, MetricPolicy::PinPid, pid, bare);
      } else {
        // The number stays in the instance, because "name" and "name#1" are different processes,
        // and is dropped only from the display name.
        metric = makeListedMetric(*shown, *counter, instance, MetricPolicy::FollowName, 0,
                                  stripInstanceNumber(instance));
      }
      if (std::none_of(metrics.begin(), metrics.end(),
                       [&](const MetricDefinition& m) { return m.key == metric.key; }))
        metrics.push_back(std::move(metric));
    }
  }
  return metrics;
}

// The first condition that applies decides, so the order is one of urgency: what is still to be
// chosen, then the limit, then the missing English name, then the notes on processes. Empty when
// there is nothing to say, which the caller takes as leaving the line alone.
std::u16string CMetricPickerDlg::listsHint(const std::vector<MetricDefinition>& metrics,
                                           bool truncated) const {
  if (objects_->selectedItems().isEmpty() || object_.empty()) return {};
  const bool process = shownIsProcess();
  if (counters_->selectedItems().isEmpty()) return u"Pick one or more counters, or load a Metric Set.";
  if (instances_->count() > 0 && instances_->selectedItems().isEmpty())
    return process ? u"Pick the process(es) to watch - never all of them."
                   : u"Pick one or more instances (_Total: all of them together).";
  if (truncated)
    return format(u"At most {} counters at a time - the first {} are taken.", kMaxMetricsPerList,
                  kMaxMetricsPerList);
  if (std::any_of(metrics.begin(), metrics.end(), [](const MetricDefinition& m) { return m.localized; }))
    return u"No English name was found for this counter: it is kept in this system's language and may not "
           u"be found after a display language change.";
  if (!process) return {};
  if (pin_->isChecked())
    return u"Pinned: the series ends when this process exits (another process with this name is never mixed "
           u"in).";
  for (const QListWidgetItem* item : instances_->selectedItems()) {
    const std::u16string name = ui::fromQString(item->data(Qt::UserRole).toString());
    if (stripInstanceNumber(name) != name)
      return u"Several processes have this name: Varnek numbers them (name#1) and renumbers them when one "
             u"exits. Pin the PID to keep watching one process.";
  }
  return u"Followed by name: when the process restarts, the series continues with the new process (the "
         u"restart is marked).";
}

// Brings all that depends on the lists and the radio buttons up to date from one call of
// listedMetrics: the Add button, the line beside it, the hint and the other buttons.
void CMetricPickerDlg::onListsChanged() {
  const bool process = shownIsProcess();
  follow_->setVisible(process);
  pin_->setVisible(process);
  std::vector<MetricDefinition> metrics = listedMetrics();
  // Noted before the cut, since the size no longer tells afterwards.
  const bool truncated = metrics.size() > kMaxMetricsPerList;
  if (truncated) metrics.resize(kMaxMetricsPerList);
  add_->setEnabled(!metrics.empty());
  std::u16string listed;
  if (!metrics.empty()) {
    // The path and the unit are those of the first metric; the others appear only as a number,
    // which is the one after the cut. Four metrics read as path, unit and "4 counters".
    const std::u16string_view unit = metricUnitText(metrics.front().unit);
    listed = counterPath(metrics.front()) + u"  \u00B7  " + std::u16string(unit.empty() ? u"count" : unit) +
             (metrics.size() > 1 ? format(u"  \u00B7  {} counters", metrics.size()) : std::u16string());
  }
  listedLine_->setText(ui::toQString(listed));
  // An empty hint keeps what the line says (a set's description, a note on unavailable rows).
  const std::u16string hint = listsHint(metrics, truncated);
  // With nothing to add, the hint is shown only while the selection is empty too, so an invitation
  // to pick does not replace a note about selected rows.
  if (!hint.empty() && (!metrics.empty() || selection_.metrics().empty()))
    hint_->setText(ui::toQString(hint));
  updateButtons();
}

void CMetricPickerDlg::addToSelection() {
  std::vector<MetricDefinition> metrics = listedMetrics();
  // Cut before add(), so the comparison below is with what was offered and not with all that the
  // lists describe.
  if (metrics.size() > kMaxMetricsPerList) metrics.resize(kMaxMetricsPerList);
  const std::size_t added = selection_.add(metrics);
  status_->setText(ui::toQString(
      added == metrics.size()
          ? format(u"Added {} to the selection.", added)
          : format(u"Added {} - the others are selected already (at most {}).", added, kMaxMetricsPerList)));
  refreshSelected();
}

// Has a worker read the objects that the selected metrics use and known_ still lacks.
// askedObjects_ and processesAsked_ remember each request, so nothing is asked for twice, even
// when an answer does not come.
void CMetricPickerDlg::requestAvailability() {
  if (context_.executor == nullptr) return;
  const std::vector<MetricDefinition>& metrics = selection_.metrics();
  std::vector<std::u16string> objects;
  for (std::u16string& name : objectsToList(metrics, known_))
    if (std::find(askedObjects_.begin(), askedObjects_.end(), name) == askedObjects_.end())
      objects.push_back(std::move(name));
  // The list of processes is needed only when a selected metric follows or pins one.
  const bool withProcesses = !known_.processesReady && !processesAsked_ &&
                             std::any_of(metrics.begin(), metrics.end(), hasProcessPolicy);
  // Returns before the generation is raised, so a call with nothing new to ask leaves no trace.
  if (objects.empty() && !withProcesses) return;
  // Has to come before the objects are marked as asked: of 20, the first 16 are marked and queued,
  // and the other 4 stay unmarked for a later call.
  if (objects.size() > kAvailabilityBatch) objects.resize(kAvailabilityBatch);
  askedObjects_.insert(askedObjects_.end(), objects.begin(), objects.end());
  processesAsked_ = processesAsked_ || withProcesses;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(catalog_->resultsLock);
    generation = ++catalog_->availabilityGeneration;
  }
  queueAvailabilityRead(*context_.executor, catalog_, std::move(objects), withProcesses, generation);
}

void CMetricPickerDlg::onAvailability() {
  {
    std::lock_guard lock(catalog_->resultsLock);
    // Several answers may be waiting; each is matched by name and marks its object as loaded.
    for (CatalogState::ObjectItems& answer : catalog_->availabilityResults)
      for (qv::CatalogState::Object& known : known_.objects)
        if (known.name == answer.object) {
          known.loaded = true;
          known.counters = answer.counters;
          known.instances = answer.instances;
        }
    // The merged answers are taken out under the same lock, so the next notice finds only newer
    // ones.
    catalog_->availabilityResults.clear();
    // Tested apart from the objects, so an answer without a process list does not replace the one
    // already held.
    if (catalog_->processesKnown) {
      known_.processes = catalog_->availabilityProcesses;
      known_.processesReady = true;
    }
  }
  refreshSelected();
}

// Also false while no object is chosen or the objects have not been read yet.
bool CMetricPickerDlg::shownIsProcess() const {
  return std::any_of(objectEntries_.begin(), objectEntries_.end(), [this](const CatalogEntry& entry) {
    return entry.name == object_ && entry.englishName == kProcessObject;
  });
}

bool CMetricPickerDlg::hasProcessPolicy(const MetricDefinition& metric) {
  return metric.policy == MetricPolicy::FollowName || metric.policy == MetricPolicy::PinPid;
}

// Takes the styles and the saved state along with the metrics. A pick that finish makes straight
// from the lists has only metrics and a title.
MetricPick CMetricPickerDlg::pickedSelection() const {
  MetricPick pick;
  pick.metrics = selection_.metrics();
  pick.title = selection_.pickTitle();
  pick.styles = selection_.styles();
  pick.origin = selection_.savedState();
  return pick;
}

void CMetricPickerDlg::finishWithSelection() {
  // Stored before accept(), which ends the exec() in showMetricPicker, where the pick is then
  // read.
  pick_ = pickedSelection();
  accept();
}

// The first source that has something wins: the selection, then the lists, then the chosen Metric
// Set. Counters that are listed but not added are therefore left out once the selection has a
// metric. When no source has anything, the dialog stays open.
void CMetricPickerDlg::finish() {
  if (!selection_.metrics().empty()) return finishWithSelection();
  if (std::vector<MetricDefinition> listed = listedMetrics(); !listed.empty()) {
    if (listed.size() > kMaxMetricsPerList) listed.resize(kMaxMetricsPerList);
    MetricPick pick;
    // Made before the move on the next line empties the list.
    pick.title = metricsTitle(listed);
    pick.metrics = std::move(listed);
    pick_ = std::move(pick);
    return accept();
  }
  // Nothing selected or listed: the chosen Metric Set is what to open.
  if (const std::optional<MetricSet> set = chosenSet(); set && loadSet(*set)) finishWithSelection();
}

std::optional<MetricPick> showMetricPicker(QWidget* parent, const MetricPickerContext& context) {
  // Without a provider or an executor the catalogue could not be read, so no dialog opens and the
  // caller gets the same answer as after Cancel.
  if (!context.provider || context.executor == nullptr) return std::nullopt;
  CMetricPickerDlg dialog(context, parent);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (!accepted) return std::nullopt;
  return dialog.pick();
}

}  // namespace qv::app
