#pragma once
// Folders a run of the program makes below a shared parent (decoded archive entries) are named by 16
// hexadecimal digits whose first 8 are the id of the process that made them. A folder whose process
// has ended is left over and may go.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::size_t kMaxRunFoldersListed = 10'000;

// Whether a folder name is one of a run: exactly 16 hexadecimal digits.
bool isRunFolderName(std::string_view name);

// Removes the run folders of `folder` whose process no longer runs (this process never counts as
// running) and that hold none of `pathsInUse` directly: the files directly inside go first, then the
// folder; sub-folders are left, so such a folder stays. Symbolic links are never followed. Returns the
// number of folders removed; an empty `folder` removes nothing.
std::size_t removeRunFolders(std::u16string_view folder, const std::vector<std::u16string>& pathsInUse);

}  // namespace qv
