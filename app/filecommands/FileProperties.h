#pragma once
// The properties of the active file as the system records them, shown in a dialog of their own
// (File Properties), and why its containing folder cannot be opened where the desktop has no opener.

#include <string>
#include <vector>

#include "core/base/Checked.h"

class QWidget;

namespace qv::app {

struct FilePropertyRow {
  std::u16string label;  // "Size"
  std::u16string value;  // "1.50 KB (1,536 bytes)"
};

// Name, folder, type, size, the four times, owner, group and permissions of the file (a link is
// described as itself, with its target); empty when the file cannot be read.
std::vector<FilePropertyRow> filePropertyRows(const std::u16string& path);

// The properties dialog, modal over `parent`: each value selectable, closed with Close or Esc. Answers
// false, showing nothing, when the file cannot be read.
bool showFileProperties(QWidget* parent, const std::u16string& path);

// Whether Open Containing Folder can run; a refusal when nothing can hand the folder to a file manager.
Checked<void> containingFolderAvailable();

}  // namespace qv::app
