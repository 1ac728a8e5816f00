#pragma once
// Choosing the data folder of the next start: the rules a folder must meet, the choice file that records
// it (data-folder.txt in the default data folder, one line), and going back to the default.

#include <optional>
#include <string>
#include <string_view>

#include "cli/run/DataPaths.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"

namespace qv::app {

// Whether `folder` can hold the data of the folder in use, refused with the reason for people: not a
// full path, a network mount, inside (or holding) the folder in use, a file, a folder that cannot be
// created or written. A missing folder is created, except in Forensic Mode.
Checked<void> checkDataFolderChoice(std::u16string_view folder, std::u16string_view current);

// The folder the choice file names; empty without one (or in a portable copy).
std::u16string chosenDataFolder(const DataPaths& paths);
// Records `folder` for the next start after the rules accepted it.
Status chooseDataFolder(const DataPaths& paths, std::u16string_view folder);
// Removes the choice: the next start uses the default folder. Nothing to remove is a success.
Status useDefaultDataFolder(const DataPaths& paths);

// The Files & Storage page's text on the folder in use and the folder of the next start.
std::u16string dataFolderText(const DataPaths& paths);

}  // namespace qv::app
