/*
 * Edits one monitor definition in a private copy: the constructor fills the controls from it,
 * readControls() writes them back, and the caller takes the copy through monitor() once exec() has
 * returned Accepted. A change of kind, set or interval, a picked file or an edited activation goes
 * through refreshDescription(), which reads the controls and then sets the text and the enabled
 * states from the copy. OK reads the controls once more, since typing a name or path triggers no
 * refresh, and closes only if validateMonitor() accepts the result. The host is held by reference,
 * so it has to outlive the dialog.
 */
#include "app/conditionalmonitoring/CMonitorDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/ScheduleText.h"
#include "app/activationdialog/ActivationDlgContext.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// A name or path that holds nothing but blanks becomes empty here.
std::u16string trimmedText(const QString& text) {
  return ui::fromQString(text.trimmed());
}

}  // namespace

std::u16string activationDescription(const Activation& activation) {
  switch (activation.base) {
    case ActivationBase::always:
      return u"Runs always (while enabled)";
    case ActivationBase::scheduled:
      return u"Runs on a schedule: " + scheduleText(activation.schedule);
    default:
      return u"Runs only when activated";
  }
}

CMonitorDlg::CMonitorDlg(MonitorDefinition monitor, const MonitorsDlgHost& host, QWidget* parent)
    : QDialog(parent), monitor_(std::move(monitor)), host_(host) {
  setWindowTitle(QStringLiteral("Conditional Monitor"));
  appendSessionOnlyTitle(this);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
  name_ = new QLineEdit(ui::toQString(monitor_.name), this);
  nameLabel->setBuddy(name_);
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1, 1, 3);
  metricSetButton_ = new QRadioButton(QStringLiteral("A &Metric Set:"), this);
  metricSets_ = new QComboBox(this);
  // The entries stand in the order of host_.metricSets, so the row number doubles as the index
  // that readControls() uses; the intervals and kMonitorIntervalsMs are tied in the same way.
  for (const MetricSetChoice& set : host_.metricSets) metricSets_->addItem(ui::toQString(set.name));
  intervals_ = new QComboBox(this);
  for (const std::uint32_t ms : kMonitorIntervalsMs) intervals_->addItem(ui::toQString(intervalText(ms)));
  grid->addWidget(metricSetButton_, 1, 0);
  grid->addWidget(metricSets_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("every"), this), 1, 2);
  grid->addWidget(intervals_, 1, 3);
  fileButton_ = new QRadioButton(QStringLiteral("A &file:"), this);
  path_ = new QLineEdit(ui::toQString(monitor_.path), this);
  browse_ = new QPushButton(QStringLiteral("&Browse..."), this);
  grid->addWidget(fileButton_, 2, 0);
  grid->addWidget(path_, 2, 1, 1, 2);
  grid->addWidget(browse_, 2, 3);
  layout->addLayout(grid);
  enabled_ = new QCheckBox(QStringLiteral("&Enabled"), this);
  enabled_->setChecked(monitor_.enabled);
  layout->addWidget(enabled_);
  description_ = new QLabel(this);
  description_->setWordWrap(true);
  ui::setTextRole(description_, ui::TextRole::Muted);
  layout->addWidget(description_);
  activation_ = new QPushButton(QStringLiteral("&Activation..."), this);
  auto* activationRow = new QHBoxLayout;
  activationRow->addWidget(activation_);
  activationRow->addStretch();
  layout->addLayout(activationRow);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  ui::setTextRole(message_, ui::TextRole::Error);
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);

  (monitor_.kind == MonitorKind::metricSet ? metricSetButton_ : fileButton_)->setChecked(true);
  // An id that none of the offered sets has falls back to the first set. With no sets the index is
  // -1, which readControls() turns into an empty id.
  int setIndex = host_.metricSets.empty() ? -1 : 0;
  for (std::size_t i = 0; i < host_.metricSets.size(); ++i)
    if (host_.metricSets[i].id == monitor_.metricSet) setIndex = static_cast<int>(i);
  metricSets_->setCurrentIndex(setIndex);
  // An interval outside the table takes row 2 as well: 10,000 ms finds row 3, while 2,000 ms
  // matches nothing and becomes 5,000 at the next readControls().
  int intervalIndex = 2;  // 5 s
  for (std::size_t i = 0; i < std::size(kMonitorIntervalsMs); ++i)
    if (kMonitorIntervalsMs[i] == monitor_.intervalMs) intervalIndex = static_cast<int>(i);
  intervals_->setCurrentIndex(intervalIndex);

  // Connected only after the initial values are in place, so filling the controls triggers no
  // refresh; the call at the end of the constructor does it once.
  for (QRadioButton* button : {metricSetButton_, fileButton_})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      // A switch toggles both radio buttons; reacting to the one that went on gives a single
      // refresh.
      if (on) refreshDescription();
    });
  connect(metricSets_, &QComboBox::currentIndexChanged, this, [this] { refreshDescription(); });
  connect(intervals_, &QComboBox::currentIndexChanged, this, [this] { refreshDescription(); });
  connect(browse_, &QPushButton::clicked, this, [this] { onBrowse(); });
  connect(activation_, &QPushButton::clicked, this, [this] { onActivation(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refreshDescription();
  ui::prepareDialog(this, true);
}

// The id and the activation have no control that is read here, so they keep what the copy already
// holds.
void CMonitorDlg::readControls() {
  monitor_.name = trimmedText(name_->text());
  monitor_.path = trimmedText(path_->text());
  monitor_.kind = metricSetButton_->isChecked() ? MonitorKind::metricSet : MonitorKind::source;
  const int set = metricSets_->currentIndex();
  monitor_.metricSet = set >= 0 && static_cast<std::size_t>(set) < host_.metricSets.size()
                           ? host_.metricSets[static_cast<std::size_t>(set)].id
                           : std::u16string();
  const int interval = intervals_->currentIndex();
  monitor_.intervalMs = interval >= 0 ? kMonitorIntervalsMs[interval] : 5'000;
  monitor_.enabled = enabled_->isChecked();
}

void CMonitorDlg::refreshDescription() {
  readControls();
  const bool metric = monitor_.kind == MonitorKind::metricSet;
  metricSets_->setEnabled(metric);
  intervals_->setEnabled(metric);
  path_->setEnabled(!metric);
  browse_->setEnabled(!metric);
  // Without a callback the class counts as light, and the approval hint below cannot appear.
  const ResourceClass resource =
      host_.resourceClassOf ? host_.resourceClassOf(monitor_) : ResourceClass::light;
  std::u16string text = activationDescription(monitor_.activation) + u"\nResource class: " +
                        std::u16string(resourceClassName(resource));
  if (resource == ResourceClass::heavy && !monitor_.activation.heavyApproved)
    text += u" - not started until you approve it (Activation...)";
  description_->setText(ui::toQString(text));
}

void CMonitorDlg::onBrowse() {
  const auto chosen =
      ui::chooseFile(this, u"The file the monitor watches", ui::fromQString(path_->text()), QString());
  if (!chosen) return;
  // The path field has no change connection, so the refresh has to be requested explicitly.
  path_->setText(ui::toQString(*chosen));
  refreshDescription();
}

void CMonitorDlg::onActivation() {
  // The name may have been typed since the last refresh, and the activation dialog gets both the
  // name and the resource class from the copy.
  readControls();
  ActivationDlgContext context;
  context.resourceClass = host_.resourceClassOf ? host_.resourceClassOf(monitor_) : ResourceClass::light;
  context.timeZoneRules = host_.timeZoneRules;
  context.targetName = monitor_.name;
  context.forensic = host_.forensic;
  if (editActivation(this, monitor_.activation, nullptr, context)) refreshDescription();
}

void CMonitorDlg::onOk() {
  readControls();
  // Validation runs on a second copy, so the id set on the next line for a new monitor stays out
  // of monitor_ and the caller still receives an empty one.
  MonitorDefinition check = monitor_;
  if (check.id.empty()) check.id = u"m0000000000000000";
  // A refusal keeps the dialog open. Its text stays in the message line until a later OK replaces
  // it or closes the dialog.
  if (const Checked<void> usable = validateMonitor(check); !usable) {
    message_->setText(ui::toQString(usable.problem()));
    return;
  }
  accept();
}

}  // namespace qv::app
