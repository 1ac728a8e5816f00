#pragma once
// The Varnek submenu of the file managers: for each file manager found on PATH, entries in its own
// action folder that run the program's commands on the selected files and folders (open, open in a
// split, open and follow; browse, search files, search contents, add to favorites).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"

namespace qv {

struct FileManagerEntries {
  std::u16string_view name;           // "nautilus", as `integration status` names it
  std::vector<std::u16string> files;  // every file written for it
  bool found = false;                 // the file manager is installed
  std::uint8_t state = 0;             // 0 absent, 1 installed, 2 needs repair
};

// Every file manager the integration knows, with its entries and whether it is installed.
std::vector<FileManagerEntries> fileManagerEntries(std::u16string_view executablePath);

// Over the file managers found and those with entries left: 0 none present, 1 all present for this
// executable, 2 otherwise.
std::uint8_t explorerSubmenuState(std::u16string_view executablePath);
// Writes the entries of every file manager found; fails when none is found.
Status registerExplorerSubmenu(std::u16string_view executablePath);
// Removes the entries of every known file manager, found or not, ignoring single failures.
Status removeExplorerSubmenu();

}  // namespace qv
