/*
 * Asks for one process or one instance and keeps the answer as a MetricSetBinding. The constructor
 * builds the controls, sets the notify function on the shared CatalogState and queues the read;
 * the answer returns through the event queue to onEntries, which copies it and fills the list.
 * Changes of the filter, the selection or the radio buttons end in updateHint, which asks
 * currentBinding whether OK may be pressed and what the status line says. OK and a double-click
 * both go to acceptChoice, which stores the same binding.
 */
#include "app/metricspicker/CMetricChooseDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

#include "app/metricspicker/CatalogState.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "metrics/definition/ProcessNames.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {
namespace {

// A name carries an instance number when stripping changes it: "name#1" does, "name" does not.
bool endsInInstanceNumber(const std::u16string& name) {
  return stripInstanceNumber(name) != name;
}

}  // namespace

CMetricChooseDlg::CMetricChooseDlg(const MetricSet& set, std::shared_ptr<IMetricProvider> provider,
                                   TaskExecutor* executor, QWidget* parent)
    : QDialog(parent), set_(set), catalog_(std::make_shared<CatalogState>(std::move(provider))) {
  setWindowTitle(
      ui::toQString(set_.name + (processMode() ? u" - Choose a Process" : u" - Choose an Instance")));
  setMinimumSize(330, 300);
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(
      processMode()
          ? QStringLiteral("The process to observe - type to filter, or type a name that is not running yet:")
          : ui::toQString(u"The " + set_.bindingObject + u" instance to observe:"),
      this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);
  filter_ = new QLineEdit(this);
  layout->addWidget(filter_);
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  if (processMode())
    list_->setHeaderLabels({QStringLiteral("Process"), QStringLiteral("PID")});
  else
    list_->setHeaderLabels({QStringLiteral("Instance")});
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_, 1);
  follow_ = new QRadioButton(QStringLiteral("Follow by &name (a restart continues the series)"), this);
  pin_ =
      new QRadioButton(QStringLiteral("&Pin this process (its PID - the series ends when it exits)"), this);
  // Set before toggled is connected below, so updateHint does not run while ok_ is still null. For
  // an instance the button stays checked but hidden.
  follow_->setChecked(true);
  layout->addWidget(follow_);
  layout->addWidget(pin_);
  follow_->setVisible(processMode());
  pin_->setVisible(processMode());
  status_ = new QLabel(ui::toQString(countText()), this);
  status_->setWordWrap(true);
  status_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(status_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { acceptChoice(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(filter_, &QLineEdit::textChanged, this, [this] { fillList(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateHint(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { acceptChoice(); });
  connect(follow_, &QRadioButton::toggled, this, [this] { updateHint(); });
  // The answer arrives on a worker thread; the window hears of it through its own queue, and only
  // until it closes the state.
  catalog_->notify = [this](CatalogNotice, std::uint64_t) {
    // The dialog is also the context object of the queued call, so Qt drops the call if the dialog
    // is destroyed before it runs.
    QMetaObject::invokeMethod(
        this, [this] { onEntries(); }, Qt::QueuedConnection);
  };
  fillList();
  if (executor != nullptr) {
    // Queued after notify is set, since a worker may answer at once.
    queueChoicesRead(*executor, catalog_, processMode(),
                     processMode() ? std::u16string() : set_.bindingObject);
  } else {
    // Marks the read as over, so countText gives this reason again whenever updateHint asks for
    // it. A process name can still be typed and accepted.
    entriesRead_ = true;
    readMessage_ = u"The counters of this computer could not be read.";
    status_->setText(ui::toQString(readMessage_));
  }
  filter_->setFocus();
  ui::prepareDialog(this, true);
}

CMetricChooseDlg::~CMetricChooseDlg() {
  // For a dialog destroyed without done(). The state is shared with the queued read and may
  // outlive the dialog; after a normal close this is the second call.
  catalog_->close();
}

void CMetricChooseDlg::done(int result) {
  catalog_->close();
  QDialog::done(result);
}

void CMetricChooseDlg::onEntries() {
  {
    // The lock covers just the copies; the list is filled from entries_ after it is released.
    std::lock_guard lock(catalog_->resultsLock);
    entries_ = catalog_->choices;
    readMessage_ = catalog_->message;
  }
  entriesRead_ = true;
  fillList();
  status_->setText(ui::toQString(countText()));
  // The set's preselected instance ("_Total" for disks) is chosen once the entries are there.
  if (!processMode() && !set_.defaultInstance.empty())
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (ui::fromQString(list_->topLevelItem(i)->text(0)) == set_.defaultInstance)
        list_->setCurrentItem(list_->topLevelItem(i));
  updateHint();
}

// Rebuilds the list for the current filter text. The old selection goes with the old items and is
// not restored.
void CMetricChooseDlg::fillList() {
  const std::u16string filter = toLowerCopy(ui::fromQString(filter_->text()));
  list_->clear();
  for (const ProcessEntry& entry : entries_) {
    if (!filter.empty() && !lowerContains(entry.name, filter)) continue;
    QStringList columns{ui::toQString(entry.name)};
    if (processMode()) columns << QString::number(entry.pid);
    auto* item = new QTreeWidgetItem(list_, columns);
    item->setData(0, Qt::UserRole, entry.pid);
  }
  // A single match is selected by itself, so OK then takes that entry and not the typed text: with
  // "note" typed and one "notepad.exe" left, the binding names "notepad.exe".
  if (list_->topLevelItemCount() == 1) list_->topLevelItem(0)->setSelected(true);
  updateHint();
}

std::u16string CMetricChooseDlg::countText() const {
  // An unfinished read comes first, then the reason for a failed one, then the number of entries
  // read, which does not shrink with the filter.
  if (!entriesRead_)
    return processMode() ? u"Reading the running processes\u2026" : u"Reading the instances\u2026";
  if (!readMessage_.empty()) return readMessage_;
  return processMode() ? format(u"{} processes running", entries_.size())
                       : format(u"{} instances", entries_.size());
}

// A selected row takes precedence over the typed text, which counts only when nothing is selected.
std::optional<MetricSetBinding> CMetricChooseDlg::currentBinding() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  MetricSetBinding binding;
  if (!selected.isEmpty()) {
    const std::u16string name = ui::fromQString(selected.front()->text(0));
    if (!processMode()) {
      binding.instance = name;
      binding.policy = MetricPolicy::Fixed;
    } else if (pin_->isChecked()) {
      // The PID identifies a pinned process, so the number that may change is taken off: "name#1"
      // with PID 4120 gives the instance "name" and pid 4120.
      binding.instance = stripInstanceNumber(name);
      binding.policy = MetricPolicy::PinPid;
      binding.pid = selected.front()->data(0, Qt::UserRole).toUInt();
    } else {
      // A followed process keeps its number, as "name" and "name#1" are different instances;
      // updateHint adds a note about it.
      binding.instance = name;
      binding.policy = MetricPolicy::FollowName;
    }
    return binding;
  }
  // Typed text can only stand for a process to follow: an instance has to come from the list, and
  // a PID to pin is known only from a row.
  if (!processMode() || !follow_->isChecked()) return std::nullopt;
  binding.instance = normalizeProcessName(ui::fromQString(filter_->text()));
  if (binding.instance.empty()) return std::nullopt;
  binding.policy = MetricPolicy::FollowName;
  return binding;
}

void CMetricChooseDlg::updateHint() {
  const std::optional<MetricSetBinding> binding = currentBinding();
  // OK is enabled under the same condition that acceptChoice needs to close the dialog.
  ok_->setEnabled(binding.has_value());
  if (!binding || !processMode()) {
    status_->setText(ui::toQString(countText()));
    return;
  }
  std::u16string hint;
  if (binding->policy == MetricPolicy::PinPid) {
    hint = format(u"Pinned to PID {}: the series ends when this process exits.", binding->pid);
  } else if (list_->selectedItems().isEmpty()) {
    hint = u"Not running now: \"" + binding->instance + u"\" is collected when it starts.";
  } else {
    hint = u"Followed by name: \"" + binding->instance + u"\" - a restart continues the series (marked).";
  }
  // A typed name is checked as well as a selected one. A pinned binding is left out, its number
  // having been stripped.
  if (binding->policy == MetricPolicy::FollowName && endsInInstanceNumber(binding->instance))
    hint +=
        u" Varnek numbers processes that share a name (name#1) and renumbers them when one exits - pin the "
        u"PID to keep one process.";
  status_->setText(ui::toQString(hint));
}

void CMetricChooseDlg::acceptChoice() {
  // Worked out again because a double-click comes here without asking whether OK is enabled.
  // Without a binding the dialog stays open.
  binding_ = currentBinding();
  if (binding_) accept();
}

}  // namespace qv::app
