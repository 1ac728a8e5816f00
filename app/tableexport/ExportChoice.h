#pragma once
// What the export dialog offers and what the user chose.

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace qv::app {

struct ExportFileType {
  std::u16string label;    // "CSV - comma-separated (*.csv)"
  std::u16string pattern;  // "*.csv"
};

struct ExportChoice {
  std::u16string path;
  std::size_t typeIndex = 0;    // into the file types
  std::size_t choiceIndex = 0;  // into the choices of the "Export:" box
};

struct ExportFileQuestion {
  std::u16string defaultName;  // without extension
  std::u16string folder;       // where the dialog opens; empty: the system's choice
  std::vector<ExportFileType> types;
  std::size_t typeIndex = 0;
  std::vector<std::u16string> choices;  // the "Export:" box, shown with two or more
  std::size_t choiceIndex = 0;
};

// The system's save dialog with the file types and, for two choices or more, an "Export:" box; nothing
// when cancelled.
std::optional<ExportChoice> askExportFile(QWidget* owner, const ExportFileQuestion& question);

}  // namespace qv::app
