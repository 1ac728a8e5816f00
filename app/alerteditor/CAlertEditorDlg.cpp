/*
 * Shows one alert as a form of Qt controls and turns the form back into a definition on OK. The
 * constructor loads form_ from the definition, builds and fills the controls, and only then
 * connects their change signals. From then on an edit leads to updateDependents, which copies the
 * controls into form_ and works out again what is enabled and what the evidence summary says. onOk
 * hands form_ and the unchanged original_ to applyAlertEditorForm, which yields a new definition
 * or a refusal that keeps the dialog open. Activation settings travel apart from form_:
 * onActivation edits activation_ and onFire_, and onOk lays them over the result.
 */
#include "app/alerteditor/CAlertEditorDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/activationdialog/ActivationDlgContext.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "core/forensic/ForensicSession.h"
#include "metrics/definition/MetricUnits.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"

namespace qv::app {
namespace {

// QLineEdit applies this limit to text put in with setText as well as to typed text.
constexpr int kMaxBoxText = 4'095;
constexpr int kNumberBoxWidth = 60;

QString qs(std::u16string_view text) {
  return ui::toQString(text);
}
std::u16string textOf(const QLineEdit* box) {
  return ui::fromQString(box->text());
}

// No validator is set, so the form receives the text as typed: "5" and "five" both reach
// applyAlertEditorForm as strings, and an empty box arrives as an empty string, not as 0.
QLineEdit* numberBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setMaxLength(kMaxBoxText);
  box->setMaximumWidth(kNumberBoxWidth);
  return box;
}

// Some callers pass an empty text because the label is filled later, from the form or the chosen
// counter; wrapping lets such text of unknown length grow downwards.
QLabel* mutedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  ui::setTextRole(label, ui::TextRole::Muted);
  return label;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// form_ is loaded from the member context_, because the parameter has been moved from by then, so
// context_ must stay declared before form_.
CAlertEditorDlg::CAlertEditorDlg(QWidget* owner, const AlertDefinition& definition,
                                 AlertEditorContext context)
    : QDialog(owner),
      original_(definition),
      definition_(definition),
      activation_(definition.activation),
      onFire_(definition.onFire),
      context_(std::move(context)),
      form_(loadAlertEditorForm(definition, context_)) {
  setWindowTitle(QStringLiteral("Alert"));
  appendSessionOnlyTitle(this);
  // The later steps use the pointers set here, so building comes first. Filling comes before
  // connecting so that loading raises no updates, and updateDependents is then called once by hand
  // to bring the enabled states and the summary in line with the loaded form.
  buildControls();
  fillControls();
  connectUpdates();
  updateDependents();
  ui::prepareDialog(this, true);
  name_->setFocus();
}

// The controls become children of the dialog, which deletes them; the member pointers only give
// access. By default Qt's tab order follows the order of creation, so moving a block here can also
// move it for keyboard users.
void CAlertEditorDlg::buildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  name_ = new QLineEdit(this);
  name_->setMaxLength(kMaxBoxText);
  auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
  nameLabel->setBuddy(name_);
  severity_ = new QComboBox(this);
  // The row number is the value kept in form_.severity, from 0 for Info to 3 for Critical.
  // Reordering these rows or inserting one changes what a loaded number shows; the other fixed
  // lists of this dialog work the same way.
  severity_->addItems({QStringLiteral("Info"), QStringLiteral("Warning"), QStringLiteral("Error"),
                       QStringLiteral("Critical")});
  auto* severityLabel = new QLabel(QStringLiteral("Se&verity:"), this);
  severityLabel->setBuddy(severity_);
  enabled_ = new QCheckBox(QStringLiteral("&Enabled"), this);
  head->addWidget(nameLabel, 0, 0);
  head->addWidget(name_, 0, 1, 1, 3);
  head->addWidget(severityLabel, 1, 0);
  head->addWidget(severity_, 1, 1);
  head->addWidget(enabled_, 1, 2);
  layout->addLayout(head);

  auto* triggerBox = new QGroupBox(QStringLiteral("Trigger"), this);
  auto* triggerLayout = new QVBoxLayout(triggerBox);
  // The trigger controls share one parent widget so that fillControls can hide them in one call
  // and show keptLabel_ in their place.
  trigger_ = buildTrigger();
  triggerLayout->addWidget(trigger_);
  keptLabel_ = mutedLabel({}, triggerBox);
  triggerLayout->addWidget(keptLabel_);
  layout->addWidget(triggerBox);
  layout->addWidget(buildEvidence());
  layout->addWidget(buildBehaviour());

  message_ = new QLabel(this);
  message_->setWordWrap(true);
  ui::setTextRole(message_, ui::TextRole::Error);
  layout->addWidget(message_);
  auto* buttons = new QHBoxLayout;
  activationButton_ = new QPushButton(QStringLiteral("&Activation..."), this);
  connect(activationButton_, &QPushButton::clicked, this, [this] { onActivation(); });
  buttons->addWidget(activationButton_);
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(ok_, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
}

QWidget* CAlertEditorDlg::buildTrigger() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  // Keeps the two choices exclusive. The group is no widget: it takes no place in the grid, and
  // its parent only sees to its deletion.
  auto* choices = new QButtonGroup(box);
  textChoice_ = new QRadioButton(QStringLiteral("Te&xt in the file"), box);
  counterChoice_ = new QRadioButton(QStringLiteral("A &performance counter"), box);
  choices->addButton(textChoice_);
  choices->addButton(counterChoice_);
  fileLabel_ = mutedLabel({}, box);
  grid->addWidget(textChoice_, 0, 0);
  grid->addWidget(fileLabel_, 0, 1, 1, 4);

  watchFor_ = new QLineEdit(box);
  watchFor_->setMaxLength(kMaxBoxText);
  auto* watchLabel = new QLabel(QStringLiteral("&Watch for:"), box);
  watchLabel->setBuddy(watchFor_);
  test_ = new QPushButton(QStringLiteral("&Test..."), box);
  connect(test_, &QPushButton::clicked, this, [this] { onTest(); });
  grid->addWidget(watchLabel, 1, 0);
  grid->addWidget(watchFor_, 1, 1, 1, 3);
  grid->addWidget(test_, 1, 4);
  auto* flags = new QHBoxLayout;
  regex_ = new QCheckBox(QStringLiteral("Regular e&xpression"), box);
  matchCase_ = new QCheckBox(QStringLiteral("Match &case"), box);
  field_ = new QCheckBox(QStringLiteral("&Field condition"), box);
  wholeRecord_ = new QCheckBox(QStringLiteral("Whole recor&d"), box);
  for (QCheckBox* flag : {regex_, matchCase_, field_, wholeRecord_}) flags->addWidget(flag);
  grid->addLayout(flags, 2, 1, 1, 4);
  fieldHint_ = mutedLabel(
      QStringLiteral("Field conditions: level = ERROR, sc-status >= 500, OrdStatus = Rejected"), box);
  grid->addWidget(fieldHint_, 3, 1, 1, 4);

  counterLabel_ = mutedLabel({}, box);
  choose_ = new QPushButton(QStringLiteral("C&hoose..."), box);
  connect(choose_, &QPushButton::clicked, this, [this] { onChoose(); });
  grid->addWidget(counterChoice_, 4, 0);
  grid->addWidget(counterLabel_, 4, 1, 1, 3);
  grid->addWidget(choose_, 4, 4);
  auto* rule = new QHBoxLayout;
  comparison_ = new QComboBox(box);
  // Stored by position: ">" is 0, ">=" is 1 and "!=" is 5 in form_.comparison.
  comparison_->addItems({QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<="),
                         QStringLiteral("="), QStringLiteral("!=")});
  threshold_ = new QLineEdit(box);
  threshold_->setMaxLength(kMaxBoxText);
  // Left empty here; showCounter writes the unit, which belongs to the chosen counter and not to
  // the threshold text.
  unit_ = mutedLabel({}, box);
  seconds_ = numberBox(box);
  auto* forLabel = new QLabel(QStringLiteral("f&or"), box);
  forLabel->setBuddy(seconds_);
  rule->addWidget(new QLabel(QStringLiteral("is"), box));
  rule->addWidget(comparison_);
  rule->addWidget(threshold_);
  rule->addWidget(unit_);
  rule->addWidget(forLabel);
  rule->addWidget(seconds_);
  rule->addWidget(new QLabel(QStringLiteral("seconds without a break (0: at once)"), box));
  grid->addLayout(rule, 5, 1, 1, 4);
  return box;
}

QWidget* CAlertEditorDlg::buildEvidence() {
  auto* box = new QGroupBox(QStringLiteral("Evidence"), this);
  auto* grid = new QGridLayout(box);
  // Though they stand among the evidence, these two boxes have no check box of their own:
  // updateDependents enables them by the trigger choice.
  recordsBefore_ = numberBox(box);
  recordsAfter_ = numberBox(box);
  auto* recordsLabel = new QLabel(QStringLiteral("&Records of the file:"), box);
  recordsLabel->setBuddy(recordsBefore_);
  grid->addWidget(recordsLabel, 0, 0);
  grid->addWidget(recordsBefore_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("before"), box), 0, 2);
  grid->addWidget(recordsAfter_, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("after"), box), 0, 4);

  events_ = new QCheckBox(QStringLiteral("E&vent-log events:"), box);
  channel_ = new QLineEdit(box);
  channel_->setMaxLength(kMaxBoxText);
  levels_ = new QComboBox(box);
  levels_->addItems({QStringLiteral("All levels"), QStringLiteral("Critical and errors"),
                     QStringLiteral("Critical, errors, warnings")});
  eventsBefore_ = numberBox(box);
  eventsAfter_ = numberBox(box);
  grid->addWidget(events_, 1, 0);
  grid->addWidget(channel_, 1, 1, 1, 2);
  grid->addWidget(levels_, 1, 3, 1, 2);
  grid->addWidget(eventsBefore_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("minutes before"), box), 2, 2);
  grid->addWidget(eventsAfter_, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("after"), box), 2, 4);

  metrics_ = new QCheckBox(QStringLiteral("&Metrics:"), box);
  metricSet_ = new QComboBox(box);
  // Row n stands for context_.metricSets[n], so the list must keep that order. Without sets the
  // list is empty and its current index is -1, which readControls passes on in form_.metricSet.
  for (const AlertEditorMetricSet& set : context_.metricSets) metricSet_->addItem(qs(set.name));
  metricsBefore_ = numberBox(box);
  metricsAfter_ = numberBox(box);
  grid->addWidget(metrics_, 3, 0);
  grid->addWidget(metricSet_, 3, 1, 1, 4);
  grid->addWidget(metricsBefore_, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("minutes before"), box), 4, 2);
  grid->addWidget(metricsAfter_, 4, 3);
  grid->addWidget(new QLabel(QStringLiteral("after"), box), 4, 4);
  summary_ = mutedLabel({}, box);
  grid->addWidget(summary_, 5, 0, 1, 5);
  return box;
}

QWidget* CAlertEditorDlg::buildBehaviour() {
  auto* box = new QGroupBox(QStringLiteral("Notifications"), this);
  auto* grid = new QGridLayout(box);
  notify_ = new QComboBox(box);
  // Stored by position as well, from 0 for each match to 3 for the first match with summaries.
  notify_->addItems({QStringLiteral("Every match"), QStringLiteral("First match only (until re-armed)"),
                     QStringLiteral("At most once per interval"),
                     QStringLiteral("First match, then a summary per interval")});
  auto* notifyLabel = new QLabel(QStringLiteral("N&otify:"), box);
  notifyLabel->setBuddy(notify_);
  interval_ = numberBox(box);
  auto* intervalLabel = new QLabel(QStringLiteral("&Interval (s):"), box);
  intervalLabel->setBuddy(interval_);
  grid->addWidget(notifyLabel, 0, 0);
  grid->addWidget(notify_, 0, 1, 1, 2);
  grid->addWidget(intervalLabel, 0, 3);
  grid->addWidget(interval_, 0, 4);
  cooldown_ = numberBox(box);
  auto* cooldownRow = new QHBoxLayout;
  cooldownRow->addWidget(new QLabel(QStringLiteral("Fires again within"), box));
  cooldownRow->addWidget(cooldown_);
  cooldownRow->addWidget(
      new QLabel(QStringLiteral("s of the last trigger join the same incident (0: never)"), box));
  cooldownRow->addStretch();
  grid->addLayout(cooldownRow, 1, 0, 1, 5);
  notifyAction_ = new QCheckBox(QStringLiteral("Desktop &notification"), box);
  trayAction_ = new QCheckBox(QStringLiteral("&Tray icon"), box);
  soundAction_ = new QCheckBox(QStringLiteral("&Sound"), box);
  foregroundAction_ = new QCheckBox(QStringLiteral("Bring Varnek to &front"), box);
  auto* actions = new QHBoxLayout;
  for (QCheckBox* action : {notifyAction_, trayAction_, soundAction_, foregroundAction_})
    actions->addWidget(action);
  grid->addLayout(actions, 2, 0, 1, 5);
  matchingText_ = new QCheckBox(QStringLiteral("Show matching te&xt in notifications"), box);
  grid->addWidget(matchingText_, 3, 0, 1, 5);
  return box;
}

// The mirror image of readControls: a form field with a control needs a line in both, or OK would
// either overwrite it with the control's initial state or drop the edit. filling_ is held up
// meanwhile, because an update in the middle would read controls not yet filled back into form_.
void CAlertEditorDlg::fillControls() {
  filling_ = true;
  name_->setText(qs(form_.name));
  severity_->setCurrentIndex(form_.severity);
  enabled_->setChecked(form_.enabled);
  fileLabel_->setText(qs(form_.fileLabel));
  watchFor_->setText(qs(form_.watchFor));
  regex_->setChecked(form_.regex);
  matchCase_->setChecked(form_.matchCase);
  field_->setChecked(form_.fieldCondition);
  wholeRecord_->setChecked(form_.wholeRecord);
  comparison_->setCurrentIndex(form_.comparison);
  threshold_->setText(qs(form_.threshold));
  seconds_->setText(qs(form_.seconds));
  textChoice_->setChecked(!form_.counterChecked);
  counterChoice_->setChecked(form_.counterChecked);
  // With textAllowed false the user cannot move from the counter to a text trigger.
  textChoice_->setEnabled(form_.textAllowed);
  // A kept condition is shown as text only. The hidden controls are filled all the same, since
  // readControls still reads them.
  trigger_->setVisible(!form_.keptCondition);
  keptLabel_->setVisible(form_.keptCondition);
  keptLabel_->setText(qs(form_.keptConditionText));
  // An empty function means the caller supplied no picker; updateDependents keeps the button
  // disabled in that case and the tooltip tells why.
  if (!context_.chooseCounter)
    choose_->setToolTip(QStringLiteral("No performance-counter picker in this version of Varnek"));
  showCounter();
  recordsBefore_->setText(qs(form_.recordsBefore));
  recordsAfter_->setText(qs(form_.recordsAfter));
  events_->setChecked(form_.events);
  channel_->setText(qs(form_.channel));
  levels_->setCurrentIndex(form_.levels);
  eventsBefore_->setText(qs(form_.eventsBefore));
  eventsAfter_->setText(qs(form_.eventsAfter));
  metrics_->setChecked(form_.metrics);
  metricSet_->setCurrentIndex(form_.metricSet);
  metricsBefore_->setText(qs(form_.metricsBefore));
  metricsAfter_->setText(qs(form_.metricsAfter));
  notify_->setCurrentIndex(form_.notify);
  interval_->setText(qs(form_.interval));
  cooldown_->setText(qs(form_.cooldown));
  notifyAction_->setChecked(form_.notifyAction);
  trayAction_->setChecked(form_.trayAction);
  soundAction_->setChecked(form_.soundAction);
  foregroundAction_->setChecked(form_.foregroundAction);
  matchingText_->setChecked(form_.matchingText);
  filling_ = false;
}

// Takes the raw state without trimming or parsing, from disabled and hidden controls too. Fields
// without an input control, such as form_.counter and the kept condition, are left as they are, so
// this can run as often as needed without losing a chosen counter.
void CAlertEditorDlg::readControls() {
  form_.name = textOf(name_);
  form_.severity = severity_->currentIndex();
  form_.enabled = enabled_->isChecked();
  form_.counterChecked = counterChoice_->isChecked();
  form_.watchFor = textOf(watchFor_);
  form_.regex = regex_->isChecked();
  form_.matchCase = matchCase_->isChecked();
  form_.fieldCondition = field_->isChecked();
  form_.wholeRecord = wholeRecord_->isChecked();
  form_.comparison = comparison_->currentIndex();
  form_.threshold = textOf(threshold_);
  form_.seconds = textOf(seconds_);
  form_.recordsBefore = textOf(recordsBefore_);
  form_.recordsAfter = textOf(recordsAfter_);
  form_.events = events_->isChecked();
  form_.channel = textOf(channel_);
  form_.levels = levels_->currentIndex();
  form_.eventsBefore = textOf(eventsBefore_);
  form_.eventsAfter = textOf(eventsAfter_);
  form_.metrics = metrics_->isChecked();
  form_.metricSet = metricSet_->currentIndex();
  form_.metricsBefore = textOf(metricsBefore_);
  form_.metricsAfter = textOf(metricsAfter_);
  form_.notify = notify_->currentIndex();
  form_.interval = textOf(interval_);
  form_.cooldown = textOf(cooldown_);
  form_.notifyAction = notifyAction_->isChecked();
  form_.trayAction = trayAction_->isChecked();
  form_.soundAction = soundAction_->isChecked();
  form_.foregroundAction = foregroundAction_->isChecked();
  form_.matchingText = matchingText_->isChecked();
}

void CAlertEditorDlg::connectUpdates() {
  // The guard lets code change several controls in a row, as onTest does, and then update once on
  // the finished state.
  const auto update = [this] {
    if (!filling_) updateDependents();
  };
  // The search goes by type, so a box added in the build methods is connected without a change
  // here. It finds only what exists at the time of the call, which is why the controls must be
  // built before.
  for (QLineEdit* box : findChildren<QLineEdit*>()) connect(box, &QLineEdit::textChanged, this, update);
  for (QComboBox* list : findChildren<QComboBox*>())
    connect(list, &QComboBox::currentIndexChanged, this, update);
  for (QCheckBox* check : findChildren<QCheckBox*>()) connect(check, &QCheckBox::toggled, this, update);
  // Radio buttons are not QCheckBox objects, so the search above misses them. One switch toggles
  // both buttons and may run the handler twice, which does no more than repeat the same work.
  for (QRadioButton* radio : {textChoice_, counterChoice_})
    connect(radio, &QRadioButton::toggled, this, update);
}

// Reading comes first because the rules below look at form_, not at the controls.
void CAlertEditorDlg::updateDependents() {
  readControls();
  const bool counter = form_.counterChecked;
  // With a counter chosen, this group is off and the comparison, threshold and seconds are on;
  // with text it is the other way round. Disabling keeps the contents, so a user who switches to
  // the counter and back finds the search text again.
  for (QWidget* control : std::initializer_list<QWidget*>{watchFor_, test_, regex_, matchCase_, field_,
                                                          wholeRecord_, recordsBefore_, recordsAfter_})
    control->setEnabled(!counter);
  for (QWidget* control : std::initializer_list<QWidget*>{comparison_, threshold_, seconds_})
    control->setEnabled(counter);
  choose_->setEnabled(counter && static_cast<bool>(context_.chooseCounter));
  for (QWidget* control : std::initializer_list<QWidget*>{channel_, levels_, eventsBefore_, eventsAfter_})
    control->setEnabled(form_.events);
  for (QWidget* control : std::initializer_list<QWidget*>{metricSet_, metricsBefore_, metricsAfter_})
    control->setEnabled(form_.metrics);
  summary_->setText(qs(evidenceSummary(form_, context_)));
  // A refusal from onOk stays readable until the next change. For this reason onOk calls
  // readControls directly: running this method after setting the message would wipe it.
  message_->clear();
}

// Works from form_.counter alone, so it must be called after each change of that field; no signal
// does it.
void CAlertEditorDlg::showCounter() {
  counterLabel_->setText(form_.counter ? qs(counterName(*form_.counter))
                                       : QStringLiteral("(choose a counter)"));
  unit_->setText(form_.counter ? qs(metricUnitText(form_.counter->unit)) : QString());
}

void CAlertEditorDlg::onChoose() {
  if (!context_.chooseCounter) return;
  // An empty result leaves the counter chosen before in place.
  if (std::optional<MetricDefinition> counter = context_.chooseCounter(this)) {
    form_.counter = std::move(*counter);
    showCounter();
    // Only an empty name is filled in, so a name the user typed is kept. setText raises
    // textChanged and thereby updateDependents, by which time form_.counter is already set.
    if (name_->text().isEmpty()) name_->setText(qs(counterName(*form_.counter)));
  }
  // Needed because a new counter changes no connected control when the alert already has a name;
  // the summary and an old refusal would otherwise stay.
  updateDependents();
}

void CAlertEditorDlg::onTest() {
  RegexWorkbenchRequest request;
  // The pattern is tried on the same kind of text the check box selects: a whole record or a
  // single line.
  request.target = wholeRecord_->isChecked() ? RegexTestTarget::alertRecord : RegexTestTarget::alertLine;
  request.pattern = textOf(watchFor_);
  request.matchCase = matchCase_->isChecked();
  request.offerUse = true;
  const RegexWorkbenchResult result = runRegexWorkbench(this, request);
  if (!result.taken) return;
  // Four controls change together. Without the flag, form_ and the summary would pass through
  // mixed states, such as the new pattern with the old flags.
  filling_ = true;
  watchFor_->setText(qs(result.pattern));
  // What comes back is a regular expression, even if the box held plain text or a field condition
  // before, so both flags have to follow the pattern.
  regex_->setChecked(true);
  field_->setChecked(false);
  matchCase_->setChecked(result.matchCase);
  filling_ = false;
  updateDependents();
}

void CAlertEditorDlg::onOk() {
  readControls();
  // The form is applied to original_ and not to an earlier result, so a refused attempt leaves
  // nothing behind for the next press of OK.
  AlertEditorOutcome outcome = applyAlertEditorForm(form_, original_, context_);
  if (!outcome.definition) {
    message_->setText(qs(u"\u26a0 " + outcome.refusal.message));
    QWidget* focus = nullptr;
    switch (outcome.refusal.focus) {
      case AlertEditorField::name:
        focus = name_;
        break;
      case AlertEditorField::watchFor:
        focus = watchFor_;
        break;
      // A missing counter has no text box, so the focus goes to the button that picks one.
      case AlertEditorField::chooseCounter:
        focus = choose_;
        break;
      case AlertEditorField::threshold:
        focus = threshold_;
        break;
      case AlertEditorField::none:
        break;
    }
    if (focus != nullptr) focus->setFocus();
    return;
  }
  definition_ = std::move(*outcome.definition);
  // These two were edited outside form_ and are not passed to applyAlertEditorForm, so they must
  // be written after the result is taken over; the other way round the assignment above would
  // replace them.
  definition_.activation = activation_;
  definition_.onFire = onFire_;
  accept();
}

// Edits activation_ and onFire_ only. They reach definition_ in onOk, so cancelling the alert
// dialog drops them even after the inner dialog was accepted. Nothing shown here depends on them,
// hence no update afterwards.
void CAlertEditorDlg::onActivation() {
  ActivationDlgContext context;
  // Taken from the radio button as it stands now, so an unsaved switch of the trigger already
  // counts.
  context.resourceClass = counterChoice_->isChecked() ? ResourceClass::moderate : ResourceClass::light;
  context.showOnFire = true;
  for (const AlertEditorTarget& target : context_.targets)
    context.targets.push_back(ActivationDlgTarget{target.kind, target.id, target.name});
  context.timeZoneRules = context_.timeZones;
  // The name as typed so far, which may differ from the saved one or be empty.
  context.targetName = ui::fromQString(name_->text());
  context.forensic = forensicSession().active;
  // The dialog writes the copies back only on its OK.
  (void)editActivation(this, activation_, &onFire_, context);
}

// exec returns after hiding the dialog, but the object lives until the end of this function, so
// its definition can still be copied out.
bool runAlertEditor(QWidget* owner, AlertDefinition& definition, const AlertEditorContext& context) {
  CAlertEditorDlg dialog(owner, definition, context);
  if (dialog.exec() != QDialog::Accepted) return false;
  definition = dialog.definition();
  return true;
}

}  // namespace qv::app
