/*
 * Edits when an alert or monitor runs and, for an alert, what it activates when it fires. The
 * dialog works on its own copies, activation_ and onFire_; the handlers change these and then call
 * refresh(), which rebuilds both lists, the enabled controls and the status line from them. Only
 * the chosen radio button and the heavy check box are read back late, in onOk, which checks the
 * schedule before accepting. editActivation runs the dialog and copies the results to the caller
 * after OK alone. List rows follow the order of the vectors, which the removal handlers rely on.
 */
#include "app/activationdialog/CActivationDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "alerts/activation/ActivationJson.h"
#include "alerts/activation/ScheduleEvaluation.h"
#include "alerts/activation/ScheduleJson.h"
#include "alerts/activation/ScheduleText.h"
#include "app/activationdialog/ActivationDlgTexts.h"
#include "app/activationdialog/CActionDlg.h"
#include "app/activationdialog/COneOffDlg.h"
#include "app/activationdialog/CWindowDlg.h"
#include "core/time/TimeValue.h"
#include "os/timezones/WindowsTimeZoneRules.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// A flat table for display: the header does not react to clicks, so rows stay in the order they
// were added and a row number can serve as an index into the vector behind it.
QTreeWidget* reportList(QWidget* parent, const QStringList& columns) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setHeaderLabels(columns);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->header()->setSectionsClickable(false);
  return list;
}

int selectedRow(const QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  // A tree can have a current item that is not selected, so both are asked for; -1 means nothing
  // to act on.
  return item != nullptr && item->isSelected() ? list->indexOfTopLevelItem(item) : -1;
}

}  // namespace

// Everything is copied except the time zone rules, which the context holds by pointer and which
// must outlive the dialog. A null `onFire` leaves the list empty.
CActivationDlg::CActivationDlg(const Activation& activation, const std::vector<OnFireActivation>* onFire,
                               ActivationDlgContext context, QWidget* parent)
    : QDialog(parent), activation_(activation), context_(std::move(context)) {
  if (onFire != nullptr) onFire_ = *onFire;
  QString title = QStringLiteral("Activation");
  if (!context_.targetName.empty()) title += QStringLiteral(" - ") + ui::toQString(context_.targetName);
  setWindowTitle(title);
  appendSessionOnlyTitle(this);

  auto* layout = new QVBoxLayout(this);
  auto* runs = new QGroupBox(QStringLiteral("Runs"), this);
  auto* runsLayout = new QVBoxLayout(runs);
  // The order of the texts is that of the ActivationBase values: the stored base is used as an
  // index into bases_ further down, and checkedBase() maps the positions back.
  for (const char* text :
       {"&Always (while enabled)", "On a &schedule (an alert or you can also start it outside the windows)",
        "O&nly when activated - by an alert that fires, or by you"}) {
    auto* button = new QRadioButton(QString::fromUtf8(text), runs);
    runsLayout->addWidget(button);
    // Changing the choice toggles two buttons, the old one off and the new one on; reacting to the
    // second alone refreshes once.
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) refresh();
    });
    bases_.push_back(button);
  }
  auto* zoneRow = new QHBoxLayout;
  auto* zoneLabel = new QLabel(QStringLiteral("Time &zone:"), runs);
  zones_ = new QComboBox(runs);
  zoneLabel->setBuddy(zones_);
  zoneRow->addWidget(zoneLabel);
  zoneRow->addWidget(zones_, 1);
  runsLayout->addLayout(zoneRow);
  windows_ = reportList(runs, {QStringLiteral("Window")});
  runsLayout->addWidget(windows_);
  auto* windowButtons = new QHBoxLayout;
  addWindow_ = new QPushButton(QStringLiteral("Add &Window..."), runs);
  addOneOff_ = new QPushButton(QStringLiteral("Add &One-off..."), runs);
  removeWindow_ = new QPushButton(QStringLiteral("&Remove"), runs);
  for (QPushButton* button : {addWindow_, addOneOff_, removeWindow_}) windowButtons->addWidget(button);
  windowButtons->addStretch();
  runsLayout->addLayout(windowButtons);
  status_ = new QLabel(runs);
  status_->setWordWrap(true);
  ui::setTextRole(status_, ui::TextRole::Muted);
  runsLayout->addWidget(status_);
  layout->addWidget(runs);

  heavy_ = new QCheckBox(QStringLiteral("Allow &heavy monitoring for this one (its resource class is Heavy)"),
                         this);
  heavy_->setChecked(activation_.heavyApproved);
  // For other resource classes the box is only hidden; onOk ignores its state then.
  heavy_->setVisible(context_.resourceClass == ResourceClass::heavy);
  layout->addWidget(heavy_);

  onFireGroup_ = new QGroupBox(QStringLiteral("When this alert fires"), this);
  auto* fireLayout = new QVBoxLayout(onFireGroup_);
  auto* fireText = new QLabel(
      QStringLiteral(
          "Activate other alerts and monitors for a while - watched more closely after the signal."),
      onFireGroup_);
  fireText->setWordWrap(true);
  ui::setTextRole(fireText, ui::TextRole::Muted);
  fireLayout->addWidget(fireText);
  activations_ = reportList(onFireGroup_, {QStringLiteral("Activate"), QStringLiteral("For")});
  fireLayout->addWidget(activations_);
  auto* fireButtons = new QHBoxLayout;
  addActivation_ = new QPushButton(QStringLiteral("A&dd..."), onFireGroup_);
  removeActivation_ = new QPushButton(QStringLiteral("Remo&ve"), onFireGroup_);
  fireButtons->addWidget(addActivation_);
  fireButtons->addWidget(removeActivation_);
  fireButtons->addStretch();
  fireLayout->addLayout(fireButtons);
  onFireGroup_->setVisible(context_.showOnFire);
  layout->addWidget(onFireGroup_);

  message_ = new QLabel(this);
  message_->setWordWrap(true);
  ui::setTextRole(message_, ui::TextRole::Error);
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);

  // This must come after all widgets are made: checking the button runs refresh(), which uses the
  // lists, the zone box and the status line.
  bases_[static_cast<std::size_t>(activation_.base)]->setChecked(true);
  // The zones are filled before the signal is connected. Adding the first item to an empty combo
  // box selects it, and a connected handler would then overwrite the stored time zone with "local"
  // before fillZones looks for it.
  fillZones();
  connect(zones_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < zoneKeys_.size()) {
      activation_.schedule.timeZone = zoneKeys_[static_cast<std::size_t>(index)];
      refresh();
    }
  });
  connect(addWindow_, &QPushButton::clicked, this, [this] { onAddWindow(); });
  connect(addOneOff_, &QPushButton::clicked, this, [this] { onAddOneOff(); });
  connect(removeWindow_, &QPushButton::clicked, this, [this] { onRemoveWindow(); });
  connect(addActivation_, &QPushButton::clicked, this, [this] { onAddActivation(); });
  connect(removeActivation_, &QPushButton::clicked, this, [this] { onRemoveActivation(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refresh();
  ui::prepareDialog(this, true);
}

// Fills the combo box and zoneKeys_ in step, so that a row number finds its key. "local" is always
// row 0.
void CActivationDlg::fillZones() {
  zones_->addItem(QStringLiteral("This computer's time zone (it moves with the computer)"));
  zoneKeys_.push_back(u"local");
  for (const TimeZoneListEntry& zone : os::listTimeZones()) {
    zones_->addItem(ui::toQString(zone.display + u"  [" + zone.id + u"]"));
    zoneKeys_.push_back(zone.id);
  }
  const auto found = std::find(zoneKeys_.begin(), zoneKeys_.end(), activation_.schedule.timeZone);
  // A stored zone this computer does not know gets a row of its own at the end, so opening the
  // dialog and pressing OK keeps it instead of quietly choosing another.
  if (found == zoneKeys_.end()) {
    zones_->addItem(ui::toQString(activation_.schedule.timeZone + u"  (not on this computer)"));
    zoneKeys_.push_back(activation_.schedule.timeZone);
    zones_->setCurrentIndex(zones_->count() - 1);
  } else {
    zones_->setCurrentIndex(static_cast<int>(found - zoneKeys_.begin()));
  }
}

ActivationBase CActivationDlg::checkedBase() const {
  if (bases_[0]->isChecked()) return ActivationBase::always;
  if (bases_[1]->isChecked()) return ActivationBase::scheduled;
  // Exactly one button is checked once the constructor is done, so the third needs no test of its
  // own.
  return ActivationBase::whenActivated;
}

// Rebuilds the whole display from activation_, onFire_ and the checked button; every handler that
// changes one of them calls it. Clearing the lists also drops their selection, so after a removal
// the user has to select a row again.
void CActivationDlg::refresh() {
  const Schedule& schedule = activation_.schedule;
  windows_->clear();
  // Recurring windows first, one-off windows after them: onRemoveWindow counts on this order.
  for (const ScheduleWindow& window : schedule.windows)
    windows_->addTopLevelItem(new QTreeWidgetItem({ui::toQString(windowText(window))}));
  for (const OneOffWindow& window : schedule.absolute)
    windows_->addTopLevelItem(new QTreeWidgetItem(
        {ui::toQString(u"One-off: " + zoneTimeText(context_.timeZoneRules, schedule.timeZone, window.from) +
                       u" to " + zoneTimeText(context_.timeZoneRules, schedule.timeZone, window.to))}));

  activations_->clear();
  for (const OnFireActivation& item : onFire_) {
    // The id stands in when no offered target matches, for instance when the target no longer
    // exists. Kind and id are compared together, so a monitor does not lend its name to an alert.
    std::u16string name = item.id;
    for (const ActivationDlgTarget& target : context_.targets)
      if (target.kind == item.target && target.id == item.id) name = target.name;
    const std::u16string kind = item.target == ActivationTarget::monitor ? u"Monitor: " : u"Alert: ";
    activations_->addTopLevelItem(new QTreeWidgetItem(
        {ui::toQString(kind + name), ui::toQString(activationDurationText(item.durationMs))}));
  }

  const ActivationBase base = checkedBase();
  const bool scheduled = base == ActivationBase::scheduled;
  // Under the other two choices the windows are greyed out but still listed, so the user can
  // switch back without losing them.
  for (QWidget* control :
       {static_cast<QWidget*>(zones_), static_cast<QWidget*>(windows_), static_cast<QWidget*>(addWindow_),
        static_cast<QWidget*>(addOneOff_), static_cast<QWidget*>(removeWindow_)})
    control->setEnabled(scheduled);

  QString status;
  if (base == ActivationBase::always) {
    status = QStringLiteral("Runs whenever it is enabled.");
  } else if (base == ActivationBase::whenActivated) {
    status = QStringLiteral(
        "Dormant until an alert that fires, or you, activate it (for a while, or until revoked).");
  } else if (scheduleIsEmpty(schedule)) {
    status = QStringLiteral("Add at least one window.");
  } else if (context_.timeZoneRules != nullptr) {
    // The state is worked out for the moment of the refresh; it does not move on by itself while
    // the dialog stays open.
    const ScheduleState state = evaluateSchedule(schedule, preciseNow(), *context_.timeZoneRules);
    const auto timeOf = [&](std::int64_t t) {
      return ui::toQString(zoneTimeText(context_.timeZoneRules, schedule.timeZone, t));
    };
    // The order decides the text: a missing zone is reported only when no window is active, an
    // active window comes before the next start, and a nextStart of 0 means none was found. With
    // no time zone rules at all the status stays empty.
    if (state.zoneMissing && !state.active)
      status = QStringLiteral("Its time zone is not on this computer: it never runs here.");
    else if (state.active)
      status = QStringLiteral("In a window now - until ") + timeOf(state.until) + QStringLiteral(".");
    else if (state.nextStart != 0)
      status = QStringLiteral("Not in a window now - the next one starts ") + timeOf(state.nextStart) +
               QStringLiteral(".");
    else
      status = QStringLiteral("No window in the next 14 days.");
  }
  status_->setText(status);
}

void CActivationDlg::onAddWindow() {
  // The dialog opens on a filled-in window as a starting point; nothing is taken from it on
  // Cancel.
  CWindowDlg dialog(ScheduleWindow{0x1f, 7 * 60, 18 * 60}, this);
  if (dialog.exec() != QDialog::Accepted) return;
  activation_.schedule.windows.push_back(dialog.window());
  // The schedule is normalized before the refresh, so the rows shown match the vectors as they are
  // afterwards.
  activation_.schedule = normalizeSchedule(std::move(activation_.schedule));
  refresh();
}

void CActivationDlg::onAddOneOff() {
  // The new window starts out empty; zone and rules are passed along so its times are meant in the
  // schedule's current zone.
  COneOffDlg dialog(OneOffWindow{}, activation_.schedule.timeZone, context_.timeZoneRules, preciseNow(),
                    this);
  if (dialog.exec() != QDialog::Accepted) return;
  activation_.schedule.absolute.push_back(dialog.window());
  activation_.schedule = normalizeSchedule(std::move(activation_.schedule));
  refresh();
}

// Maps the selected row back to one of the two vectors. With 2 recurring and 3 one-off windows,
// row 1 is the second recurring window, and row 3 gives 3 - 2 = 1, the second one-off.
void CActivationDlg::onRemoveWindow() {
  const int row = selectedRow(windows_);
  if (row < 0) return;
  auto& recurring = activation_.schedule.windows;
  auto& oneOff = activation_.schedule.absolute;
  const auto index = static_cast<std::size_t>(row);
  if (index < recurring.size())
    recurring.erase(recurring.begin() + row);
  else if (index - recurring.size() < oneOff.size())
    oneOff.erase(oneOff.begin() + static_cast<std::ptrdiff_t>(index - recurring.size()));
  refresh();
}

void CActivationDlg::onAddActivation() {
  CActionDlg dialog(context_.targets, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The addition is tried on a copy, so a list that validateOnFire refuses leaves onFire_ and the
  // display as they were.
  std::vector<OnFireActivation> list = onFire_;
  list.push_back(dialog.chosen());
  if (const Checked<void> usable = validateOnFire(list); !usable) {
    message_->setText(ui::toQString(usable.problem()));
    return;
  }
  onFire_ = std::move(list);
  // Removes the message of an earlier refused addition.
  message_->clear();
  refresh();
}

void CActivationDlg::onRemoveActivation() {
  const int row = selectedRow(activations_);
  if (row < 0 || static_cast<std::size_t>(row) >= onFire_.size()) return;
  onFire_.erase(onFire_.begin() + row);
  refresh();
}

// Takes over the choices that were not stored while editing, then checks the schedule. On a
// problem it returns without accepting; the dialog stays open and the next OK reads everything
// again.
void CActivationDlg::onOk() {
  activation_.base = checkedBase();
  // An approval holds only for the Heavy class; for any other class a stored one is dropped here.
  activation_.heavyApproved = context_.resourceClass == ResourceClass::heavy && heavy_->isChecked();
  if (activation_.base == ActivationBase::scheduled) {
    // Tested before validateSchedule, so that a missing window gets its own plain message.
    if (scheduleIsEmpty(activation_.schedule)) {
      message_->setText(QStringLiteral("A schedule needs at least one window."));
      return;
    }
    if (const Checked<void> usable = validateSchedule(activation_.schedule); !usable) {
      message_->setText(ui::toQString(usable.problem()));
      return;
    }
  } else {
    // The windows are dropped only now, when OK is certain, because until then the user may switch
    // back to the schedule. The time zone is kept.
    activation_.schedule.windows.clear();
    activation_.schedule.absolute.clear();
  }
  accept();
}

bool editActivation(QWidget* owner, Activation& activation, std::vector<OnFireActivation>* onFire,
                    const ActivationDlgContext& context) {
  CActivationDlg dialog(activation, onFire, context, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The caller's objects are written only after OK. When `onFire` is null, edits to that list have
  // nowhere to go and are left behind with the dialog.
  activation = dialog.activation();
  if (onFire != nullptr) *onFire = dialog.onFire();
  return true;
}

}  // namespace qv::app
