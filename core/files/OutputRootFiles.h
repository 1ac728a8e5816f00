#pragma once
// File operations that pass the Forensic Mode gate first: in a forensic session a target inside a data
// folder counts as done without any change, and a target outside the output root is refused with
// AccessDenied (EACCES). Outside a forensic session they act on the disk as asked.

#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

// rename(2) of `from` onto `to`, replacing an existing target.
Status moveFileReplacing(std::u16string_view from, std::u16string_view to);

// rmdir(2): only an empty folder goes; a symbolic link is not followed (and not removed).
Status removeEmptyFolder(std::u16string_view path);

// The folder with everything in it. Symbolic links inside are removed as links: what they lead to
// stays. A missing folder is a success.
Status removeFolderTree(std::u16string_view path);

// A name not taken yet for `fileName` in `relativeFolder` below the output root of a forensic session:
// the name itself, else "stem (2).ext", "stem (3).ext", ... The folder is made with its parents. Empty
// outside such a session, for a folder that would leave the root, or when the folder cannot be made or
// 999 names are taken.
std::u16string uniqueOutputPath(std::u16string_view relativeFolder, std::u16string_view fileName);

// Whether a file may be written at `path`: the gate lets it through to the disk.
bool mayWriteFile(std::u16string_view path);

}  // namespace qv
