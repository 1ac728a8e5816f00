/*
 * Builds and runs the Open dialog for either several existing files or one folder, and returns the
 * chosen paths as UTF-16 text. A declined preparation, a cancel and a rejected dialog all give the
 * same empty list.
 */
#include "app/dialogs/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"

namespace qv::app {

// The order matters: showOpenDialog selects the last entry, so a new type belongs before "All
// files".
QStringList openDialogNameFilters() {
  return {ui::nameFilterOf(u"Log and text files",
                           u"*.log;*.txt;*.out;*.err;*.json;*.jsonl;*.ndjson;*.csv;*.tsv;*.xml;*.fix;*.trc"),
          ui::nameFilterOf(u"Saved event logs", u"*.evtx"), QStringLiteral("All files (*)")};
}

std::vector<std::u16string> showOpenDialog(QWidget* owner, bool folderMode,
                                           std::u16string_view initialFolder) {
  QFileDialog dialog(owner, folderMode ? QStringLiteral("Open Folder") : QStringLiteral("Open Files"));
  if (!ui::prepareFileDialog(owner, dialog)) return {};
  if (folderMode) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = openDialogNameFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.back());
  }
  // A starting folder that no longer exists is passed over, and the dialog opens where it would by
  // default.
  if (!initialFolder.empty() && QFileInfo(ui::toQString(initialFolder)).isDir())
    dialog.setDirectory(ui::toQString(initialFolder));
  std::vector<std::u16string> paths;
  if (dialog.exec() != QDialog::Accepted) return paths;
  for (const QString& file : dialog.selectedFiles()) paths.push_back(ui::fromQString(file));
  return paths;
}

}  // namespace qv::app
