#include "app/metricspicker/CMetricPickerDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "app/metricsframe/MetricsTitle.h"
#include "app/metricspicker/CatalogState.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "core/base/Format.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/definition/ProcessNames.h"
#include "metrics/provider/IMetricProvider.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

constexpr char16_t kProcessObject[] = u"Process";
constexpr std::size_t kAvailabilityBatch = 16;

QListWidget* makeList(QWidget* parent, QAbstractItemView::SelectionMode mode) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(mode);
  return list;
}

bool hasProcessPolicy(const MetricDefinition& metric) {
  return metric.policy == MetricPolicy::FollowName || metric.policy == MetricPolicy::PinPid;
}

}  // namespace

CMetricPickerDlg::CMetricPickerDlg(MetricPickerContext context, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      ownStore_(context_.store != nullptr ? nullptr : std::make_unique<MetricSetStore>(u"")),
      selection_(context_.store != nullptr ? *context_.store : *ownStore_),
      catalog_(std::make_shared<CatalogState>(context_.provider)) {
  setWindowTitle(QStringLiteral("Metrics"));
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

  auto* lists = new QHBoxLayout();
  objects_ = makeList(this, QAbstractItemView::SingleSelection);
  counters_ = makeList(this, QAbstractItemView::ExtendedSelection);
  instances_ = new QTreeWidget(this);
  instances_->setRootIsDecorated(false);
  instances_->setHeaderLabels({QStringLiteral("Instance"), QStringLiteral("PID")});
  instances_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const std::pair<const char*, QWidget*> columns[] = {
      {"&Object:", objects_}, {"&Counter (Ctrl / Shift: several):", counters_}, {"&Instance:", instances_}};
  for (const auto& [caption, widget] : columns) {
    auto* column = new QVBoxLayout();
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    label->setBuddy(widget);
    column->addWidget(label);
    column->addWidget(widget, 1);
    lists->addLayout(column, 1);
  }
  layout->addLayout(lists, 3);
  auto* radios = new QHBoxLayout();
  follow_ = new QRadioButton(QStringLiteral("Follow by &name (a restart continues)"), this);
  pin_ = new QRadioButton(QStringLiteral("&Pin this process (its PID)"), this);
  follow_->setChecked(true);
  radios->addWidget(follow_);
  radios->addWidget(pin_);
  radios->addStretch(1);
  add_ = new QPushButton(QStringLiteral("Add to S&election"), this);
  radios->addWidget(add_);
  layout->addLayout(radios);
  auto* selectedRow = new QHBoxLayout();
  auto* host = new QPushButton(QStringLiteral("Host &Basics"), this);
  auto* process = new QPushButton(QStringLiteral("Process Dia&gnostics..."), this);
  selectedList_ = makeList(this, QAbstractItemView::ExtendedSelection);
  selectedList_->setContextMenuPolicy(Qt::CustomContextMenu);
  selectedCaption_ = new QLabel(QStringLiteral("Selec&ted:"), this);
  selectedCaption_->setBuddy(selectedList_);
  selectedRow->addWidget(selectedCaption_, 1);
  selectedRow->addWidget(host);
  selectedRow->addWidget(process);
  layout->addLayout(selectedRow);
  layout->addWidget(selectedList_, 2);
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
  connect(objects_, &QListWidget::itemSelectionChanged, this, [this] { onObjectChanged(); });
  connect(counters_, &QListWidget::itemSelectionChanged, this, [this] { onListsChanged(); });
  connect(instances_, &QTreeWidget::itemSelectionChanged, this, [this] { onListsChanged(); });
  connect(follow_, &QRadioButton::toggled, this, [this] { onListsChanged(); });
  connect(add_, &QPushButton::clicked, this, [this] { addListed(); });
  connect(selectedList_, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  connect(selectedList_, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { showRowMenu(at); });
  connect(chooseProcess_, &QPushButton::clicked, this, [this] { chooseProcessForRows(); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    std::vector<std::size_t> rows;
    for (int row = 0; row < selectedList_->count(); ++row)
      if (selectedList_->item(row)->isSelected()) rows.push_back(static_cast<std::size_t>(row));
    selection_.removeAt(std::move(rows));
    refreshSelected();
  });
  selectedList_->installEventFilter(this);
  connect(clear_, &QPushButton::clicked, this, [this] {
    selection_.clear();
    refreshSelected();
  });
  const auto loadAndFinish = [this](std::u16string_view id) {
    selection_.sets();  // reads the store, which holds the built-in sets too
    const std::optional<MetricSet> set = (context_.store != nullptr ? *context_.store : *ownStore_).find(id);
    if (set && loadSet(*set)) finishWithSelection();
  };
  connect(host, &QPushButton::clicked, this, [loadAndFinish] { loadAndFinish(u"builtin:host"); });
  connect(process, &QPushButton::clicked, this, [loadAndFinish] { loadAndFinish(u"builtin:process"); });

  // The catalogue answers on a worker thread; the window hears of them through its own queue. The
  // notice is sent under the results lock and only until the dialog closes the state.
  catalog_->notify = [this](CatalogNotice notice, std::uint64_t generation) {
    QMetaObject::invokeMethod(
        this, [this, notice, generation] { onCatalogNotice(notice, generation); }, Qt::QueuedConnection);
  };
  fillSetList({});
  refreshSelected();
  if (context_.executor != nullptr) queueObjectsRead(*context_.executor, catalog_);
  sets_->setFocus();
}

CMetricPickerDlg::~CMetricPickerDlg() {
  catalog_->close();
}

bool CMetricPickerDlg::eventFilter(QObject* watched, QEvent* event) {
  // Delete in the Selected list removes the chosen rows, as Remove does.
  if (watched == selectedList_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    remove_->click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CMetricPickerDlg::onCatalogNotice(CatalogNotice notice, std::uint64_t generation) {
  switch (notice) {
    case CatalogNotice::Objects:
      return onCatalogObjects();
    case CatalogNotice::Items:
      return onCatalogItems(generation);
    case CatalogNotice::Availability:
      return onAvailability();
  }
}

void CMetricPickerDlg::onCatalogObjects() {
  std::vector<CatalogEntry> objects;
  {
    std::lock_guard lock(catalog_->resultsLock);
    objects = catalog_->objects;
    known_.ready = catalog_->objectsRead;
    status_->setText(ui::toQString(catalog_->message.empty()
                                       ? format(u"{} objects on this computer", objects.size())
                                       : catalog_->message));
  }
  known_.objects.clear();
  for (const CatalogEntry& entry : objects) {
    known_.objects.push_back(qv::CatalogState::Object{entry.name, entry.englishName, false, {}, {}});
    objects_->addItem(ui::toQString(entry.name));
  }
  const auto process = std::find_if(objects.begin(), objects.end(), [](const CatalogEntry& entry) {
    return entry.englishName == kProcessObject;
  });
  if (!objects.empty()) selectObject(process != objects.end() ? process->name : objects.front().name);
  refreshSelected();
}

void CMetricPickerDlg::selectObject(const std::u16string& name) {
  const QList<QListWidgetItem*> found = objects_->findItems(ui::toQString(name), Qt::MatchExactly);
  if (!found.isEmpty()) objects_->setCurrentItem(found.front());
}

void CMetricPickerDlg::onObjectChanged() {
  const QList<QListWidgetItem*> chosen = objects_->selectedItems();
  const std::u16string object = chosen.isEmpty() ? std::u16string() : ui::fromQString(chosen.front()->text());
  if (object == object_) return;
  object_ = object;
  counterEntries_.clear();
  instanceNames_.clear();
  processes_.clear();
  counters_->clear();
  instances_->clear();
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(catalog_->resultsLock);
    generation = ++catalog_->itemGeneration;
  }
  if (!object_.empty() && context_.executor != nullptr) {
    status_->setText(ui::toQString(u"Reading the counters of " + object_ + u"\u2026"));
    queueItemsRead(*context_.executor, catalog_, object_, object_ == kProcessObject, generation);
  }
  onListsChanged();
}

void CMetricPickerDlg::onCatalogItems(std::uint64_t generation) {
  {
    std::lock_guard lock(catalog_->resultsLock);
    // An answer for an object the user has left never reaches the lists.
    if (generation != catalog_->itemGeneration || catalog_->itemObject != object_) return;
    counterEntries_ = catalog_->counters;
    instanceNames_ = catalog_->instances;
    processes_ = catalog_->processes;
    const bool process = object_ == kProcessObject;
    status_->setText(ui::toQString(catalog_->itemMessage.empty()
                                       ? format(u"{} counters, {} instances", counterEntries_.size(),
                                                process ? processes_.size() : instanceNames_.size())
                                       : catalog_->itemMessage));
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
  counters_->clear();
  instances_->clear();
  for (const CatalogEntry& counter : counterEntries_) counters_->addItem(ui::toQString(counter.name));
  if (object_ == kProcessObject) {
    for (const ProcessEntry& process : processes_) {
      auto* item =
          new QTreeWidgetItem(instances_, {ui::toQString(process.name), QString::number(process.pid)});
      item->setData(0, Qt::UserRole, process.pid);
    }
  } else {
    for (const std::u16string& instance : instanceNames_)
      new QTreeWidgetItem(instances_, {ui::toQString(instance)});
  }
  onListsChanged();
  refreshSelected();
}

std::vector<MetricDefinition> CMetricPickerDlg::listedMetrics() const {
  std::vector<MetricDefinition> metrics;
  if (object_.empty()) return metrics;
  const bool process = object_ == kProcessObject;
  std::vector<std::pair<std::u16string, std::uint32_t>> instances;
  for (const QTreeWidgetItem* item : instances_->selectedItems())
    instances.emplace_back(ui::fromQString(item->text(0)), item->data(0, Qt::UserRole).toUInt());
  // An object without instances takes its counters as they are.
  if (instances.empty() && instances_->topLevelItemCount() == 0) instances.emplace_back(u"", 0);
  for (const QListWidgetItem* counter : counters_->selectedItems()) {
    for (const auto& [instance, pid] : instances) {
      const bool pinned = process && pin_->isChecked() && pid != 0;
      MetricDefinition metric = makeMetricDefinition(object_, ui::fromQString(counter->text()),
                                                     pinned ? stripInstanceNumber(instance) : instance);
      if (pinned) {
        metric.policy = MetricPolicy::PinPid;
        metric.pid = pid;
        metric.key = instanceIdentity(metric);
      }
      if (std::none_of(metrics.begin(), metrics.end(),
                       [&](const MetricDefinition& m) { return m.key == metric.key; }))
        metrics.push_back(std::move(metric));
    }
  }
  if (metrics.size() > kMaxMetricsPerList) metrics.resize(kMaxMetricsPerList);
  return metrics;
}

void CMetricPickerDlg::onListsChanged() {
  const bool process = object_ == kProcessObject;
  follow_->setVisible(process);
  pin_->setVisible(process);
  instances_->setEnabled(instances_->topLevelItemCount() > 0);
  const std::vector<MetricDefinition> metrics = listedMetrics();
  add_->setEnabled(!metrics.empty());
  if (!metrics.empty()) {
    const std::u16string_view unit = metricUnitText(metrics.front().unit);
    hint_->setText(ui::toQString(
        counterPath(metrics.front()) + u"  \u00B7  " + std::u16string(unit.empty() ? u"count" : unit) +
        (metrics.size() > 1 ? format(u"  \u00B7  {} counters", metrics.size()) : std::u16string())));
  }
  updateButtons();
}

void CMetricPickerDlg::addListed() {
  const std::vector<MetricDefinition> metrics = listedMetrics();
  const std::size_t added = selection_.add(metrics);
  status_->setText(ui::toQString(
      added == metrics.size()
          ? format(u"Added {} to the selection.", added)
          : format(u"Added {} - the others are selected already (at most {}).", added, kMaxMetricsPerList)));
  refreshSelected();
}

void CMetricPickerDlg::requestAvailability() {
  if (context_.executor == nullptr) return;
  const std::vector<MetricDefinition>& metrics = selection_.metrics();
  std::vector<std::u16string> objects;
  for (std::u16string& name : objectsToList(metrics, known_))
    if (std::find(askedObjects_.begin(), askedObjects_.end(), name) == askedObjects_.end())
      objects.push_back(std::move(name));
  const bool withProcesses = !known_.processesReady && !processesAsked_ &&
                             std::any_of(metrics.begin(), metrics.end(), hasProcessPolicy);
  if (objects.empty() && !withProcesses) return;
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
    for (CatalogState::ObjectItems& answer : catalog_->availabilityResults)
      for (qv::CatalogState::Object& known : known_.objects)
        if (known.name == answer.object) {
          known.loaded = true;
          known.counters = answer.counters;
          known.instances = answer.instances;
        }
    catalog_->availabilityResults.clear();
    if (catalog_->processesKnown) {
      known_.processes = catalog_->availabilityProcesses;
      known_.processesReady = true;
    }
  }
  refreshSelected();
}

void CMetricPickerDlg::refreshSelected() {
  std::vector<int> selectedRows;
  for (int row = 0; row < selectedList_->count(); ++row)
    if (selectedList_->item(row)->isSelected()) selectedRows.push_back(row);
  selectedList_->clear();
  const std::vector<MetricDefinition>& metrics = selection_.metrics();
  std::size_t unavailable = 0;
  bool checking = false;
  for (const MetricDefinition& metric : metrics) {
    const MetricAvailability state = metricAvailability(metric, known_);
    checking = checking || state == MetricAvailability::Checking;
    if (static_cast<int>(state) >= static_cast<int>(MetricAvailability::PinnedGone)) ++unavailable;
    const SeriesStyle style = selection_.styles().get(metric.key);
    selectedList_->addItem(ui::toQString((style.alias.empty() ? metric.name : style.alias) + u"  \u00B7  " +
                                         counterPath(metric) + u"  \u00B7  " +
                                         std::u16string(metricAvailabilityText(state))));
  }
  for (int row : selectedRows)
    if (row < selectedList_->count()) selectedList_->item(row)->setSelected(true);
  std::u16string caption = u"Selec&ted";
  if (selection_.hasSet()) {
    caption += u" - " + ui::escapeMenuText(selection_.title());
  }
  if (!metrics.empty()) {
    caption += format(u" ({} counter{}", metrics.size(), metrics.size() == 1 ? u"" : u"s");
    if (unavailable > 0) caption += format(u", {} unavailable", unavailable);
    caption += u")";
  }
  selectedCaption_->setText(ui::toQString(caption + u":"));
  if (unavailable > 0)
    hint_->setText(
        QStringLiteral("Unavailable metrics stay in the set (another computer may have them) and are not "
                       "collected here. A pinned process that is gone needs Choose Process."));
  updateButtons();
  if (checking) requestAvailability();
}

void CMetricPickerDlg::updateButtons() {
  const bool empty = selection_.metrics().empty();
  const bool rowsChosen = !selectedList_->selectedItems().isEmpty();
  bool processRow = false;
  for (int row = 0; row < selectedList_->count(); ++row)
    if (selectedList_->item(row)->isSelected() &&
        hasProcessPolicy(selection_.metrics()[static_cast<std::size_t>(row)]))
      processRow = true;
  remove_->setEnabled(rowsChosen);
  clear_->setEnabled(!empty);
  chooseProcess_->setEnabled(processRow);
  save_->setEnabled(selection_.hasSet() && !selection_.builtIn() && selection_.isChanged() && !empty);
  saveAs_->setEnabled(!empty);
  load_->setEnabled(chosenSet().has_value());
  ok_->setEnabled(!empty || !listedMetrics().empty() || chosenSet().has_value());
}

void CMetricPickerDlg::finishWithSelection() {
  MetricPick pick;
  pick.metrics = selection_.metrics();
  pick.title = selection_.pickTitle();
  pick.styles = selection_.styles();
  pick.origin = selection_.savedState();
  pick_ = std::move(pick);
  catalog_->close();
  accept();
}

void CMetricPickerDlg::finish() {
  if (!selection_.metrics().empty()) return finishWithSelection();
  if (std::vector<MetricDefinition> listed = listedMetrics(); !listed.empty()) {
    MetricPick pick;
    pick.title = metricsTitle(listed);
    pick.metrics = std::move(listed);
    pick_ = std::move(pick);
    catalog_->close();
    return accept();
  }
  // Nothing selected or listed: the chosen Metric Set is what to open.
  if (const std::optional<MetricSet> set = chosenSet(); set && loadSet(*set)) finishWithSelection();
}

std::optional<MetricPick> showMetricPicker(QWidget* parent, const MetricPickerContext& context) {
  if (!context.provider || context.executor == nullptr) return std::nullopt;
  CMetricPickerDlg dialog(context, parent);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (!accepted) return std::nullopt;
  return dialog.pick();
}

}  // namespace qv::app
