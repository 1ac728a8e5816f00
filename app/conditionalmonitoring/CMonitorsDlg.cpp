/*
 * Lists the monitors from monitors_, a snapshot that fill() takes from the host; row i of the list
 * is monitors_[i], and selected() turns the current row into a pointer by that rule. Edit, Remove,
 * Start and Stop hand the selected monitor to a host callback, and once it has run they call
 * fill() again so that rows, buttons and details follow the host's state. A pointer from
 * selected() points into monitors_ and must not be used after the next fill(). A monitor for which
 * the host returns a temporary text can be stopped, but not edited, removed or started.
 */
#include "app/conditionalmonitoring/CMonitorsDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "alerts/activation/ScheduleText.h"
#include "app/conditionalmonitoring/CMonitorDlg.h"
#include "app/dialogs/TextViewDlg.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/lists/ColumnFit.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// Monitor, Watches, Now.
constexpr int kColumnShares[] = {3, 3, 8};
// One hour in milliseconds, 60 * 60 * 1,000; it has to agree with the label of the Start button.
constexpr std::int64_t kStartForMs = 3'600'000;
constexpr std::u16string_view kDefaultHeader =
    u"A monitor collects a Metric Set, or watches a file, only on its schedule or when an alert (or you) "
    u"activates it - lightweight the rest of the time.";

// Cuts after the last slash or backslash: "C:\logs\app.log" gives "app.log". A path with neither
// comes back whole, and one that ends in a separator gives an empty name.
std::u16string fileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

CMonitorsDlg::CMonitorsDlg(MonitorsDlgHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setWindowTitle(QStringLiteral("Conditional Monitoring"));
  appendSessionOnlyTitle(this);
  auto* layout = new QVBoxLayout(this);
  // A host text takes the place of the explanation; it is used to say that monitors.json cannot be
  // read.
  header_ = new QLabel(ui::toQString(host_.headerText.empty() ? kDefaultHeader : host_.headerText), this);
  header_->setWordWrap(true);
  ui::setTextRole(header_, ui::TextRole::Muted);
  layout->addWidget(header_);
  auto* middle = new QHBoxLayout;
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("Monitor"), QStringLiteral("Watches"), QStringLiteral("Now")});
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->setSectionsClickable(false);
  middle->addWidget(list_, 1);
  auto* buttons = new QVBoxLayout;
  add_ = new QPushButton(QStringLiteral("&Add..."), this);
  edit_ = new QPushButton(QStringLiteral("&Edit..."), this);
  remove_ = new QPushButton(QStringLiteral("Re&move"), this);
  start_ = new QPushButton(QStringLiteral("Start for 1 &Hour"), this);
  stop_ = new QPushButton(QStringLiteral("S&top Now"), this);
  history_ = new QPushButton(QStringLiteral("H&istory..."), this);
  for (QPushButton* button : {add_, edit_, remove_, start_, stop_, history_}) {
    // Push buttons in a dialog are auto-default, so Enter would press the focused one. With that
    // off, Enter goes to Close, the default button set below.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  middle->addLayout(buttons);
  layout->addLayout(middle, 1);
  details_ = new QPlainTextEdit(this);
  details_->setReadOnly(true);
  layout->addWidget(details_);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  close->button(QDialogButtonBox::Close)->setDefault(true);
  layout->addWidget(close);
  resize(760, 460);

  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { showSelection(); });
  // A double click does not pass through the Edit button that showSelection() disables, so
  // temporary monitors are filtered here too. runMonitorDlg() takes the monitor by value, which
  // lets its fill() replace monitors_.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (const MonitorDefinition* monitor = selected(); monitor && temporaryText(*monitor).empty())
      runMonitorDlg(*monitor);
  });
  connect(add_, &QPushButton::clicked, this, [this] {
    MonitorDefinition monitor;
    // The number is the row count plus one, temporary rows included: 3 rows propose "Monitor 4".
    // It only prefills the name field and is no identity.
    monitor.name = u"Monitor " + ui::fromQString(QString::number(monitors_.size() + 1));
    if (!host_.metricSets.empty()) monitor.metricSet = host_.metricSets.front().id;
    runMonitorDlg(std::move(monitor));
  });
  connect(edit_, &QPushButton::clicked, this, [this] {
    if (const MonitorDefinition* monitor = selected(); monitor && temporaryText(*monitor).empty())
      runMonitorDlg(*monitor);
  });
  connect(remove_, &QPushButton::clicked, this, [this] { onRemove(); });
  connect(start_, &QPushButton::clicked, this, [this] { onStart(); });
  connect(stop_, &QPushButton::clicked, this, [this] { onStop(); });
  connect(history_, &QPushButton::clicked, this, [this] { onHistory(); });

  fill();
  // Has to follow fill(), which creates the rows. An id that is not listed leaves the selection as
  // it is.
  if (!host_.selectId.empty())
    for (std::size_t i = 0; i < monitors_.size(); ++i)
      if (monitors_[i].id == host_.selectId) {
        list_->setCurrentItem(list_->topLevelItem(static_cast<int>(i)));
        list_->setFocus();
      }
  showSelection();
  ui::prepareDialog(this, true);
}

// An empty answer means that the monitor is not temporary, and the window tests for exactly that.
// A host without the callback therefore has no temporary monitors.
std::u16string CMonitorsDlg::temporaryText(const MonitorDefinition& monitor) const {
  return host_.temporaryText ? host_.temporaryText(monitor.id) : std::u16string();
}

// The selection is kept by row number, not by id: when row 1 of 3 is removed, the former row 2 is
// selected in its place, and when the last row goes, none is.
void CMonitorsDlg::fill() {
  const int row = list_->currentItem() != nullptr ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  monitors_ = host_.listMonitors ? host_.listMonitors() : std::vector<MonitorDefinition>{};
  // While the rows are rebuilt they do not match monitors_, so a selection signal would make
  // showSelection() read the wrong monitor. The blocker drops those signals, hence the direct call
  // at the end.
  const QSignalBlocker blocker(list_);
  list_->clear();
  for (const MonitorDefinition& monitor : monitors_) {
    std::u16string watches;
    if (monitor.kind == MonitorKind::source) {
      watches = fileNameOf(monitor.path);
    } else {
      // The id stays as the text if the host offers no set with it, so the row still tells which
      // set the monitor refers to.
      watches = monitor.metricSet;
      for (const MetricSetChoice& set : host_.metricSets)
        if (set.id == monitor.metricSet) watches = set.name;
      watches += u" every " + intervalText(monitor.intervalMs);
    }
    const std::u16string now =
        !monitor.enabled ? u"Disabled" : (host_.nowText ? host_.nowText(monitor) : std::u16string());
    list_->addTopLevelItem(
        new QTreeWidgetItem({ui::toQString(monitor.name), ui::toQString(watches), ui::toQString(now)}));
  }
  if (row >= 0 && row < list_->topLevelItemCount()) list_->setCurrentItem(list_->topLevelItem(row));
  ui::fitColumnsByShares(*list_, kColumnShares);
  showSelection();
}

const MonitorDefinition* CMonitorsDlg::selected() const {
  QTreeWidgetItem* item = list_->currentItem();
  // With Ctrl+click the current item can be deselected and remain current, so it has to be both
  // before an action may use it.
  if (item == nullptr || !item->isSelected()) return nullptr;
  const int row = list_->indexOfTopLevelItem(item);
  return row >= 0 && static_cast<std::size_t>(row) < monitors_.size()
             ? &monitors_[static_cast<std::size_t>(row)]
             : nullptr;
}

// Buttons and details are set from one look at the selection. Stop stays enabled for a temporary
// monitor, because it is the one action that may end it.
void CMonitorsDlg::showSelection() {
  const MonitorDefinition* monitor = selected();
  const bool temporary = monitor != nullptr && !temporaryText(*monitor).empty();
  edit_->setEnabled(monitor != nullptr && !temporary);
  remove_->setEnabled(monitor != nullptr && !temporary);
  start_->setEnabled(monitor != nullptr && !temporary);
  stop_->setEnabled(monitor != nullptr);
  std::u16string text;
  if (monitor != nullptr) {
    if (temporary) {
      text = temporaryText(*monitor) + u"\r\nIt stops by itself at its end; Stop ends it now.";
    } else {
      text = activationDescription(monitor->activation) + u"\r\nNow: " +
             (host_.nowText ? host_.nowText(*monitor) : std::u16string());
      if (host_.relationLines)
        for (const std::u16string& line : host_.relationLines(monitor->id)) text += u"\r\n" + line;
    }
    if (host_.forensic)
      text += u"\r\nForensic Mode: its activations - \"until revoked\" too - end with this Varnek session.";
  }
  details_->setPlainText(ui::toQString(text));
}

void CMonitorsDlg::failed(const std::u16string& message) {
  ui::showOkMessage(this, u"Conditional Monitoring", u"", message, 0);
}

void CMonitorsDlg::runMonitorDlg(MonitorDefinition monitor) {
  CMonitorDlg dialog(std::move(monitor), host_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The editor has closed by the time the host is asked, so after a refusal the edit is gone and
  // fill() shows what is stored. A missing callback counts as a refusal.
  const MonitorDefinition edited = dialog.monitor();
  const Checked<MonitorDefinition> saved = host_.saveMonitor ? host_.saveMonitor(edited) : Refusal{};
  if (!saved) failed(saved.problem());
  fill();
}

void CMonitorsDlg::onRemove() {
  const MonitorDefinition* monitor = selected();
  if (monitor == nullptr || !temporaryText(*monitor).empty()) return;
  // Copied because the question below runs an event loop; after it only the copy is used, not the
  // pointer into monitors_.
  const std::u16string id = monitor->id;
  ui::MessageDlgOptions options;
  options.title = u"Conditional Monitoring";
  options.heading = u"Remove the monitor \"" + monitor->name + u"\"?";
  options.text = u"An alert that activates it activates nothing in its place. Its history stays.";
  options.buttons = {{ui::kIdYes, u"Remove"}};
  // Closing the box or choosing anything but Remove leaves the monitor as it is.
  if (ui::showMessageDlg(this, options).button != ui::kIdYes) return;
  const Checked<void> removed = host_.removeMonitor ? host_.removeMonitor(id) : Refusal{};
  if (!removed) failed(removed.problem());
  fill();
}

void CMonitorsDlg::onStart() {
  const MonitorDefinition* monitor = selected();
  if (monitor == nullptr || !temporaryText(*monitor).empty()) return;
  // The id passed here belongs to monitors_, so fill(), which replaces that vector, has to come
  // after the host call.
  const Checked<void> started = host_.startMonitor ? host_.startMonitor(monitor->id, kStartForMs) : Refusal{};
  if (!started) failed(started.problem());
  fill();
}

void CMonitorsDlg::onStop() {
  const MonitorDefinition* monitor = selected();
  // Temporary monitors are let through, unlike in onRemove() and onStart().
  if (monitor == nullptr) return;
  if (host_.stopMonitor) host_.stopMonitor(monitor->id);
  fill();
}

void CMonitorsDlg::onHistory() {
  // The history covers the session and not the selected monitor, so it needs no selection and
  // showSelection() leaves its button alone.
  showTextViewDlg(this, u"Activation History", host_.historyText ? host_.historyText() : std::u16string());
}

void showConditionalMonitoringDlg(QWidget* owner, MonitorsDlgHost host) {
  // The dialog owns the host from here on; whatever the callbacks capture has to live until exec()
  // returns.
  CMonitorsDlg dialog(std::move(host), owner);
  dialog.exec();
}

}  // namespace qv::app
