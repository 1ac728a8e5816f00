#pragma once
// Moving Varnek's data to the folder chosen for it. The window checks the folder and asks for the move;
// the copy is made once the window has closed and saved everything, so that nothing written at exit is
// left behind, and Varnek then starts again on the new folder. The old folder keeps its files: nothing
// is lost when the copy or the new start fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/run/DataPaths.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"

namespace qv::app {

struct DataFolderMove {
  DataPaths paths;        // of the run that asked: the folder in use, the default and the choice file
  std::u16string target;  // the chosen folder
  std::u16string scope;   // the instance scope, passed on when it is not the product's own
};

// Whether the data of `paths` can be copied into `target`: no entry there that the copy would take,
// and room for it on its drive; refused with the reason for people otherwise.
Checked<void> checkDataFolderMove(const DataPaths& paths, std::u16string_view target);

struct CopiedData {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Copies every folder and file below `from` into `to` except `skipFile` (symbolic links and special
// files are left out). Nothing is ever replaced: a name that is taken fails the copy, and a failed copy
// removes what it made and is refused with what failed and the path it failed at.
Checked<CopiedData> copyDataFolder(std::u16string_view from, std::u16string_view to,
                                   std::u16string_view skipFile);

// The move the window asked for before it closed; taken once.
void requestDataFolderMove(DataFolderMove move);
std::optional<DataFolderMove> takeDataFolderMove();

struct DataFolderMoveOutcome {
  bool moved = false;
  std::u16string text;  // what happened, for people
};

// The copy, then the choice of the new folder for the next start; a failure leaves the choice as it was
// and removes the copy.
DataFolderMoveOutcome performDataFolderMove(const DataFolderMove& move);

// Starts the executable of the run again, on its own; the process id.
Result<std::uint32_t> startVarnekAgain(const DataFolderMove& move);

}  // namespace qv::app
