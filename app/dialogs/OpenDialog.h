#pragma once
// The main window's Open dialog: several files (with the log, event-log and all-files types, all files
// chosen first) or one folder.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace qv::app {

// The file types in their order; the last, "All files", is the one selected.
QStringList openDialogNameFilters();

// The chosen paths in the dialog's order; empty when cancelled or declined in Forensic Mode.
std::vector<std::u16string> showOpenDialog(QWidget* owner, bool folderMode,
                                           std::u16string_view initialFolder);

}  // namespace qv::app
