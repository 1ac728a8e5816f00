#pragma once
// Path comparisons of the access decisions. Paths are absolute Linux paths compared exactly; the text
// forms here never touch the disk.

#include <string>
#include <string_view>

#include "core/text/paths/PathText.h"  // isPathWithin

namespace qv {

// The absolute form with "." and ".." resolved by text and no trailing "/"; empty for anything that is
// not an absolute path (relative, empty, or holding a NUL).
std::u16string normalizeAccessPath(std::u16string_view path);
// Everything before the last "/"; "/" for a name directly under the root.
std::u16string_view accessParentFolder(std::u16string_view path);
std::u16string_view accessFileName(std::u16string_view path);

}  // namespace qv
