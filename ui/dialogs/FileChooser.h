#pragma once
// The shared choosers of one existing file and of a folder. In Forensic Mode they ask first
// (warnOpenDialogTraces) and use the program's own dialog, which adds nothing to the desktop's recent
// items.

#include <QFileDialog>

#include <optional>
#include <string>
#include <string_view>

namespace qv::ui {

// The folder a chooser starts in: `initialPath` when it names a folder, else its part before the last
// "/" (empty when there is none).
std::u16string startFolderOf(std::u16string_view initialPath);

// "Log files (*.log *.txt)" from a name and a pattern list separated by ";".
QString nameFilterOf(std::u16string_view name, std::u16string_view patterns);

// Applies the options every chooser of the program shares; false when Forensic Mode declined.
bool prepareFileDialog(QWidget* owner, QFileDialog& dialog);

std::optional<std::u16string> chooseFile(QWidget* owner, std::u16string_view title,
                                         std::u16string_view initialPath, std::u16string_view filterName,
                                         std::u16string_view filterPattern);

// The same with a filter already in the dialog's form ("Archives (*.zip *.7z)"); none when empty.
std::optional<std::u16string> chooseFile(QWidget* owner, std::u16string_view title,
                                         std::u16string_view initialPath, const QString& nameFilter);

// The same with exactly these filters, the first selected ("All files" only when the list has it).
std::optional<std::u16string> chooseFile(QWidget* owner, std::u16string_view title,
                                         std::u16string_view initialPath, const QStringList& nameFilters);

// `initialFolder`, when it names a folder, is where the picker starts.
std::optional<std::u16string> chooseFolder(QWidget* owner, std::u16string_view title,
                                           std::u16string_view initialFolder = {});

}  // namespace qv::ui
