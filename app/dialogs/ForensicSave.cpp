#include "app/dialogs/ForensicSave.h"

#include <QFileDialog>

#include <utility>

#include "core/forensic/ForensicSession.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {

namespace {

// A warning with an OK button only: the user can only take note.
void showForensicNotice(QWidget* owner, std::u16string title, std::u16string heading, std::u16string text) {
  ui::showOkMessage(owner, title, heading, text, 2);
}

}  // namespace

void refuseInMemoryOnly(QWidget* owner, std::u16string_view what) {
  showForensicNotice(
      owner, u"Forensic Mode - Memory Only", u"Not available in strict Forensic Mode.",
      std::u16string(what) +
          u" would be a file on this computer, and this session is memory only: Varnek does not "
          u"intentionally persist anything here.\n\nTo save Evidence, reports and exports, start "
          u"Varnek with --forensic --output-root <folder> - an approved, existing folder (removable "
          u"media, an evidence volume or share). They are then written only below it.");
}

ForensicSaveDecision chooseForensicSaveLocation(QWidget* owner, std::u16string_view suggestedName,
                                                std::u16string_view extension) {
  const ForensicSession& forensic = forensicSession();
  if (!forensic.active) return {};
  if (forensic.mode != PersistenceMode::RestrictedOutput || forensic.outputRoot.empty()) {
    refuseInMemoryOnly(owner, u"Saving a file");
    return {true, {}};
  }
  std::u16string suffix(extension);
  if (!suffix.empty() && suffix.front() == u'.') suffix.erase(0, 1);
  // The program's own dialog: nothing of the session reaches the desktop's recent items.
  QFileDialog dialog(owner, QStringLiteral("Save Below the Output Root"), ui::toQString(forensic.outputRoot));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!suffix.empty()) {
    dialog.setNameFilters(
        {QStringLiteral("*.%1").arg(ui::toQString(suffix)), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(ui::toQString(suffix));
  }
  if (!suggestedName.empty()) dialog.selectFile(ui::toQString(suggestedName));
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    std::u16string path = ui::fromQString(dialog.selectedFiles().front());
    std::u16string reason;
    if (checkForensicOutput(path, &reason)) return {true, std::move(path)};
    // Anywhere else than below the root is refused; the user may choose again.
    showForensicNotice(owner, u"Forensic Mode - Restricted Output", u"This place is outside the output root.",
                       reason);
  }
  return {true, {}};
}

}  // namespace qv::app
