/*
 * Builds two dialogs: one shows a session report, the other composes a launch command while the
 * user types. In the launch builder the text fields are the source of truth: readModel takes the
 * model from them, and refresh derives the hint, command, problem note, summary and button state
 * from it. Each refresh also stores the model in a process-wide variable, from which the next
 * builder starts.
 */
#include "app/forensic/ForensicDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

// The owner deletes the widget, as Qt parents do, so callers keep plain pointers.
QPlainTextEdit* readOnlyText(QWidget* owner, bool fixed) {
  auto* edit = new QPlainTextEdit(owner);
  edit->setReadOnly(true);
  if (fixed) edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return edit;
}

QLabel* wrapped(QWidget* owner, const QString& text) {
  auto* label = new QLabel(text, owner);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CForensicReportDlg::CForensicReportDlg(QWidget* owner, std::u16string report, std::u16string intro,
                                       std::function<std::u16string(QWidget*)> save,
                                       std::function<void()> help)
    : QDialog(owner), report_(std::move(report)) {
  // From here on the text is in report_; the parameter has been moved from.
  setWindowTitle(QStringLiteral("Forensic Session Report"));
  auto* layout = new QVBoxLayout(this);
  intro_ = wrapped(this, ui::toQString(intro));
  layout->addWidget(intro_);
  edit_ = readOnlyText(this, true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Only the displayed copy loses its carriage returns, so copying from the button keeps the
  // report's own line ends.
  edit_->setPlainText(ui::toQString(report_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
  save_ = buttons->addButton(QStringLiteral("&Save Report"), QDialogButtonBox::ActionRole);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setDefault(true);
  layout->addWidget(buttons);
  // An empty function has nowhere to save to, and the button shows that by being disabled.
  save_->setEnabled(static_cast<bool>(save));
  connect(copy, &QPushButton::clicked, this,
          [this] { ui::copyTextToClipboard(report_, u"the Forensic Session Report", false, false); });
  connect(save_, &QPushButton::clicked, this, [this, save] {
    // The returned status replaces the intro whether or not the save worked, and the dialog stays
    // open.
    if (save) intro_->setText(ui::toQString(save(this)));
  });
  connect(helpButton, &QPushButton::clicked, this, [help] {
    if (help) help();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(900, 600);
  ui::prepareDialog(this, true);
  edit_->setFocus();
}

// Starts as the strict preset over the default model: executable "varnek" and no output root. It
// is handed out by reference because refresh writes to it, and it has no lock, so it belongs to
// the GUI thread.
ForensicLaunchModel& rememberedForensicLaunch() {
  static ForensicLaunchModel model = applyForensicLaunchPreset(ForensicLaunchPreset::strict, {});
  return model;
}

CForensicLaunchDlg::CForensicLaunchDlg(QWidget* owner, std::function<void()> help) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Generate Forensic Launch Command"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      wrapped(this, QStringLiteral("Prepare a one-line command here, copy it, then paste and run it "
                                   "in a shell on the computer you investigate - for example in an "
                                   "ssh session. Nothing is started on this computer.")));
  auto* form = new QFormLayout;
  preset_ = new QComboBox(this);
  // The order must match the values of ForensicLaunchPreset, since the index of the chosen item is
  // cast straight to it: 0 strict, 1 restricted output, 2 AI investigation.
  preset_->addItems({QStringLiteral("Strict Forensic"),
                     QStringLiteral("Forensic + Restricted Evidence Output"),
                     QStringLiteral("Forensic + AI Investigation")});
  form->addRow(QStringLiteral("&Preset:"), preset_);
  executable_ = new QLineEdit(this);
  form->addRow(QStringLiteral("&varnek on the remote computer:"), executable_);
  root_ = new QLineEdit(this);
  form->addRow(QStringLiteral("&Output root (Evidence, reports):"), root_);
  hint_ = wrapped(this, {});
  form->addRow(QString(), hint_);
  layout->addLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("Co&mmand:"), this));
  command_ = readOnlyText(this, true);
  command_->setMaximumHeight(80);
  layout->addWidget(command_);
  problem_ = wrapped(this, {});
  layout->addWidget(problem_);
  layout->addWidget(new QLabel(QStringLiteral("What this command means on that computer:"), this));
  summary_ = readOnlyText(this, false);
  layout->addWidget(summary_);
  auto* buttons = new QDialogButtonBox(this);
  copy_ = buttons->addButton(QStringLiteral("&Copy Command"), QDialogButtonBox::ActionRole);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setDefault(true);
  layout->addWidget(buttons);

  connect(copy_, &QPushButton::clicked, this, [this] {
    const ForensicLaunchModel model = readModel();
    // Checks the fields again at the click, so an unusable command is not copied even if the
    // button's state were out of step.
    if (forensicLaunchProblem(model).empty())
      ui::copyTextToClipboard(composeForensicLaunchCommand(model), u"the forensic launch command", true,
                              false);
  });
  connect(helpButton, &QPushButton::clicked, this, [help] {
    if (help) help();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited reports typing but not setText, so filling the fields from load does not come back
  // through here.
  connect(executable_, &QLineEdit::textEdited, this, [this] { refresh(); });
  connect(root_, &QLineEdit::textEdited, this, [this] { refresh(); });
  // activated is sent for a user's choice, not for setCurrentIndex, so selecting the initial
  // preset below does not overwrite the remembered fields. The preset is applied to what the
  // fields hold now, which keeps a typed executable.
  connect(preset_, &QComboBox::activated, this, [this](int index) {
    load(applyForensicLaunchPreset(static_cast<ForensicLaunchPreset>(index), readModel()));
  });
  ui::prepareDialog(this, true);
  // A copy, because load ends in refresh, which assigns to the remembered model.
  const ForensicLaunchModel remembered = rememberedForensicLaunch();
  // The model does not record which preset was picked, so it is inferred from the root: after AI
  // Investigation the builder reopens on entry 1, which sets the same fields.
  preset_->setCurrentIndex(remembered.outputRoot.empty() ? 0 : 1);
  load(remembered);
  preset_->setFocus();
}

ForensicLaunchModel CForensicLaunchDlg::readModel() const {
  return {ui::fromQString(executable_->text()), ui::fromQString(root_->text())};
}

void CForensicLaunchDlg::load(const ForensicLaunchModel& model) {
  // Holds refresh back while one field is new and the other still old; otherwise a mixed model
  // could be shown and remembered. One refresh follows when both are set.
  loading_ = true;
  executable_->setText(ui::toQString(model.executable));
  root_->setText(ui::toQString(model.outputRoot));
  loading_ = false;
  refresh();
}

void CForensicLaunchDlg::refresh() {
  if (loading_) return;
  const ForensicLaunchModel model = readModel();
  hint_->setText(
      model.outputRoot.empty()
          ? QStringLiteral("Empty: memory only - nothing is saved on that computer.")
          : QStringLiteral("An existing folder there (removable media, an evidence volume or share)."));
  // The command is shown even while the input has a problem; the note explains it and only copying
  // is blocked.
  command_->setPlainText(ui::toQString(composeForensicLaunchCommand(model)));
  const std::u16string problem = forensicLaunchProblem(model);
  problem_->setText(ui::toQString(problem));
  QString summary;
  // One line per row, label and value parted by a tab.
  for (const auto& [label, value] : forensicModeSummary(model))
    summary += ui::toQString(label) + QStringLiteral(":\t") + ui::toQString(value) + QStringLiteral("\n");
  summary_->setPlainText(summary);
  copy_->setEnabled(problem.empty());
  // Stored without regard to problems, so unfinished input is there again when the builder is next
  // opened.
  rememberedForensicLaunch() = model;
}

}  // namespace qv::app
