#pragma once
// The data folder: beside the executable in portable mode, a folder the user chose, or
// $XDG_DATA_HOME/Varnek; and the well-known paths below it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/run/DataPaths.h"
#include "core/base/Checked.h"

namespace qv::app {

// The path of this process's executable.
std::u16string ownExecutablePath();

// Reads the local data folder ($XDG_DATA_HOME, else ~/.local/share); `executablePath` is the public
// program's. With `checkWritable`, `writeTest` proves it by writing a test file (the window, which
// keeps its data there); without it the system is only asked (a command, which may run beside a
// Forensic Mode session and leaves nothing in the folder).
DataPaths resolveDataPaths(std::u16string_view executablePath, bool portable, bool checkWritable,
                           bool writeTest = true);
DataPaths resolveDataFolder(std::u16string_view executablePath, std::u16string_view localDataFolder,
                            bool portable, bool checkWritable, bool writeTest = true);

// The first line of the choice file, without a byte-order mark, surrounding blanks and trailing
// slashes; empty when the file is missing or unreadable.
std::u16string readDataFolderChoice(std::u16string_view choiceFile);
// Whether `folder` can hold the data, refused with the reason for people. Every role decides with this
// one check, so the window and the relay agree on the folder; only `mayCreate` differs: without it
// the folder is neither created nor written to, and a missing folder is refused.
Checked<void> checkDataFolder(std::u16string_view folder, bool mayCreate);

// The well-known path of `index` (0 data folder ... 16 AI data protection rules); empty otherwise.
std::u16string dataFilePath(const DataPaths& paths, int index);
// The folder of decoded archive entries, which each run clears of its own and of ended runs'.
inline constexpr int kDecodedArchiveFolderIndex = 14;
std::optional<int> dataItemIndex(int itemNumber);
// Where Open Evidence puts a package's texts outside Forensic Mode: the temporary Varnek folder's
// "Evidence Packages", apart from the incident bundles in its "Evidence".
std::u16string temporaryEvidencePackagesFolder();

}  // namespace qv::app
