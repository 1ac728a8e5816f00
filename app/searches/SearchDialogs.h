#pragma once
// The file dialog of the window's search commands and the file names it proposes.

#include <string>
#include <string_view>

class QWidget;

namespace qv::app {

// A file type of a file dialog: "Varnek saved results" with "*.vnkresults".
struct SearchFileKind {
  std::u16string filterName;
  std::u16string pattern;
};

// The system's dialogs, over `owner`.
std::u16string showFileDialog(QWidget* owner, bool save, const SearchFileKind& kind,
                              const std::u16string& suggested);

// A file name made of free text: control characters and \ / : * ? " < > | become "-", at most 80
// characters, no trailing spaces or dots; "Search results" when nothing is left.
std::u16string safeFileName(std::u16string_view text);

}  // namespace qv::app
