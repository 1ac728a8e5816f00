#pragma once
// Data folders of other Varnek copies (another profile, a portable copy, an old XDG_DATA_HOME),
// recognised by the files Varnek keeps there: their settings, stores and token are as closed to AI
// clients as the running copy's own.

#include <string_view>

namespace qv {

// The folder holds Varnek's token file or choice file, or its settings beside one of its stores.
bool looksLikeVarnekDataFolder(std::u16string_view folder);
// The path is such a folder or lies in one (looked up on disk, each folder up to the root, a file's from
// its own folder on).
bool liesInVarnekDataFolder(std::u16string_view path);

}  // namespace qv
