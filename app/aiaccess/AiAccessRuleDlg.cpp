/*
 * Shows a modal dialog in which the user completes one AI access rule: allow or deny, all files or
 * a filter, kept or for the session only. The caller supplies the starting rule and the texts to
 * show, and gets back a changed copy, or nothing on Cancel. While the dialog is open, updateState
 * derives the explanation and the Ok button from the widgets; only accept writes the choices into
 * the rule. Nothing is stored or put in force here, which is left to the caller.
 */
#include "app/aiaccess/AiAccessRuleDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ai/access/AccessMasks.h"
#include "ui/base/QtText.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

constexpr int kMaxMaskTextLength = 1099;

// Keeps its own copies of the rule and both texts, so the caller's views need not outlive the
// constructor. The widgets belong to their Qt parents, and the pointers below are never deleted by
// hand.
class CAiAccessRuleDlg : public QDialog {
 public:
  CAiAccessRuleDlg(QWidget* parent, const AiAccessRule& rule, std::u16string_view warning,
                   std::u16string_view notice)
      : QDialog(parent), rule_(rule), warning_(warning), notice_(notice) {
    OnInitDialog();
  }

  const AiAccessRule& rule() const { return rule_; }

  void accept() override {
    rule_.deny = !allow_->isChecked();
    // A file rule keeps its kind, masks and recursive flag as given, since the controls for them
    // are hidden.
    if (rule_.kind != AiAccessRule::Kind::File) {
      rule_.kind = matching_->isChecked() ? AiAccessRule::Kind::Filter : AiAccessRule::Kind::Folder;
      rule_.recursive = subfolders_->isChecked();
      // Cleared first, so that a rule turned from Filter into Folder does not keep its former
      // masks.
      rule_.masks.clear();
      if (rule_.kind == AiAccessRule::Kind::Filter) {
        auto masks = parseFileMasks(ui::fromQString(masks_->text().left(kMaxMaskTextLength)));
        // Masks that do not parse keep the dialog open. The rule is partly changed by then, but it
        // is read only after an accepted run, and the next accept sets these fields again.
        if (!masks) {
          QApplication::beep();
          return;
        }
        rule_.masks = std::move(*masks);
      }
    }
    rule_.sessionOnly = session_->isChecked();
    QDialog::accept();
  }

 private:
  void OnInitDialog() {
    const bool fileRule = rule_.kind == AiAccessRule::Kind::File;
    setWindowTitle(rule_.deny ? QStringLiteral("Exclude from AI Access") : QStringLiteral("Allow AI Access"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(fileRule ? QStringLiteral("File:") : QStringLiteral("Folder:"), this));
    auto* path = new QLineEdit(ui::toQString(rule_.path), this);
    path->setReadOnly(true);
    layout->addWidget(path);
    allow_ = new QRadioButton(QStringLiteral("&Allow AI clients to read"), this);
    exclude_ = new QRadioButton(QStringLiteral("E&xclude from AI access (deny)"), this);
    (rule_.deny ? exclude_ : allow_)->setChecked(true);
    layout->addWidget(allow_);
    layout->addWidget(exclude_);
    auto* senseGroup = new QWidget(this);  // the two groups of radio buttons are exclusive apart
    auto* kindLayout = new QVBoxLayout(senseGroup);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    allFiles_ = new QRadioButton(QStringLiteral("All &files"), senseGroup);
    matching_ = new QRadioButton(QStringLiteral("Only files &matching:"), senseGroup);
    (rule_.kind == AiAccessRule::Kind::Filter ? matching_ : allFiles_)->setChecked(true);
    // The default masks are only a suggestion for a rule without any; they reach the rule only if
    // "Only files matching" is chosen.
    masks_ = new QLineEdit(
        rule_.masks.empty() ? QStringLiteral("*.log; *.txt") : ui::toQString(joinWithSemicolons(rule_.masks)),
        senseGroup);
    subfolders_ = new QCheckBox(QStringLiteral("Include &subfolders"), senseGroup);
    subfolders_->setChecked(rule_.recursive);
    for (QWidget* widget : {static_cast<QWidget*>(allFiles_), static_cast<QWidget*>(matching_),
                            static_cast<QWidget*>(masks_), static_cast<QWidget*>(subfolders_)}) {
      kindLayout->addWidget(widget);
    }
    // For a file rule the group is hidden but still built, so updateState and accept can use its
    // widgets without null checks.
    senseGroup->setVisible(!fileRule);
    layout->addWidget(senseGroup);
    auto* keepGroup = new QWidget(this);
    auto* keepLayout = new QVBoxLayout(keepGroup);
    keepLayout->setContentsMargins(0, 0, 0, 0);
    kept_ = new QRadioButton(QStringLiteral("&Keep until I remove it"), keepGroup);
    session_ = new QRadioButton(QStringLiteral("This Varnek &session only"), keepGroup);
    (rule_.sessionOnly ? session_ : kept_)->setChecked(true);
    keepLayout->addWidget(kept_);
    keepLayout->addWidget(session_);
    layout->addWidget(keepGroup);
    meaning_ = new QLabel(this);
    meaning_->setWordWrap(true);
    meaning_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(meaning_);
    warningLabel_ = new QLabel(this);
    warningLabel_->setWordWrap(true);
    understand_ = new QCheckBox(QStringLiteral("I &understand - allow it anyway"), this);
    layout->addWidget(warningLabel_);
    layout->addWidget(understand_);
    const bool warned = !warning_.empty();
    if (warned) warningLabel_->setText(ui::toQString(u"Warning - broad access: " + warning_));
    warningLabel_->setVisible(warned);
    understand_->setVisible(warned);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    // QDialog::accept is virtual, so Ok runs the override above with its mask check.
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(allow_), static_cast<QAbstractButton*>(exclude_),
          static_cast<QAbstractButton*>(allFiles_), static_cast<QAbstractButton*>(matching_),
          static_cast<QAbstractButton*>(understand_)}) {
      // The subfolder box and the keep or session buttons are not connected, because neither the
      // explanation nor the Ok button depends on them.
      connect(button, &QAbstractButton::clicked, this, [this] { updateState(); });
    }
    connect(masks_, &QLineEdit::textChanged, this, [this] { updateState(); });
    ui::prepareDialog(this, true);
    // Comes last because it uses widgets made throughout this method, and it sets the first
    // explanation and Ok state.
    updateState();
  }

  // Works everything out anew from the widgets, so the order in which the user clicks does not
  // matter.
  void updateState() {
    const bool fileRule = rule_.kind == AiAccessRule::Kind::File;
    masks_->setEnabled(!fileRule && matching_->isChecked());
    std::u16string meaning;
    if (allow_->isChecked()) {
      meaning =
          fileRule ? u"AI clients may read exactly this file - not its folder's other files, not its rotated "
                     u"history. "
                   : u"AI clients may list and read the files this rule allows (search, records, evidence) - "
                     u"nothing else on this computer. ";
      meaning +=
          u"Read only: never writing, deleting or running anything. An archive's contents are searched only "
          u"when a search asks for them. A Deny always wins.";
    } else {
      meaning =
          u"AI clients never read, list or count what this excludes - also below a folder they may read "
          u"otherwise.";
    }
    if (!notice_.empty()) meaning += u" " + notice_;
    meaning_->setText(ui::toQString(meaning));
    const bool warned = !warning_.empty();
    // The box applies to Allow only. A tick survives a switch to Exclude and back, as nothing here
    // clears it.
    understand_->setEnabled(allow_->isChecked() && warned);
    // With a warning, Allow without the tick gives false and with it true; Exclude gives true
    // either way, since denying needs no consent to broad access.
    bool ok = !allow_->isChecked() || !warned || understand_->isChecked();
    // The masks count only while their field is enabled, so a bad mask does not block Ok under
    // "All files".
    if (masks_->isEnabled()) ok = ok && parseFileMasks(ui::fromQString(masks_->text())).has_value();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
  }

  // Starts as the caller's rule and becomes the result once accept has run through.
  AiAccessRule rule_;
  std::u16string warning_;
  std::u16string notice_;
  QRadioButton* allow_ = nullptr;
  // Serves display only: accept and updateState read allow_ and take "not allowed" as deny. In the
  // same way kept_ is never read, only session_.
  QRadioButton* exclude_ = nullptr;
  QRadioButton* allFiles_ = nullptr;
  QRadioButton* matching_ = nullptr;
  QLineEdit* masks_ = nullptr;
  QCheckBox* subfolders_ = nullptr;
  QRadioButton* kept_ = nullptr;
  QRadioButton* session_ = nullptr;
  QLabel* meaning_ = nullptr;
  QLabel* warningLabel_ = nullptr;
  QCheckBox* understand_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace

std::optional<AiAccessRule> runAiAccessRuleDlg(QWidget* parent, const AiAccessRule& rule,
                                               std::u16string_view warning, std::u16string_view notice) {
  CAiAccessRuleDlg dialog(parent, rule, warning, notice);
  // Closing the window or pressing Escape counts as Cancel too, and the edited copy is dropped
  // with the dialog.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.rule();
}

}  // namespace qv::app
