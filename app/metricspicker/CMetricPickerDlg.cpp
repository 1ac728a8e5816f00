#include "app/metricspicker/CMetricPickerDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/metricsframe/MetricsTitle.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "core/base/Format.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/definition/ProcessNames.h"
#include "metrics/provider/IMetricProvider.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr char16_t kProcessObject[] = u"Process";

QListWidget* makeList(QWidget* parent, QAbstractItemView::SelectionMode mode) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(mode);
  return list;
}

bool sameKey(const MetricDefinition& a, const MetricDefinition& b) {
  return a.key == b.key;
}

}  // namespace

CMetricPickerDlg::CMetricPickerDlg(MetricPickerContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setWindowTitle(QStringLiteral("Metrics"));
  setMinimumSize(640, 420);
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout();
  objects_ = makeList(this, QAbstractItemView::SingleSelection);
  counters_ = makeList(this, QAbstractItemView::ExtendedSelection);
  instances_ = new QTreeWidget(this);
  instances_->setRootIsDecorated(false);
  instances_->setHeaderLabels({QStringLiteral("Instance"), QStringLiteral("PID")});
  instances_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const std::pair<const char*, QWidget*> columns[] = {
      {"&Object", objects_}, {"&Counter", counters_}, {"&Instance", instances_}};
  for (const auto& [caption, widget] : columns) {
    auto* column = new QVBoxLayout();
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    label->setBuddy(widget);
    column->addWidget(label);
    column->addWidget(widget, 1);
    lists->addLayout(column, 1);
  }
  layout->addLayout(lists, 1);
  auto* radios = new QHBoxLayout();
  follow_ = new QRadioButton(QStringLiteral("Follow by &name"), this);
  pin_ = new QRadioButton(QStringLiteral("&Pin the PID"), this);
  follow_->setChecked(true);
  radios->addWidget(follow_);
  radios->addWidget(pin_);
  radios->addStretch(1);
  add_ = new QPushButton(QStringLiteral("Add to S&election"), this);
  radios->addWidget(add_);
  layout->addLayout(radios);
  auto* sets = new QHBoxLayout();
  auto* host = new QPushButton(QStringLiteral("&Host Basics"), this);
  auto* process = new QPushButton(QStringLiteral("P&rocess Diagnostics..."), this);
  sets->addWidget(new QLabel(QStringLiteral("Selected:"), this));
  sets->addStretch(1);
  sets->addWidget(host);
  sets->addWidget(process);
  layout->addLayout(sets);
  selectedList_ = makeList(this, QAbstractItemView::ExtendedSelection);
  layout->addWidget(selectedList_, 1);
  remove_ = new QPushButton(QStringLiteral("Re&move"), this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(status_, 1);
  bottom->addWidget(remove_);
  layout->addLayout(bottom);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(context_.addMode ? QStringLiteral("Add") : QStringLiteral("Open"));
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, [this] { finish(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(objects_, &QListWidget::itemSelectionChanged, this, [this] { onObjectChanged(); });
  connect(counters_, &QListWidget::itemSelectionChanged, this, [this] { onListsChanged(); });
  connect(instances_, &QTreeWidget::itemSelectionChanged, this, [this] { onListsChanged(); });
  connect(follow_, &QRadioButton::toggled, this, [this] { onListsChanged(); });
  connect(add_, &QPushButton::clicked, this, [this] { addListed(); });
  connect(remove_, &QPushButton::clicked, this, [this] {
    std::vector<MetricDefinition> kept;
    for (int row = 0; row < selectedList_->count(); ++row)
      if (!selectedList_->item(row)->isSelected()) kept.push_back(selected_[static_cast<std::size_t>(row)]);
    selected_ = std::move(kept);
    refreshSelected();
  });
  connect(host, &QPushButton::clicked, this, [this] { loadSet(hostBasicsSet()); });
  connect(process, &QPushButton::clicked, this, [this] { loadSet(processDiagnosticsSet()); });

  catalog_ = context_.provider ? context_.provider->createCatalog() : nullptr;
  if (catalog_) {
    auto objects = catalog_->objects();
    if (objects) {
      for (const CatalogEntry& entry : *objects) {
        objects_->addItem(ui::toQString(entry.name));
        catalogState_.objects.push_back(CatalogState::Object{entry.name, entry.englishName, false, {}, {}});
      }
      catalogState_.ready = true;
      if (auto processes = catalog_->listProcesses()) {
        catalogState_.processes = std::move(*processes);
        catalogState_.processesReady = true;
      }
    } else {
      status_->setText(ui::toQString(u"The counters could not be listed: " + errorText(objects.error())));
    }
  }
  refreshSelected();
}

CMetricPickerDlg::~CMetricPickerDlg() = default;

void CMetricPickerDlg::selectObject(const std::u16string& name) {
  const QList<QListWidgetItem*> found = objects_->findItems(ui::toQString(name), Qt::MatchExactly);
  if (!found.isEmpty()) objects_->setCurrentItem(found.front());
}

void CMetricPickerDlg::onObjectChanged() {
  const QList<QListWidgetItem*> chosen = objects_->selectedItems();
  counters_->clear();
  instances_->clear();
  object_ = chosen.isEmpty() ? std::u16string() : ui::fromQString(chosen.front()->text());
  if (object_.empty() || !catalog_) return onListsChanged();
  std::vector<CatalogEntry> counters;
  std::vector<std::u16string> instances;
  if (Status read = catalog_->items(object_, counters, instances); !read) {
    status_->setText(
        ui::toQString(u"The counters of " + object_ + u" could not be read: " + errorText(read.error())));
    return onListsChanged();
  }
  for (const CatalogEntry& counter : counters) counters_->addItem(ui::toQString(counter.name));
  if (object_ == kProcessObject) {
    auto processes = catalog_->listProcesses();
    for (const ProcessEntry& process : processes ? *processes : std::vector<ProcessEntry>{}) {
      auto* item =
          new QTreeWidgetItem(instances_, {ui::toQString(process.name), QString::number(process.pid)});
      item->setData(0, Qt::UserRole, process.pid);
    }
  } else {
    for (const std::u16string& instance : instances)
      new QTreeWidgetItem(instances_, {ui::toQString(instance)});
  }
  status_->setText(
      ui::toQString(format(u"{} counters, {} instances", counters.size(), instances_->topLevelItemCount())));
  onListsChanged();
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
      const bool known = std::any_of(metrics.begin(), metrics.end(),
                                     [&](const MetricDefinition& m) { return sameKey(m, metric); });
      if (!known) metrics.push_back(std::move(metric));
    }
  }
  if (metrics.size() > kMaxMetricsPerList) metrics.resize(kMaxMetricsPerList);
  return metrics;
}

void CMetricPickerDlg::onListsChanged() {
  const bool process = object_ == kProcessObject;
  follow_->setEnabled(process);
  pin_->setEnabled(process);
  const std::vector<MetricDefinition> metrics = listedMetrics();
  add_->setEnabled(!metrics.empty());
  ok_->setEnabled(!selected_.empty() || !metrics.empty());
  if (!metrics.empty())
    status_->setText(ui::toQString(
        counterPath(metrics.front()) +
        (metrics.size() > 1 ? format(u"  \u00B7  {} counters", metrics.size()) : std::u16string())));
}

void CMetricPickerDlg::addListed() {
  for (MetricDefinition& metric : listedMetrics()) {
    if (selected_.size() >= kMaxMetricsPerList) {
      status_->setText(ui::toQString(format(u"At most {} counters at a time.", kMaxMetricsPerList)));
      break;
    }
    if (std::none_of(selected_.begin(), selected_.end(),
                     [&](const MetricDefinition& m) { return sameKey(m, metric); }))
      selected_.push_back(std::move(metric));
  }
  refreshSelected();
}

void CMetricPickerDlg::loadSet(const MetricSet& set) {
  const std::optional<MetricPick> bound = bindMetricSet(this, set, context_.provider);
  if (!bound) return;
  selected_ = bound->metrics;
  styles_ = bound->styles;
  loaded_ = bound->origin;
  loadedTitle_ = bound->title;
  refreshSelected();
  status_->setText(ui::toQString(format(u"Loaded {} - adjust the selection, or {}.", loadedTitle_,
                                        context_.addMode ? u"Add it" : u"Open it")));
}

void CMetricPickerDlg::loadCatalogFor(const std::vector<MetricDefinition>& metrics) {
  if (!catalog_) return;
  for (const std::u16string& name : objectsToList(metrics, catalogState_)) {
    auto object = std::find_if(catalogState_.objects.begin(), catalogState_.objects.end(),
                               [&](const CatalogState::Object& o) { return o.name == name; });
    if (object == catalogState_.objects.end()) continue;
    // A listing that fails leaves the object unloaded: its rows keep saying "checking".
    if (catalog_->items(name, object->counters, object->instances)) object->loaded = true;
  }
}

void CMetricPickerDlg::refreshSelected() {
  selectedList_->clear();
  loadCatalogFor(selected_);
  for (const MetricDefinition& metric : selected_)
    selectedList_->addItem(
        ui::toQString(metric.name + u"  \u00B7  " + counterPath(metric) + u"  \u00B7  " +
                      std::u16string(metricAvailabilityText(metricAvailability(metric, catalogState_)))));
  remove_->setEnabled(!selected_.empty());
  ok_->setEnabled(!selected_.empty() || !listedMetrics().empty());
}

void CMetricPickerDlg::finish() {
  MetricPick pick;
  pick.metrics = selected_.empty() ? listedMetrics() : selected_;
  if (pick.metrics.empty()) return;
  const bool fromSet = loaded_.hasSet() &&
                       std::any_of(pick.metrics.begin(), pick.metrics.end(), [&](const MetricDefinition& m) {
                         return std::any_of(loaded_.metrics.begin(), loaded_.metrics.end(),
                                            [&](const MetricDefinition& saved) { return sameKey(saved, m); });
                       });
  pick.title = fromSet ? loadedTitle_ : metricsTitle(pick.metrics);
  if (fromSet) {
    pick.styles = styles_;
    pick.origin = loaded_;
  }
  pick_ = std::move(pick);
  accept();
}

std::optional<MetricPick> showMetricPicker(QWidget* parent, const MetricPickerContext& context) {
  CMetricPickerDlg dialog(context, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.pick();
}

}  // namespace qv::app
