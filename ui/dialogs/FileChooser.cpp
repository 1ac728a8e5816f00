/*
 * Runs the file and folder dialogs and returns the chosen path. The chooseFile overloads feed one
 * another: name and pattern become one filter string, that becomes a filter list, and the list
 * version shows the dialog. Both choosers call prepareFileDialog before setting anything else, and
 * a declined warning, a cancelled dialog and an empty selection all come back as nullopt.
 */
#include "ui/dialogs/FileChooser.h"

#include <QFileInfo>

#include "core/forensic/ForensicSession.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/OpenDialogTraces.h"

namespace qv::ui {

// For a file "/var/log/a.log" this gives "/var/log", and for a bare "a.log" nothing. The part
// before the slash is not checked for existence; chooseFile does that before using it.
std::u16string startFolderOf(std::u16string_view initialPath) {
  if (initialPath.empty()) return {};
  if (QFileInfo(toQString(initialPath)).isDir()) return std::u16string(initialPath);
  const std::size_t slash = initialPath.find_last_of(u"/\\");
  if (slash == std::u16string_view::npos) return {};
  // "/x.log" starts in the root.
  return std::u16string(initialPath.substr(0, slash == 0 ? 1 : slash));
}

QString nameFilterOf(std::u16string_view name, std::u16string_view patterns) {
  QString list = toQString(patterns);
  // Qt splits the patterns within the parentheses at spaces. A trailing ";" turns into a space
  // that trimmed() then drops.
  list.replace(u';', u' ');
  return toQString(name) + QStringLiteral(" (") + list.trimmed() + u')';
}

bool prepareFileDialog(QWidget* owner, QFileDialog& dialog) {
  // Asked before the dialog is touched; on false the caller must not show it.
  if (!warnOpenDialogTraces(owner)) return false;
  // The desktop's own dialog would add the choice to its recent items; the program's does not.
  if (forensicSession().active) dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  return true;
}

std::optional<std::u16string> chooseFile(QWidget* owner, std::u16string_view title,
                                         std::u16string_view initialPath, std::u16string_view filterName,
                                         std::u16string_view filterPattern) {
  // Both halves are needed to form a filter; if either is empty, the empty QString tells the next
  // overload to set none.
  return chooseFile(
      owner, title, initialPath,
      !filterName.empty() && !filterPattern.empty() ? nameFilterOf(filterName, filterPattern) : QString());
}

std::optional<std::u16string> chooseFile(QWidget* owner, std::u16string_view title,
                                         std::u16string_view initialPath, const QString& nameFilter) {
  // The given filter comes first, so it is the one selected, with "All files" as the way out of
  // it.
  return chooseFile(
      owner, title, initialPath,
      nameFilter.isEmpty() ? QStringList() : QStringList{nameFilter, QStringLiteral("All files (*)")});
}

std::optional<std::u16string> chooseFile(QWidget* owner, std::u16string_view title,
                                         std::u16string_view initialPath, const QStringList& nameFilters) {
  QFileDialog dialog(owner, toQString(title));
  if (!prepareFileDialog(owner, dialog)) return std::nullopt;
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
  const std::u16string folder = startFolderOf(initialPath);
  // The folder may be the parent part of a path that no longer exists; the dialog then keeps its
  // own starting directory.
  if (!folder.empty() && QFileInfo(toQString(folder)).isDir()) dialog.setDirectory(toQString(folder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return fromQString(dialog.selectedFiles().front());
}

std::optional<std::u16string> chooseFolder(QWidget* owner, std::u16string_view title,
                                           std::u16string_view initialFolder) {
  QFileDialog dialog(owner, toQString(title));
  if (!prepareFileDialog(owner, dialog)) return std::nullopt;
  dialog.setFileMode(QFileDialog::Directory);
  // Qt honours this option only in Directory mode, which is set just above.
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (!initialFolder.empty() && QFileInfo(toQString(initialFolder)).isDir())
    dialog.setDirectory(toQString(initialFolder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return fromQString(dialog.selectedFiles().front());
}

}  // namespace qv::ui
