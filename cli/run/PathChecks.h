#pragma once
// Whether a path names something, and whether that is a folder (links followed).

#include <string_view>

namespace qv {

bool pathExists(std::u16string_view path);
bool isExistingFolder(std::u16string_view path);

}  // namespace qv
