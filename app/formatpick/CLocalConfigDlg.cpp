/*
 * Edits a folder's configuration in a modal dialog: a default format, an ordered list of rules and
 * the root flag. Rule edits go straight into config_, the dialog's own copy, after which the rule
 * tree is rebuilt from it, so tree rows and config_.rules share their indexes. The default format
 * and the root flag stay in their widgets until saving. onSave() then merges them and copies the
 * whole into result_, while cancelling drops everything.
 */
#include "app/formatpick/CLocalConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "app/formatpick/CLocalRuleDlg.h"
#include "formats/folderconfig/FolderConfigFile.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

// Builds the widgets, fills them from config_, and connects the signals last, so that filling does
// not trigger the handlers.
CLocalConfigDlg::CLocalConfigDlg(QWidget* parent, std::u16string folder, LocalConfig config, bool exists,
                                 std::vector<FormatPickChoice> choices)
    : QDialog(parent), folder_(std::move(folder)), config_(std::move(config)), choices_(std::move(choices)) {
  setWindowTitle(QStringLiteral("Local Configuration"));
  auto* layout = new QVBoxLayout(this);
  auto* folderLabel = new QLabel(ui::toQString(u"Folder: " + folder_), this);
  // Plain text keeps a folder name with markup characters from being rendered as rich text.
  folderLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(folderLabel);
  auto* defaultLabel = new QLabel(QStringLiteral("&Default format:"), this);
  layout->addWidget(defaultLabel);
  defaults_ = new QComboBox(this);
  defaultLabel->setBuddy(defaults_);
  layout->addWidget(defaults_);
  auto* rulesLabel =
      new QLabel(QStringLiteral("&Rules - when several match a file, the last one wins:"), this);
  layout->addWidget(rulesLabel);
  auto* rulesRow = new QHBoxLayout;
  rules_ = new QTreeWidget(this);
  rules_->setRootIsDecorated(false);
  rules_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rules_->setHeaderLabels({QStringLiteral("Match"), QStringLiteral("Format")});
  rules_->header()->resizeSection(0, 150);
  rules_->header()->resizeSection(1, 240);
  rulesLabel->setBuddy(rules_);
  rulesRow->addWidget(rules_, 1);
  auto* buttonColumn = new QVBoxLayout;
  // Makes a button and adds it to the column at once, so the order of the calls below is the order
  // on screen.
  const auto button = [&](const char* text) {
    auto* made = new QPushButton(QString::fromUtf8(text), this);
    buttonColumn->addWidget(made);
    return made;
  };
  add_ = button("&Add...");
  edit_ = button("&Edit...");
  remove_ = button("Re&move");
  up_ = button("Move &Up");
  down_ = button("Move Do&wn");
  buttonColumn->addStretch(1);
  rulesRow->addLayout(buttonColumn);
  layout->addLayout(rulesRow, 1);
  root_ = new QCheckBox(
      QStringLiteral("R&oot configuration - .varnek files in the folders above are not used"), this);
  root_->setChecked(config_.root);
  layout->addWidget(root_);
  note_ = new QLabel(this);
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);
  note_->setText(ui::toQString(
      (exists ? std::u16string(u"Settings this version does not know are kept when you save.")
              : u"There is no .varnek here yet: Save creates " + folderConfigPath(folder_) + u".") +
      u" A .varnek only describes formats; nothing in it is ever run."));
  layout->addWidget(note_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  save->setDefault(true);
  save->setAutoDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);

  // Combo rows and defaultEntries_ grow together; row 0 is the empty entry, and choice 0 lands in
  // row 1.
  defaultEntries_.emplace_back(std::nullopt);
  defaults_->addItem(QStringLiteral("(none - inherited / detected)"));
  // An empty text means no default is set and is not parsed.
  const std::optional<FormatReference> configured =
      config_.defaultFormat.empty() ? std::nullopt : formatIdFromText(config_.defaultFormat);
  bool listed = false;
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    defaultEntries_.emplace_back(choices_[i].format);
    defaults_->addItem(ui::toQString(formatChoiceText(choices_, i, choices_[i].format)));
    listed = listed || (configured && sameFormat(*configured, choices_[i].format));
  }
  // A configured format that is not among the choices gets its own row, so that saving without
  // touching the list keeps it.
  if (configured && !listed) {
    defaultEntries_.emplace_back(*configured);
    defaults_->addItem(ui::toQString(formatChoiceName(choices_, *configured)));
  }
  int selected = 0;
  // Starts at 1 because the entry at 0 is empty and must not be dereferenced. With no configured
  // format the loop does not run and row 0 is selected.
  for (std::size_t i = 1; configured && i < defaultEntries_.size(); ++i) {
    if (sameFormat(*defaultEntries_[i], *configured)) {
      selected = static_cast<int>(i);
      break;
    }
  }
  defaults_->setCurrentIndex(selected);
  // Selects no rule at first, so only Add can be enabled when the dialog opens.
  fillRules(-1);

  connect(buttons, &QDialogButtonBox::accepted, this, [this] { onSave(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(rules_, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
  connect(rules_, &QTreeWidget::itemDoubleClicked, this, [this] { editRule(); });
  connect(add_, &QPushButton::clicked, this, [this] { addRule(); });
  connect(edit_, &QPushButton::clicked, this, [this] { editRule(); });
  connect(remove_, &QPushButton::clicked, this, [this] { removeRule(); });
  connect(up_, &QPushButton::clicked, this, [this] { moveRule(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { moveRule(1); });
  defaults_->setFocus();
  resize(600, 480);
  ui::prepareDialog(this, true);
}

// Rebuilds the tree from config_.rules after every change and then restores the selection; -1 or a
// row past the end selects nothing.
void CLocalConfigDlg::fillRules(int selected) {
  rules_->clear();
  for (const LocalConfigRule& rule : config_.rules) {
    const std::optional<FormatReference> format = formatIdFromText(rule.format);
    // A format text that cannot be parsed is shown as it was written, so the rule remains visible
    // and can be edited.
    const std::u16string name = format ? formatChoiceName(choices_, *format) : rule.format;
    rules_->addTopLevelItem(new QTreeWidgetItem({ui::toQString(rule.match), ui::toQString(name)}));
  }
  if (selected >= 0 && selected < rules_->topLevelItemCount())
    rules_->setCurrentItem(rules_->topLevelItem(selected));
  // Needed even though selection changes also call it: with no row selected there may be no
  // signal, and the number of rules may have changed.
  updateButtons();
}

int CLocalConfigDlg::currentRule() const {
  QTreeWidgetItem* current = rules_->currentItem();
  return current != nullptr ? rules_->indexOfTopLevelItem(current) : -1;
}

// With 3 rules, row 0 can only move down, row 2 only up and row 1 both ways. With none selected,
// only Add can be enabled.
void CLocalConfigDlg::updateButtons() {
  const int row = currentRule();
  const int count = static_cast<int>(config_.rules.size());
  edit_->setEnabled(row >= 0);
  remove_->setEnabled(row >= 0);
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row + 1 < count);
  add_->setEnabled(config_.rules.size() < kMaxRules);
}

// Gives up at the rule limit, and also without choices, since the first choice is the format
// proposed to the user.
void CLocalConfigDlg::addRule() {
  if (config_.rules.size() >= kMaxRules || choices_.empty()) return;
  const std::optional<LocalRuleChoice> made =
      runLocalRuleDlg(this, folder_, u"*.log", choices_[0].format, choices_);
  if (!made) return;
  // Goes to the end of the list, where it takes precedence over earlier rules that match the same
  // file. The empty node means that it carries no extra JSON.
  config_.rules.push_back(LocalConfigRule{made->pattern, formatIdText(made->format), JsonNode()});
  fillRules(static_cast<int>(config_.rules.size()) - 1);
}

// Also reached by a double click, so it checks the selection itself and does not rely on the
// button state.
void CLocalConfigDlg::editRule() {
  const int row = currentRule();
  if (row < 0) return;
  LocalConfigRule& rule = config_.rules[static_cast<std::size_t>(row)];
  // A format text that cannot be parsed opens the dialog on the text format. The stored text is
  // replaced only if the user confirms.
  const FormatReference format = formatIdFromText(rule.format).value_or(FormatReference{kFormatText, {}});
  const std::optional<LocalRuleChoice> made = runLocalRuleDlg(this, folder_, rule.match, format, choices_);
  if (!made) return;
  // Just the pattern and the format are replaced; whatever else the rule carries stays with it.
  rule.match = made->pattern;
  rule.format = formatIdText(made->format);
  fillRules(row);
}

void CLocalConfigDlg::removeRule() {
  const int row = currentRule();
  if (row < 0) return;
  config_.rules.erase(config_.rules.begin() + row);
  // Selects the rule that moved into the gap, or the new last one: removing row 2 of 3 gives
  // min(2, 1) = 1. Removing the sole rule gives -1, no selection.
  fillRules(std::min(row, static_cast<int>(config_.rules.size()) - 1));
}

// Step is -1 for up and 1 for down. Moving changes the meaning and not just the display, because a
// later rule wins over an earlier one.
void CLocalConfigDlg::moveRule(int step) {
  const int row = currentRule();
  if (row < 0) return;
  const int other = row + step;
  if (other < 0 || other >= static_cast<int>(config_.rules.size())) return;
  std::swap(config_.rules[static_cast<std::size_t>(row)], config_.rules[static_cast<std::size_t>(other)]);
  // Selects the new position so that the selection follows the rule and repeated clicks keep
  // moving it: row 2 with step -1 ends up selected in row 1.
  fillRules(other);
}

// Merges the two widgets not tracked in config_ and then publishes the copy; result_ stays empty
// until this has run.
void CLocalConfigDlg::onSave() {
  const int row = defaults_->currentIndex();
  const std::optional<FormatReference> chosen =
      row >= 0 && static_cast<std::size_t>(row) < defaultEntries_.size()
          ? defaultEntries_[static_cast<std::size_t>(row)]
          : std::nullopt;
  // Row 0 holds no format and so clears the default to an empty text.
  config_.defaultFormat = chosen ? formatIdText(*chosen) : std::u16string();
  // Must be compared before the next line overwrites the old value. An untouched box leaves
  // rootGiven as it was loaded.
  if (root_->isChecked() != config_.root) config_.rootGiven = true;
  config_.root = root_->isChecked();
  result_ = config_;
  accept();
}

std::optional<LocalConfig> runLocalConfigDlg(QWidget* parent, std::u16string folder, LocalConfig config,
                                             bool exists, std::vector<FormatPickChoice> choices) {
  CLocalConfigDlg dialog(parent, std::move(folder), std::move(config), exists, std::move(choices));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.result();
}

}  // namespace qv::app
