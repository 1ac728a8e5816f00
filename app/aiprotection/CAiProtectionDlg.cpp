/*
 * Edits the user's data protection rules on a copy and shows live what they do to a sample text.
 * The list holds the built-in rules first and the user's after them, so row numbers and indexes
 * into rules_ differ by the number of built-in rules. Each edit changes rules_ and calls fillList,
 * which ends in updateButtons, where the preview is computed again. OK goes through accept(),
 * which lets the dialog close only if the enabled rules compile.
 */
#include "app/aiprotection/CAiProtectionDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiProtectionRulesFile.h"
#include "app/aiprotection/AiProtectionPreview.h"
#include "app/aiprotection/CAiProtectionRuleDlg.h"
#include "core/base/Format.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/lists/ColumnFit.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

constexpr int kProtectionColumnWidths[] = {200, 110, 70, 70};

constexpr std::u16string_view kProtectionIntro =
    u"Everything Varnek sends to AI clients passes these rules first - records, fields, search results, "
    u"aggregations, errors. Searches still use the original data. The built-in rules are always applied; add "
    u"your "
    u"own for what only you know is sensitive. AI clients cannot change these rules.";

// A seven-character password and a token shaped like a JWT (parts of 20, 15 and 4 characters).
constexpr std::u16string_view kProtectionSample =
    u"2026-03-14 09:12:44 INFO login user=bob password=Tr0ub4d Authorization: Bearer "
    u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln ip=10.20.30.40";

// Finds an id that no rule in the list uses, starting at the count plus one. With rule-1 and
// rule-3 left, it tries rule-3, finds it taken and returns rule-4. The list is finite, so the loop
// ends.
std::u16string nextRuleId(const std::vector<AiProtectionRule>& rules) {
  for (std::size_t number = rules.size() + 1;; ++number) {
    const std::u16string id = format(u"rule-{}", number);
    if (std::none_of(rules.begin(), rules.end(), [&](const AiProtectionRule& r) { return r.id == id; }))
      return id;
  }
}

}  // namespace

CAiProtectionDlg::CAiProtectionDlg(QWidget* parent, std::vector<AiProtectionRule> rules,
                                   std::u16string_view problem)
    : QDialog(parent), rules_(std::move(rules)), problem_(problem) {
  OnInitDialog();
}

// Order matters here: list_ must exist before its viewport is filtered, and the buttons, sample_
// and preview_ before fillList, whose updateButtons uses them all.
void CAiProtectionDlg::OnInitDialog() {
  setWindowTitle(QStringLiteral("AI Data Protection"));
  appendSessionOnlyTitle(this);
  auto* layout = new QVBoxLayout(this);
  intro_ = new QLabel(this);
  intro_->setWordWrap(true);
  // A non-empty problem_ replaces the usual introduction, so the user learns first why the stored
  // rules do not work.
  intro_->setText(ui::toQString(
      problem_.empty() ? std::u16string(kProtectionIntro)
                       : u"Your stored rules cannot be used (AI answers are refused until you fix them): " +
                             problem_ + u" OK keeps the rules shown."));
  layout->addWidget(intro_);
  auto* row = new QHBoxLayout;
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHeaderLabels({QStringLiteral("Rule"), QStringLiteral("Kind"), QStringLiteral("Replace with"),
                          QStringLiteral("State")});
  const qreal scale = logicalDpiX() / 96.0;
  // Resize events go to the viewport and not to this dialog, so eventFilter has to be installed on
  // it to see them.
  list_->viewport()->installEventFilter(this);
  row->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  const auto makeButton = [&](const char* text, auto action) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    side->addWidget(button);
    return button;
  };
  add_ = makeButton("&Add...", [this] { addRule(); });
  edit_ = makeButton("&Edit...", [this] { editRule(); });
  remove_ = makeButton("Re&move", [this] { removeRule(); });
  disable_ = makeButton("&Disable", [this] { toggleRule(); });
  side->addStretch(1);
  row->addLayout(side);
  layout->addLayout(row, 1);
  auto* tryLabel = new QLabel(QStringLiteral("&Try it - text as a log might hold it:"), this);
  sample_ = new QPlainTextEdit(ui::toQString(kProtectionSample), this);
  tryLabel->setBuddy(sample_);
  layout->addWidget(tryLabel);
  layout->addWidget(sample_);
  layout->addWidget(new QLabel(QStringLiteral("What an AI client receives:"), this));
  preview_ = new QPlainTextEdit(this);
  preview_->setReadOnly(true);
  layout->addWidget(preview_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { editRule(); });
  // The sample was filled before this connection, so its first text does not trigger an update
  // while the window is still being built.
  connect(sample_, &QPlainTextEdit::textChanged, this, [this] { updateButtons(); });
  // 470 by 280 dialog units at a 9-point font: wide enough for the four columns and their texts.
  resize(int(830 * scale), int(520 * scale));
  ui::prepareDialog(this, true);
  fillList(-1);
}

bool CAiProtectionDlg::eventFilter(QObject* watched, QEvent* event) {
  // The list's room is known only once laid out: the columns are fitted to it again.
  if (event->type() == QEvent::Resize && list_ != nullptr && watched == list_->viewport())
    ui::fitColumnsWithin(*list_, *list_->header(), kProtectionColumnWidths);
  return QDialog::eventFilter(watched, event);
}

// Rebuilds all rows and selects one by its row number in the whole list, built-in rules included;
// -1 selects none. Callers with an index into rules_ must add the number of built-in rules first.
void CAiProtectionDlg::fillList(int select) {
  list_->setUpdatesEnabled(false);
  list_->clear();
  const auto addRow = [this](const AiProtectionRule& rule, std::u16string_view state) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, ui::toQString(rule.name));
    item->setText(1, ui::toQString(aiProtectionKindWords(rule.kind)));
    item->setText(2, ui::toQString(rule.replacement));
    item->setText(3, ui::toQString(state));
  };
  for (const AiProtectionRule& rule : builtinRedactionRules()) addRow(rule, u"Built-in");
  for (const AiProtectionRule& rule : rules_) addRow(rule, rule.enabled ? u"Enabled" : u"Disabled");
  list_->setUpdatesEnabled(true);
  // The given widths, except that "Replace with" (70 px) is too narrow for its own header.
  ui::fitColumnsWithin(*list_, *list_->header(), kProtectionColumnWidths);
  if (select >= 0 && select < list_->topLevelItemCount()) {
    list_->setCurrentItem(list_->topLevelItem(select));
    list_->scrollToItem(list_->topLevelItem(select));
  }
  updateButtons();
}

// The index into rules_ of the selected row, or -1 when nothing or a built-in rule is selected. If
// there were 5 built-in rules, row 6 would give 1, and row 2 would give -3 and so -1. This is what
// keeps built-in rules from being edited, removed or disabled.
int CAiProtectionDlg::selectedUserRule() const {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return -1;
  const int row = list_->indexOfTopLevelItem(selected.front()) - int(builtinRedactionRules().size());
  return row >= 0 && row < int(rules_.size()) ? row : -1;
}

// Brings buttons and preview in line with rules_, the selection and the sample. It runs after each
// rebuild, selection change and keystroke in the sample.
void CAiProtectionDlg::updateButtons() {
  const int user = selectedUserRule();
  for (QPushButton* button : {edit_, remove_, disable_}) button->setEnabled(user >= 0);
  add_->setEnabled(rules_.size() < kMaxAiProtectionRules);
  if (user >= 0)
    disable_->setText(rules_[std::size_t(user)].enabled ? QStringLiteral("&Disable")
                                                        : QStringLiteral("&Enable"));
  // Compiles the enabled rules anew each time; if that fails, the preview shows the reason instead
  // of the text.
  preview_->setPlainText(ui::toQString(previewAiProtection(rules_, ui::fromQString(sample_->toPlainText()))));
}

void CAiProtectionDlg::addRule() {
  if (rules_.size() >= kMaxAiProtectionRules) return;
  AiProtectionRule rule;
  // The id is chosen before the dialog opens; a cancelled dialog uses none up, as the rule is
  // stored only after OK.
  rule.id = nextRuleId(rules_);
  rule.name = u"My rule";
  rule.kind = AiProtectionRule::Kind::Literal;
  CAiProtectionRuleDlg dialog(this, std::move(rule));
  if (dialog.exec() != QDialog::Accepted) return;
  rules_.push_back(dialog.rule());
  // Selects the new rule, which is the last row.
  fillList(int(builtinRedactionRules().size() + rules_.size()) - 1);
}

void CAiProtectionDlg::editRule() {
  const int user = selectedUserRule();
  if (user < 0) return;
  // The dialog gets the rule's present state; the stored one is replaced only after OK.
  CAiProtectionRuleDlg dialog(this, rules_[std::size_t(user)]);
  if (dialog.exec() != QDialog::Accepted) return;
  rules_[std::size_t(user)] = dialog.rule();
  fillList(int(builtinRedactionRules().size()) + user);
}

void CAiProtectionDlg::removeRule() {
  const int user = selectedUserRule();
  if (user < 0) return;
  rules_.erase(rules_.begin() + user);
  const int left = int(rules_.size());
  // Selects the next rule, or the new last one. Removing index 2 of three user rules leaves two
  // and selects index 1. When none is left, nothing is selected, rather than a built-in row.
  fillList(left == 0 ? -1 : int(builtinRedactionRules().size()) + std::min(user, left - 1));
}

void CAiProtectionDlg::toggleRule() {
  const int user = selectedUserRule();
  if (user < 0) return;
  rules_[std::size_t(user)].enabled = !rules_[std::size_t(user)].enabled;
  fillList(int(builtinRedactionRules().size()) + user);
}

// The OK button is connected to QDialog::accept, which is virtual, so the click arrives here.
// Rules that do not compile keep the dialog open, with the reason in place of the introduction.
void CAiProtectionDlg::accept() {
  std::vector<AiProtectionRule> enabled;
  // Only enabled rules are checked: a rule that does not compile can still be kept by disabling
  // it.
  std::copy_if(rules_.begin(), rules_.end(), std::back_inserter(enabled),
               [](const AiProtectionRule& r) { return r.enabled; });
  if (const auto compiled = compileAiDataProtection(enabled); !compiled) {
    intro_->setText(ui::toQString(u"Cannot be used: " + compiled.problem()));
    QApplication::beep();
    return;
  }
  QDialog::accept();
}

std::optional<std::vector<AiProtectionRule>> runAiProtectionDlg(QWidget* parent,
                                                                std::vector<AiProtectionRule> rules,
                                                                std::u16string_view problem) {
  CAiProtectionDlg dialog(parent, std::move(rules), problem);
  // Cancel drops the edited copy; the caller's stored rules are untouched.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.takeRules();
}

}  // namespace qv::app
