/*
 * Asks for the path of a search file and makes file names out of free text. When saving, the
 * forensic choice of a location comes first, and Qt's dialog runs if that leaves the matter open.
 * A cancelled dialog gives an empty path. The two functions share no state.
 */
#include "app/searches/SearchDialogs.h"

#include <QFileDialog>

#include <vector>

#include "app/forensic/ForensicSave.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"

namespace qv::app {

std::u16string showFileDialog(QWidget* owner, bool save, const SearchFileKind& kind,
                              const std::u16string& suggested) {
  // "*.vnksearch.json" proposes "vnksearch.json".
  const std::u16string extension =
      kind.pattern.starts_with(u"*.") ? kind.pattern.substr(2) : std::u16string();
  if (save) {
    // A decided answer is final and returned as it is, even when its path is empty; otherwise the
    // ordinary dialog follows.
    if (ForensicSaveDecision forensic = chooseForensicSaveLocation(owner, suggested, extension);
        forensic.decided)
      return std::move(forensic.path);
  }
  const QString filter = QStringLiteral("%1 (%2);;All files (*)")
                             .arg(ui::toQString(kind.filterName), ui::toQString(kind.pattern));
  QFileDialog dialog(owner, save ? QStringLiteral("Save As") : QStringLiteral("Open"), QString(), filter);
  if (!save && !ui::prepareFileDialog(owner, dialog)) return {};
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!extension.empty()) dialog.setDefaultSuffix(ui::toQString(extension));
  if (!suggested.empty()) dialog.selectFile(ui::toQString(suggested));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return ui::fromQString(dialog.selectedFiles().front());
}

std::u16string safeFileName(std::u16string_view text) {
  constexpr std::size_t kMaxLength = 80;
  std::u16string name;
  for (const char16_t c : text) {
    const bool refused = c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
    name.push_back(refused ? u'-' : c);
  }
  // Cut before trimming, because the cut can itself leave a blank or dot at the end. A text of
  // three question marks gives "---", not the fallback name.
  if (name.size() > kMaxLength) name.resize(kMaxLength);
  while (!name.empty() && (name.back() == u' ' || name.back() == u'.')) name.pop_back();
  return name.empty() ? std::u16string(u"Search results") : name;
}

}  // namespace qv::app
