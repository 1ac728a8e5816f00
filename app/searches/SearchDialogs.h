#pragma once
// The questions the window's search commands ask the user: a file to open or save, a saved search's name
// and a choice between buttons. Each is a callable so that tests answer in place of the dialog; an empty
// one shows the real dialog.

#include <functional>
#include <optional>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/advancedsearch/CSavedSearchNameDlg.h"

class QWidget;

namespace qv::app {

// A file type of a file dialog: "Varnek saved results" with "*.vnkresults".
struct SearchFileKind {
  std::u16string filterName;
  std::u16string pattern;
};

struct SearchDialogs {
  // The path chosen to open (`save` false) or to save; empty when cancelled.
  std::function<std::u16string(bool save, const SearchFileKind& kind, const std::u16string& suggested)>
      pickFile;
  std::function<std::optional<SavedSearchName>(const std::u16string& title, const std::u16string& name,
                                               const std::u16string& description)>
      askName;
  // The id of the button chosen; 0 when the dialog was closed otherwise.
  std::function<int(const PresetQuestion&)> ask;
};

// The system's dialogs, over `owner`.
std::u16string showFileDialog(QWidget* owner, bool save, const SearchFileKind& kind,
                              const std::u16string& suggested);

// A file name made of free text: control characters and \ / : * ? " < > | become "-", at most 80
// characters, no trailing spaces or dots; "Search results" when nothing is left.
std::u16string safeFileName(std::u16string_view text);

}  // namespace qv::app
