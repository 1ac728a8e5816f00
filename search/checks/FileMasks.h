#pragma once
// File and entry masks of folder and archive sources: "*.log;app-*.txt". Masks know only "*" and "?",
// and must stay inside the folder they filter.

#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

// Split at ";" and ","; spaces and tabs at both ends of each piece removed, empty pieces dropped.
std::vector<std::u16string> splitMaskList(std::u16string_view list);

// False for a colon anywhere, a leading pair of backslashes, a leading "/" (two slashes, or the absolute
// path of Linux), or a ".." component (components separated by backslashes or slashes).
bool maskStaysInFolder(std::u16string_view mask);

// Whether the mask is usable; one that uses [ ] or { } is refused, as it would match no file.
Checked<void> checkFileMaskSyntax(std::u16string_view mask);

}  // namespace qv
