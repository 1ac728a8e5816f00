/*
 * Lets the user compose a launch command and shows at once what it means. The two line edits hold
 * the working state: readModel collects them, and refresh derives the hint, command, problem note,
 * summary and Copy button from that model. Typing calls refresh directly, while a preset or the
 * remembered model goes through load, which fills both fields first. Each refresh also stores the
 * model for the next time the dialog opens.
 */
#include "app/forensic/CForensicLaunchDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/forensic/ForensicWidgets.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

// Created from the strict preset on first use and returned by reference, so that refresh can
// overwrite it.
ForensicLaunchModel& rememberedForensicLaunch() {
  static ForensicLaunchModel model = applyForensicLaunchPreset(ForensicLaunchPreset::strict, {});
  return model;
}

CForensicLaunchDlg::CForensicLaunchDlg(QWidget* owner, std::function<void()> help) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Generate Forensic Launch Command"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      forensicWrappedLabel(this,
                           QStringLiteral("Prepare a one-line command here, copy it, then paste and run it "
                                          "in a shell on the computer you investigate - for example in an "
                                          "ssh session. Nothing is started on this computer."),
                           ui::TextRole::Muted));
  auto* form = new QFormLayout;
  preset_ = new QComboBox(this);
  // The order of these items must match the values of ForensicLaunchPreset, because the selected
  // index is cast to that type.
  preset_->addItems({QStringLiteral("Strict Forensic"),
                     QStringLiteral("Forensic + Restricted Evidence Output"),
                     QStringLiteral("Forensic + AI Investigation")});
  form->addRow(QStringLiteral("&Preset:"), preset_);
  executable_ = new QLineEdit(this);
  form->addRow(QStringLiteral("&varnek on the remote computer:"), executable_);
  root_ = new QLineEdit(this);
  form->addRow(QStringLiteral("&Output root (Evidence, reports):"), root_);
  hint_ = forensicWrappedLabel(this, {}, ui::TextRole::Muted);
  form->addRow(QString(), hint_);
  layout->addLayout(form);
  auto* commandLabel = new QLabel(QStringLiteral("Co&mmand:"), this);
  layout->addWidget(commandLabel);
  command_ = forensicReadOnlyText(this, true);
  // Alt+M reaches the command, to select and read it from the keyboard.
  commandLabel->setBuddy(command_);
  command_->setMaximumHeight(80);
  layout->addWidget(command_);
  problem_ = forensicWrappedLabel(this, {}, ui::TextRole::Error);
  layout->addWidget(problem_);
  layout->addWidget(new QLabel(QStringLiteral("What this command means on that computer:"), this));
  summary_ = forensicReadOnlyText(this, false);
  // One tab stop at 74 dialog units (a dialog unit is a quarter of the average character's width),
  // so that every value starts in one column after its label.
  summary_->setTabStopDistance(74.0 * summary_->fontMetrics().averageCharWidth() / 4.0);
  layout->addWidget(summary_);
  auto* buttons = new QDialogButtonBox(this);
  copy_ = buttons->addButton(QStringLiteral("&Copy Command"), QDialogButtonBox::ActionRole);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setDefault(true);
  layout->addWidget(buttons);

  // The model is read and checked again on the click. forensicLaunchProblem converts to true when
  // the model is usable, despite its name.
  connect(copy_, &QPushButton::clicked, this, [this] {
    const ForensicLaunchModel model = readModel();
    if (forensicLaunchProblem(model))
      ui::copyTextToClipboard(composeForensicLaunchCommand(model), u"the forensic launch command", true,
                              false);
  });
  connect(helpButton, &QPushButton::clicked, this, [help] {
    if (help) help();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Qt emits textEdited for the user's typing but not for setText, so load has to call refresh
  // itself.
  connect(executable_, &QLineEdit::textEdited, this, [this] { refresh(); });
  connect(root_, &QLineEdit::textEdited, this, [this] { refresh(); });
  // Qt emits activated only for a choice made by the user, so the setCurrentIndex call below does
  // not apply a preset. The preset is applied on top of the current fields.
  connect(preset_, &QComboBox::activated, this, [this](int index) {
    load(applyForensicLaunchPreset(static_cast<ForensicLaunchPreset>(index), readModel()));
  });
  ui::prepareDialog(this, true);
  // A copy, because load ends in refresh, which assigns to the remembered model.
  const ForensicLaunchModel remembered = rememberedForensicLaunch();
  // The preset itself is not remembered; the entry shown follows from the output root, index 0 for
  // an empty one and index 1 otherwise.
  preset_->setCurrentIndex(remembered.outputRoot.empty() ? 0 : 1);
  load(remembered);
  preset_->setFocus();
}

ForensicLaunchModel CForensicLaunchDlg::readModel() const {
  return {ui::fromQString(executable_->text()), ui::fromQString(root_->text())};
}

void CForensicLaunchDlg::load(const ForensicLaunchModel& model) {
  // While this is set, refresh returns at once, so a model with one new and one old field is never
  // shown or remembered.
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
  // The command is shown even when the model has a problem; only copying it is disabled.
  command_->setPlainText(ui::toQString(composeForensicLaunchCommand(model)));
  const Checked<void> usable = forensicLaunchProblem(model);
  problem_->setText(usable ? QString() : ui::toQString(usable.problem()));
  QString summary;
  // Each pair becomes one line, with a tab after the colon that reaches the tab stop set in the
  // constructor.
  for (const auto& [label, value] : forensicModeSummary(model))
    summary += ui::toQString(label) + QStringLiteral(":\t") + ui::toQString(value) + QStringLiteral("\n");
  summary_->setPlainText(summary);
  copy_->setEnabled(usable.hasValue());
  // Stored even when unusable, so reopening the dialog brings back unfinished input.
  rememberedForensicLaunch() = model;
}

}  // namespace qv::app
