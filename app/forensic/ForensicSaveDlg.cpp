/*
 * Asks for a name below the output root and turns it into a full path that has passed the output
 * check. Each edit or type change resolves the name again, which sets the note and enables or
 * disables Save. Pressing Save resolves once more, asks before replacing, makes the needed folder
 * and only then stores the choice and closes. The notices for refused saves are here too, with
 * their way to the help. The output itself is not written here, so a caller can still check the
 * path before using it.
 */
#include "app/forensic/ForensicSaveDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/commands/CommandIds.h"
#include "app/forensic/ForensicWidgets.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/FileFacts.h"
#include "core/text/find/CaseText.h"
#include "ui/base/QtText.h"
#include "ui/base/RootOwnerCommand.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

constexpr int kSaveHelpButton = 100;
constexpr int kIdReplace = 6;
constexpr std::uint8_t kWarningIcon = 2;

}  // namespace

// Exactly one of path and message is filled on return, and callers take an empty message as
// success. Leading slashes are dropped first, so "/Exports/a" means "Exports/a" below the root and
// not a place at the top of the file system.
ForensicNameResolution resolveForensicSaveName(std::u16string_view typed, std::u16string_view extension) {
  while (!typed.empty() && (typed.front() == u'/' || typed.front() == u'\\')) typed.remove_prefix(1);
  // A trailing separator leaves no last name to save under, so "Exports/" is refused like an empty
  // name.
  if (typed.empty() || typed.back() == u'/' || typed.back() == u'\\')
    return {{}, u"Type a file name (folders below the output root are made as needed: Exports/name.csv)."};
  // A home-relative name would mean a place outside the root to the user who typed it.
  if (typed.front() == u'~')
    return {{}, u"Type the name below the output root, not a full path - Varnek saves only there."};
  std::u16string name(typed);
  // The length test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than the extension. With ".csv", "a.CSV" stays as it is, while "a.txt" becomes
  // "a.txt.csv".
  if (!extension.empty() && (name.size() < extension.size() ||
                             !equalsIgnoreCase(name.substr(name.size() - extension.size()), extension)))
    name += extension;
  const std::u16string path = forensicSession().outputRoot + u"/" + name;
  // The check runs on the joined path, extension included, so it judges the very name that would
  // be written.
  if (const auto admitted = checkForensicOutput(path); !admitted)
    return {{}, u"Not there: " + admitted.problem()};
  return {path, {}};
}

CForensicSaveDlg::CForensicSaveDlg(QWidget* owner, const ForensicSaveRequest& request)
    : QDialog(owner), request_(request) {
  setWindowTitle(ui::toQString(request.title));
  auto* layout = new QVBoxLayout(this);
  auto* intro = forensicWrappedLabel(
      this,
      QStringLiteral(
          "Forensic Mode: Varnek saves only below the output root. This is Varnek's own window - the "
          "desktop's Save dialog is not used, because it would record the folders it shows."),
      ui::TextRole::Muted);
  layout->addWidget(intro);
  auto* form = new QFormLayout;
  auto* root = new QLineEdit(ui::toQString(forensicSession().outputRoot), this);
  root->setReadOnly(true);
  form->addRow(QStringLiteral("Output root:"), root);
  name_ = new QLineEdit(this);
  form->addRow(QStringLiteral("&File name below it:"), name_);
  types_ = new QComboBox(this);
  for (const auto& type : request.types) types_->addItem(ui::toQString(type.label));
  // An index beyond the types falls back to the first one.
  types_->setCurrentIndex(request.typeIndex < request.types.size() ? static_cast<int>(request.typeIndex) : 0);
  form->addRow(QStringLiteral("&Type:"), types_);
  exports_ = new QComboBox(this);
  for (const auto& choice : request.exportChoices) exports_->addItem(ui::toQString(choice));
  exports_->setCurrentIndex(
      request.exportIndex < request.exportChoices.size() ? static_cast<int>(request.exportIndex) : 0);
  // The box is a child of the dialog even when no row holds it, so it must be hidden or it would
  // appear loose over the other widgets.
  if (request.exportChoices.size() >= 2)
    form->addRow(QStringLiteral("&Export:"), exports_);
  else
    exports_->hide();
  layout->addLayout(form);
  note_ = forensicWrappedLabel(this, {}, ui::TextRole::Error);
  layout->addWidget(note_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  save_ = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  save_->setDefault(true);
  layout->addWidget(buttons);
  connect(help, &QPushButton::clicked, this, [this] { showForensicModeHelp(this); });
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the note and the Save button exist, because resolve() uses both. textEdited
  // reports only the user's typing, not setText, which is why the constructor calls resolve()
  // itself at the end.
  connect(name_, &QLineEdit::textEdited, this, [this] { resolve(); });
  connect(types_, &QComboBox::currentIndexChanged, this, [this] { resolve(); });
  ui::prepareDialog(this, true);

  std::u16string proposed = request.folder.empty() ? std::u16string() : request.folder + u"/";
  proposed += request.fileName;
  const std::u16string extension = selectedExtension();
  // Folder "Exports", name "report" and ".csv" show as "Exports/report.csv". Without a proposed
  // name only "Exports/" is shown, and Save stays disabled until a name is typed.
  if (!request.fileName.empty() && !extension.empty() && !proposed.ends_with(extension))
    proposed += extension;
  name_->setText(ui::toQString(proposed));
  resolve();
  name_->setFocus();
}

// An empty type list leaves the box at index -1, which gives no extension.
std::u16string CForensicSaveDlg::selectedExtension() const {
  const int at = types_->currentIndex();
  return at >= 0 && static_cast<std::size_t>(at) < request_.types.size() ? request_.types[at].extension
                                                                         : std::u16string();
}

ForensicNameResolution CForensicSaveDlg::resolve() {
  ForensicNameResolution resolved =
      resolveForensicSaveName(ui::fromQString(name_->text()), selectedExtension());
  note_->setText(ui::toQString(resolved.message));
  save_->setEnabled(resolved.message.empty());
  return resolved;
}

void CForensicSaveDlg::save() {
  // Resolved again at the click, since the folders on disk may have changed since the last edit.
  const ForensicNameResolution resolved = resolve();
  if (!resolved.message.empty()) return;
  const Result<sys::FileFacts> existing = sys::factsOfPath(resolved.path, false, "forensic save");
  // A folder cannot be made where a file already has the name; an existing folder is accepted
  // without a question.
  if (existing && request_.choosesFolder && !existing->isDirectory()) {
    note_->setText(QStringLiteral("A file of this name exists below the output root - type a folder name."));
    return;
  }
  if (existing && !request_.choosesFolder) {
    ui::MessageDlgOptions options;
    options.title = u"Replace File";
    options.heading = u"A file of this name exists below the output root.";
    options.text = resolved.path + u"\n\nReplace it?";
    options.icon = kWarningIcon;
    options.buttons = {{kIdReplace, u"&Replace"}};
    // Any other answer returns to the open window with the typed name kept.
    if (ui::showMessageDlg(this, options).button != kIdReplace) return;
  }
  // For a file the part before the last slash is made: "Exports" below the root for
  // "Exports/a.csv". A slash is sure to be found, because resolving puts one between the root and
  // the name.
  if (!ensureDirectory(request_.choosesFolder ? resolved.path
                                              : resolved.path.substr(0, resolved.path.rfind(u'/')))) {
    note_->setText(QStringLiteral("The folder below the output root could not be made."));
    return;
  }
  choice_.path = resolved.path;
  // Clamped because -1, the index of an empty box, would become a huge unsigned number.
  choice_.typeIndex = static_cast<std::size_t>(std::max(0, types_->currentIndex()));
  // With fewer than two choices the user never saw the box, so the caller's index goes back
  // unchanged.
  choice_.exportIndex = request_.exportChoices.size() >= 2
                            ? static_cast<std::size_t>(exports_->currentIndex())
                            : request_.exportIndex;
  accept();
}

std::optional<ForensicSaveChoice> chooseForensicSavePath(QWidget* owner, const ForensicSaveRequest& request) {
  // The dialog builds its paths from the output root, so it must not open without one.
  if (!forensicSession().hasOutputRoot || request.types.empty()) return std::nullopt;
  CForensicSaveDlg dialog(owner, request);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

void showForensicNotice(QWidget* owner, std::u16string title, std::u16string heading, std::u16string text,
                        std::uint8_t icon) {
  ui::MessageDlgOptions options;
  options.title = std::move(title);
  options.heading = std::move(heading);
  options.text = std::move(text);
  options.icon = icon;
  options.buttons = {{kSaveHelpButton, u"Forensic Mode &Help"}};
  // Help opens only after the notice has closed.
  if (ui::showMessageDlg(owner, options).button == kSaveHelpButton) showForensicModeHelp(owner);
}

void refuseOutsideOutputRoot(QWidget* owner, std::u16string_view reason) {
  showForensicNotice(
      owner, u"Forensic Mode - Restricted Output", u"Not saved there.",
      std::u16string(reason) +
          u"\n\nIn this Forensic Mode session Varnek writes only below the output root, on its "
          u"real location: a path with '..', a link below the root, a file with another hard "
          u"link or a special file is refused.",
      kWarningIcon);
}

void showForensicModeHelp(QWidget* window) {
  // A notice may have no owner; its help button then does nothing.
  if (window != nullptr) ui::postCommandToRootOwner(window, cmd::kForensicModeHelp);
}

}  // namespace qv::app
