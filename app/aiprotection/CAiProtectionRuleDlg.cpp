/*
 * Turns one rule into editable controls and keeps the hint, the OK button and the sample's result
 * in step with them. A change of a text box, the kind, Match case or the sample leads to
 * updateState, which reads a complete rule back out of the controls, checks it and shows either
 * the problem or the rule's effect. The stored rule keeps the constructor's value until accept
 * passes the same check, so Cancel leaves it untouched. The regex workbench is a side path whose
 * answer goes into the controls, not into the rule.
 */
#include "app/aiprotection/CAiProtectionRuleDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/aiprotection/AiProtectionPreview.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

// The position here is also the index in the kind list: OnInitDialog selects 0, 1 or 2 by this
// order and ruleFromControls indexes the array with a fixed bound of 3, so a new or moved kind
// needs all three places changed.
constexpr AiProtectionRule::Kind kKindsInList[] = {AiProtectionRule::Kind::FieldNames,
                                                   AiProtectionRule::Kind::ValuePattern,
                                                   AiProtectionRule::Kind::Literal};

// Holds bare key=value pairs and a quoted value with a blank in it, so that each kind has
// something to act on before the user types a sample.
constexpr std::u16string_view kRuleSample =
    u"2026-03-14 09:12:44 INFO login user=bob password=Tr0ub4d customer=\"Acme Holdings\" id=CUST-204918";

std::u16string_view kindHint(AiProtectionRule::Kind kind) {
  switch (kind) {
    case AiProtectionRule::Kind::FieldNames:
      return u"The values of these fields are replaced whole - JSON keys, structured fields, columns and "
             u"key=value "
             u"text. Separate names with ';'.";
    case AiProtectionRule::Kind::Literal:
      return u"Every occurrence of this text is replaced (case ignored unless Match case).";
    // Leaves the switch, so the pattern text also serves a value outside the three kinds, the same
    // fallback that ruleFromControls takes.
    case AiProtectionRule::Kind::ValuePattern:
      break;
  }
  return u"Varnek Regex v1. A capture named \"secret\" is replaced, else the whole match: "
         u"Password=(?<secret>\\S+) "
         u"gives Password=***.";
}

}  // namespace

CAiProtectionRuleDlg::CAiProtectionRuleDlg(QWidget* parent, AiProtectionRule rule)
    : QDialog(parent), rule_(std::move(rule)) {
  OnInitDialog();
}

void CAiProtectionRuleDlg::OnInitDialog() {
  setWindowTitle(QStringLiteral("AI Data Protection Rule"));
  appendSessionOnlyTitle(this);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  name_ = new QLineEdit(ui::toQString(rule_.name), this);
  form->addRow(QStringLiteral("&Name:"), name_);
  kind_ = new QComboBox(this);
  for (const AiProtectionRule::Kind kind : kKindsInList)
    kind_->addItem(ui::toQString(aiProtectionKindWords(kind)));
  // Must agree with kKindsInList: a Literal rule selects 2, and kKindsInList[2] gives Literal
  // back. Anything but FieldNames and Literal lands on 1, the pattern.
  kind_->setCurrentIndex(rule_.kind == AiProtectionRule::Kind::FieldNames ? 0
                         : rule_.kind == AiProtectionRule::Kind::Literal  ? 2
                                                                          : 1);
  form->addRow(QStringLiteral("&Kind:"), kind_);
  patternLabel_ = new QLabel(this);
  pattern_ = new QLineEdit(ui::toQString(rule_.pattern), this);
  // updateState changes this label's text and access key with the kind; the buddy keeps each of
  // those keys leading to the same box.
  patternLabel_->setBuddy(pattern_);
  test_ = new QPushButton(QStringLiteral("Te&st..."), this);
  // Buttons in a QDialog are auto-default, so without this Enter in a text box could open the
  // workbench instead of pressing OK.
  test_->setAutoDefault(false);
  auto* patternRow = new QHBoxLayout;
  patternRow->addWidget(pattern_, 1);
  patternRow->addWidget(test_);
  form->addRow(patternLabel_, patternRow);
  replacement_ = new QLineEdit(ui::toQString(rule_.replacement), this);
  form->addRow(QStringLiteral("&Replace with:"), replacement_);
  layout->addLayout(form);
  matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
  matchCase_->setChecked(rule_.matchCase);
  enabled_ = new QCheckBox(QStringLiteral("E&nabled"), this);
  enabled_->setChecked(rule_.enabled);
  layout->addWidget(matchCase_);
  layout->addWidget(enabled_);
  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  layout->addWidget(hint_);
  auto* tryLabel = new QLabel(QStringLiteral("&Try it:"), this);
  sample_ = new QPlainTextEdit(ui::toQString(kRuleSample), this);
  tryLabel->setBuddy(sample_);
  layout->addWidget(tryLabel);
  layout->addWidget(sample_);
  layout->addWidget(new QLabel(QStringLiteral("Result:"), this));
  result_ = new QPlainTextEdit(this);
  result_->setReadOnly(true);
  layout->addWidget(result_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected only now that every control exists: updateState uses nearly all of them, and a
  // signal during the filling above would have met null pointers.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] { updateState(); });
  for (QLineEdit* edit : {name_, pattern_, replacement_}) {
    connect(edit, &QLineEdit::textChanged, this, [this] { updateState(); });
  }
  connect(sample_, &QPlainTextEdit::textChanged, this, [this] { updateState(); });
  // Emitted for a user's click but not for setChecked, which is why testPattern calls updateState
  // itself. The Enabled box needs no connection for the preview, as its state does not affect the
  // result shown.
  connect(matchCase_, &QCheckBox::clicked, this, [this] { updateState(); });
  connect(test_, &QPushButton::clicked, this, [this] { testPattern(); });
  ui::prepareDialog(this, true);
  // Nothing above has triggered it, so this first call gives the label, hint, result and OK their
  // state for the rule as passed in.
  updateState();
}

// Starts from the stored rule, so any field without a control here keeps its value.
AiProtectionRule CAiProtectionRuleDlg::ruleFromControls() const {
  AiProtectionRule rule = rule_;
  rule.name = ui::fromQString(name_->text());
  const int index = kind_->currentIndex();
  // A combo box without a selection reports -1, which must not index the array.
  rule.kind = index >= 0 && index < 3 ? kKindsInList[index] : AiProtectionRule::Kind::ValuePattern;
  rule.pattern = ui::fromQString(pattern_->text());
  rule.replacement = ui::fromQString(replacement_->text());
  rule.matchCase = matchCase_->isChecked();
  rule.enabled = enabled_->isChecked();
  return rule;
}

// The label and the enabled states come before the check, so they follow the kind even while the
// rule is unusable, for example with a pattern still half typed.
void CAiProtectionRuleDlg::updateState() {
  AiProtectionRule rule = ruleFromControls();
  patternLabel_->setText(rule.kind == AiProtectionRule::Kind::FieldNames ? QStringLiteral("&Field names:")
                         : rule.kind == AiProtectionRule::Kind::Literal  ? QStringLiteral("&Text:")
                                                                         : QStringLiteral("&Pattern:"));
  matchCase_->setEnabled(rule.kind != AiProtectionRule::Kind::FieldNames);
  test_->setEnabled(rule.kind == AiProtectionRule::Kind::ValuePattern);
  const Checked<void> usable = checkAiProtectionRule(rule);
  if (!usable) {
    hint_->setText(ui::toQString(usable.problem() + u"."));
    ok_->setEnabled(false);
    // An earlier result would otherwise stand beside a rule that did not produce it.
    result_->clear();
    return;
  }
  hint_->setText(ui::toQString(kindHint(rule.kind)));
  ok_->setEnabled(true);
  rule.enabled = true;  // the rule's own effect shows whatever its box says
  result_->setPlainText(ui::toQString(previewAiProtection({rule}, ui::fromQString(sample_->toPlainText()))));
}

// Hands the workbench what the boxes hold now, not rule_, so edits not yet accepted go along.
// Unless the result is taken, the boxes stay as they are.
void CAiProtectionRuleDlg::testPattern() {
  RegexWorkbenchRequest request;
  request.target = RegexTestTarget::protectionRule;
  request.lockTarget = true;
  request.pattern = ui::fromQString(pattern_->text());
  request.matchCase = matchCase_->isChecked();
  request.replacement = ui::fromQString(replacement_->text());
  request.offerUse = true;
  request.sample = ui::fromQString(sample_->toPlainText());
  const RegexWorkbenchResult result = runRegexWorkbench(this, request);
  if (!result.taken) return;
  pattern_->setText(ui::toQString(result.pattern));
  replacement_->setText(ui::toQString(result.replacement));
  matchCase_->setChecked(result.matchCase);
  // If only Match case differs, the two setText calls emit nothing and setChecked emits no click,
  // so without this call the preview would be stale.
  updateState();
}

// Checks again because accept can be called without the OK button that updateState disables. An
// unusable rule beeps and leaves the dialog open with rule_ unchanged.
void CAiProtectionRuleDlg::accept() {
  const AiProtectionRule rule = ruleFromControls();
  if (!checkAiProtectionRule(rule)) {
    QApplication::beep();
    return;
  }
  // Stored before the base call, which emits accepted and finished: a handler of those may already
  // read rule().
  rule_ = rule;
  QDialog::accept();
}

}  // namespace qv::app
