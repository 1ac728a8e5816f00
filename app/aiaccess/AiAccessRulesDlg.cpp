/*
 * Shows the list of AI access rules in a modal dialog and gives back the edited list, or nothing
 * after Cancel. runAiAccessRulesDlg moves the caller's list into the dialog, which works on that
 * copy alone, and passes the result through sanitizeAiAccessRules after OK. Row n of the tree
 * stands for rules_[n], and the slots rely on that to find the rule to change. The button slots
 * change rules_ first and then rebuild the rows with fillList, which ends in updateButtons. A
 * ticked check box goes the other way, from the row into rules_.
 */
#include "app/aiaccess/AiAccessRulesDlg.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ai/access/AccessMasks.h"
#include "ai/access/AiAccessRuleChange.h"
#include "ai/access/AiAccessRuleList.h"
#include "app/aiaccess/AiAccessRuleDlg.h"
#include "app/dialogs/TextPromptDlg.h"
#include "app/help/ShellOpenFailure.h"
#include "core/time/TimeValue.h"
#include "os/integration/ShellOpen.h"
#include "sources/file/PathHelpers.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/SessionOnlyTitle.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

// Widths at 96 dpi, one for each column from Rule to Label. OnInitDialog scales them, so the 260
// of Path becomes 390 at 144 dpi. The loop there runs to 5, so a new column needs a new width, a
// new header label and a new bound.
constexpr int kColumnWidths[] = {62, 260, 150, 84, 80};
// At this many rules updateButtons turns off the four adding buttons; editing, removing and
// toggling stay possible.
constexpr std::size_t kMaxRulesInDialog = 256;
constexpr int kMaxChannelText = 255;
// Answers of the allow-or-exclude question. Whatever else comes back, as when the box is closed,
// counts as no answer.
constexpr int kAllowButton = 1001;
constexpr int kExcludeButton = 1002;
constexpr std::u16string_view kEventLogTitle = u"AI Access - systemd journal";

// The files the user picks for exact-file rules; none when the picker is closed.
std::vector<std::u16string> chooseFilesForAiAccess(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Allow AI clients to read exactly these files"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // A dialog that could not be prepared gives the same empty list as a cancelled one, so the
  // caller's loop simply adds nothing.
  if (!ui::prepareFileDialog(parent, dialog) || dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::u16string> files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(ui::fromQString(file));
  return files;
}

// Holds the working copy of the rules and the widgets that show it. The constructor builds the
// whole window, so the object is ready for exec() at once.
class CInvestigationRootsDlg : public QDialog {
 public:
  CInvestigationRootsDlg(QWidget* parent, std::vector<AiAccessRule> rules, std::u16string_view notice)
      : QDialog(parent), rules_(std::move(rules)), notice_(notice) {
    OnInitDialog();
  }

  // Moves the list out, so call it once, after exec() has returned; the rows no longer match
  // rules_ afterwards.
  std::vector<AiAccessRule> takeRules() { return std::move(rules_); }

  // Asks for a channel and its sense; nothing when the user cancels or the name is refused.
  std::optional<std::pair<std::u16string, bool>> editEventLogRule(std::u16string_view channel, bool deny) {
    const auto typed = promptText(this, kEventLogTitle, u"&Channel (\"Journal\"; * and ? for several):",
                                  channel, kMaxChannelText);
    if (!typed) return std::nullopt;
    // The typed name is checked before the question is asked. A refused name shows its problem and
    // ends the edit, so the user has to start again from the list.
    const auto name = checkEventChannelName(*typed);
    ui::MessageDlgOptions options;
    options.title = kEventLogTitle;
    if (!name) {
      options.icon = 2;
      options.text = name.problem();
      options.buttons = {{ui::kIdOk, u"OK"}};
      options.defaultButton = ui::kIdOk;
      options.addCancel = false;
      ui::showMessageDlg(this, options);
      return std::nullopt;
    }
    // Decides the added text, the icon and the default button below. It is tested before the
    // pattern case, so a name that is both gets the security text only.
    const bool security = isSecurityChannel(*name);
    options.heading = u"May AI clients read the systemd journal channel \"" + *name + u"\"?";
    options.text =
        u"Allow: AI clients may read its events (search, query, evidence) - read only. Exclude: never, also "
        u"when "
        u"another rule (a pattern) would allow it.";
    options.icon = 1;
    if (security) {
      options.text +=
          u"\n\nThis log holds this computer's security audit (logins, sudo, authentication). Allow it "
          u"only when an investigation needs it; reading all of it may also need membership of the "
          u"systemd-journal group.";
      options.icon = 2;
    } else if (isChannelPattern(*name)) {
      options.text += u"\n\nA pattern never allows the systemd journal - only a rule that names it does.";
    }
    options.buttons = {{kAllowButton, u"&Allow"}, {kExcludeButton, u"E&xclude"}};
    // Exclude is preselected for an existing exclusion and for a security channel, even one that
    // is allowed now, so pressing Enter never allows such a channel. An ordinary channel with deny
    // false preselects Allow.
    options.defaultButton = deny || security ? kExcludeButton : kAllowButton;
    options.addCancel = false;
    const int answer = ui::showMessageDlg(this, options).button;
    // Neither button pressed means cancelled: the caller then leaves the rules as they were.
    if (answer != kAllowButton && answer != kExcludeButton) return std::nullopt;
    // The second value is true for Exclude, which is the value that goes into the deny field.
    return std::make_pair(*name, answer == kExcludeButton);
  }

 private:
  // Builds the widgets, connects them and fills the list last, because fillList and updateButtons
  // use the list and all nine side buttons without a null check.
  void OnInitDialog() {
    setWindowTitle(QStringLiteral("AI Access Rules"));
    appendSessionOnlyTitle(this);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral(
            "&What AI clients may read (checked = enabled): files and systemd journal channels. Nothing else "
            "is readable; a Deny always wins:"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* row = new QHBoxLayout;
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({QStringLiteral("Rule"), QStringLiteral("Path"), QStringLiteral("Files"),
                            QStringLiteral("Kept"), QStringLiteral("Label")});
    const qreal scale = logicalDpiX() / 96.0;
    for (int column = 0; column < 5; ++column)
      list_->setColumnWidth(column, int(kColumnWidths[column] * scale));
    // Lets the mnemonic in the intro text, Alt+W, move the focus to the list.
    intro->setBuddy(list_);
    row->addWidget(list_, 1);
    auto* side = new QVBoxLayout;
    // Add Folder and Exclude share one slot; the flag becomes the new rule's deny field.
    addFolder_ = addButton(side, u"Add &Folder...", [this] { addFolderRule(false); });
    addFiles_ = addButton(side, u"Add F&iles...", [this] { addFileRules(); });
    addEventLog_ = addButton(side, u"Add Event Lo&g...", [this] { addEventLogRule(); });
    exclude_ = addButton(side, u"E&xclude...", [this] { addFolderRule(true); });
    edit_ = addButton(side, u"&Edit...", [this] { editSelected(); });
    remove_ = addButton(side, u"Re&move", [this] { removeSelected(); });
    disable_ = addButton(side, u"&Disable", [this] { toggleSelected(); });
    label_ = addButton(side, u"&Label...", [this] { labelSelected(); });
    openFolder_ = addButton(side, u"&Open Folder", [this] { openSelectedFolder(); });
    side->addStretch(1);
    row->addLayout(side);
    layout->addLayout(row, 1);
    std::u16string explanation =
        u"Default deny: AI clients (with AI access on) read only what an Allow rule takes - a folder, exact "
        u"files "
        u"or files matching masks, a systemd journal channel - and never what a Deny rule excludes. Read "
        u"only. "
        u"Links that lead out are not followed. Only you change these rules.";
    if (!notice_.empty()) explanation += u" " + notice_;
    auto* note = new QLabel(ui::toQString(explanation), this);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Carries a ticked or cleared check box into rules_. Only column 0 has the box, and changes
    // made while fillList builds the rows are ignored, as they come from rules_ in the first
    // place.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
      if (refilling_ || column != 0) return;
      const int index = list_->indexOfTopLevelItem(item);
      if (index >= 0) rules_[std::size_t(index)].enabled = item->checkState(0) == Qt::Checked;
      updateButtons();
    });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { editSelected(); });
    resize(int(700 * scale), int(420 * scale));
    ui::prepareDialog(this, true);
    // Selects the first rule if there is one; -1 selects nothing and leaves the buttons that need
    // a rule disabled.
    fillList(rules_.empty() ? -1 : 0);
  }

  template <typename Action>
  QPushButton* addButton(QVBoxLayout* side, std::u16string_view text, Action action) {
    auto* button = new QPushButton(ui::toQString(text), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press a
    // focused side button instead of OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    side->addWidget(button);
    return button;
  }

  // The index into rules_ of the selected row, or -1 without a selection. Callers must test for -1
  // before they index.
  int selectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
  }

  // Rebuilds all rows from rules_ in the same order and selects the given row. An index out of
  // range, such as -1, selects nothing. Call it after every change to rules_ made outside the
  // check boxes, or rows and rules drift apart.
  void fillList(int select) {
    // The items are already in the list when their texts and check states are set, so itemChanged
    // fires for them. The flag keeps its handler from writing back into rules_ half way through.
    refilling_ = true;
    list_->setUpdatesEnabled(false);
    list_->clear();
    for (const AiAccessRule& rule : rules_) {
      auto* item = new QTreeWidgetItem(list_);
      item->setText(0, rule.deny ? QStringLiteral("Deny") : QStringLiteral("Allow"));
      item->setText(1, ui::toQString(rule.path));
      item->setText(2, ui::toQString(aiAccessRuleFilesText(rule)));
      item->setText(3, rule.sessionOnly ? QStringLiteral("This session") : QStringLiteral("Until removed"));
      item->setText(4, ui::toQString(rule.label));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, rule.enabled ? Qt::Checked : Qt::Unchecked);
    }
    list_->setUpdatesEnabled(true);
    // The selection signal may call updateButtons from here already; that works because the rows
    // match rules_ again by now.
    if (select >= 0 && select < list_->topLevelItemCount()) {
      list_->setCurrentItem(list_->topLevelItem(select));
      list_->topLevelItem(select)->setSelected(true);
    }
    refilling_ = false;
    updateButtons();
  }

  void updateButtons() {
    const int row = selectedRow();
    const bool selected = row >= 0;
    for (QPushButton* button : {edit_, remove_, disable_, label_}) button->setEnabled(selected);
    // A journal channel has no folder to open. The test for a selection comes first, so rules_ is
    // never indexed with -1.
    openFolder_->setEnabled(selected && !rules_[std::size_t(row)].eventLog);
    const bool room = rules_.size() < kMaxRulesInDialog;
    for (QPushButton* button : {addFolder_, addFiles_, addEventLog_, exclude_}) button->setEnabled(room);
    // The button names what a click will do: an enabled rule offers Disable, a disabled one
    // Enable. Without a selection the last text stays on the greyed button.
    if (selected)
      disable_->setText(rules_[std::size_t(row)].enabled ? QStringLiteral("&Disable")
                                                         : QStringLiteral("&Enable"));
  }

  // Rebuilds the list and selects the rule with this id. An empty id matches no rule, not even one
  // without an id, so nothing is selected then.
  void selectRuleById(const std::u16string& id) {
    int index = -1;
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      if (!id.empty() && rules_[i].id == id) index = int(i);
    }
    fillList(index);
  }

  // Common end of adding a folder, an exclusion or a file. When the list does not take the rule, a
  // beep tells the user and the rule named by existingRuleId is selected instead, so they see what
  // is already there.
  void addRule(AiAccessRule rule) {
    const AiAccessRuleChange change =
        addAiAccessRule(rules_, std::move(rule), static_cast<std::uint64_t>(preciseNow()));
    if (!change.added) QApplication::beep();
    selectRuleById(change.added ? change.id : change.existingRuleId);
  }

  // Opens the single-rule dialog on a copy; the caller stores the result. A rule for one exact
  // file gets no broad access warning, while folder and filter rules get whatever
  // broadAccessWarning finds for the path, or an empty text.
  std::optional<AiAccessRule> editPathRule(const AiAccessRule& rule) {
    std::u16string warning;
    if (rule.kind != AiAccessRule::Kind::File) warning = broadAccessWarning(rule.path).value_or(u"");
    return runAiAccessRuleDlg(this, rule, warning, notice_);
  }

  void addFolderRule(bool deny) {
    const auto folder = ui::chooseFolder(
        this, deny ? u"Exclude a folder from AI access" : u"Allow AI clients to read a folder");
    if (!folder) return;
    AiAccessRule rule;
    rule.path = *folder;
    rule.deny = deny;
    // The picked folder becomes a rule only after the rule dialog is confirmed too; Cancel in
    // either one adds nothing.
    if (auto edited = editPathRule(rule)) addRule(std::move(*edited));
  }

  // Adds one rule per picked file without opening the rule dialog. Each goes through addRule, so
  // one that is not added beeps by itself and the others still go in; the selection ends on the
  // last file's rule.
  void addFileRules() {
    for (std::u16string& file : chooseFilesForAiAccess(this)) {
      AiAccessRule rule;
      rule.path = std::move(file);
      rule.kind = AiAccessRule::Kind::File;
      rule.recursive = false;
      addRule(std::move(rule));
    }
  }

  void addEventLogRule() {
    // Starts with the journal's own name and Allow as the proposal.
    const auto answer = editEventLogRule(u"Journal", false);
    if (!answer) return;
    const AiAccessRuleChange change = addEventLogAccessRule(rules_, answer->second, answer->first,
                                                            static_cast<std::uint64_t>(preciseNow()));
    if (!change.added) QApplication::beep();
    selectRuleById(change.added ? change.id : change.existingRuleId);
  }

  // Edits the selected rule in place and keeps its row. Cancel returns before the list is rebuilt.
  void editSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    AiAccessRule& rule = rules_[std::size_t(row)];
    if (rule.eventLog) {
      const auto answer = editEventLogRule(rule.path, rule.deny);
      if (!answer) return;
      // Only the path and the sense change; the rule keeps its id, label and enabled state.
      rule.path = answer->first;
      rule.deny = answer->second;
    } else if (auto edited = editPathRule(rule)) {
      rules_[std::size_t(row)] = std::move(*edited);
    } else {
      return;
    }
    fillList(row);
  }

  void removeSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    rules_.erase(rules_.begin() + row);
    // Selects the rule that moved up into the gap, or the new last one. Removing row 2 of three
    // leaves two rules and selects row 1; removing the only rule gives -1. The size is cast to int
    // first, because an unsigned 0 - 1 would wrap.
    fillList(std::min(row, int(rules_.size()) - 1));
  }

  void toggleSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    // Only rules_ is changed here; the check box follows when fillList draws the row again.
    rules_[std::size_t(row)].enabled = !rules_[std::size_t(row)].enabled;
    fillList(row);
  }

  void labelSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    AiAccessRule& rule = rules_[std::size_t(row)];
    const auto label = promptText(this, u"AI Access Rule", u"&Label (optional) for " + rule.path + u":",
                                  rule.label, int(kMaxAiAccessRuleLabel));
    if (!label) return;
    // Cuts the label to the limit in UTF-16 units, whatever the prompt let through. A shorter text
    // stays whole, and an empty one clears the label.
    rule.label = label->substr(0, kMaxAiAccessRuleLabel);
    fillList(row);
  }

  void openSelectedFolder() {
    const int row = selectedRow();
    if (row < 0 || rules_[std::size_t(row)].eventLog) return;
    const AiAccessRule& rule = rules_[std::size_t(row)];
    // An exact-file rule opens the folder that holds the file; folder and filter rules already
    // have a folder as their path.
    const std::u16string folder = rule.kind == AiAccessRule::Kind::File ? parentPath(rule.path) : rule.path;
    if (const Checked<void> opened = shellOpen(folder); !opened)
      showShellOpenFailure(this, u"The folder could not be opened", opened.problem(), u"The folder", folder);
  }

  std::vector<AiAccessRule> rules_;
  std::u16string notice_;
  QTreeWidget* list_ = nullptr;
  // True while fillList builds the rows; see the itemChanged handler.
  bool refilling_ = false;
  QPushButton* addFolder_ = nullptr;
  QPushButton* addFiles_ = nullptr;
  QPushButton* addEventLog_ = nullptr;
  QPushButton* exclude_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* disable_ = nullptr;
  QPushButton* label_ = nullptr;
  QPushButton* openFolder_ = nullptr;
};

}  // namespace

// The text of the Files column. A journal rule is recognised by its flag before kind is looked at,
// so its kind has no effect on the text. A recursive folder rule reads "all, with subfolders".
std::u16string aiAccessRuleFilesText(const AiAccessRule& rule) {
  if (rule.eventLog)
    return isChannelPattern(rule.path) ? u"systemd journal channels (pattern)" : u"systemd journal channel";
  switch (rule.kind) {
    case AiAccessRule::Kind::File:
      return u"this file";
    case AiAccessRule::Kind::Filter:
      return joinWithSemicolons(rule.masks) + (rule.recursive ? u", with subfolders" : u", folder only");
    case AiAccessRule::Kind::Folder:
      break;
  }
  return rule.recursive ? u"all, with subfolders" : u"all, folder only";
}

std::optional<std::vector<AiAccessRule>> runAiAccessRulesDlg(QWidget* parent, std::vector<AiAccessRule> rules,
                                                             std::u16string_view notice) {
  CInvestigationRootsDlg dialog(parent, std::move(rules), notice);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The cleaned list can differ from the rows last shown, so callers should store this result and
  // not assume that it matches the dialog.
  return sanitizeAiAccessRules(dialog.takeRules());
}

}  // namespace qv::app
