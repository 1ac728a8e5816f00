#pragma once
// The desktop's own tools the integration runs where they are installed: finding a program on PATH and
// refreshing the applications folder's type cache after its entry changed.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The full path of `program` in a folder of PATH; empty when none holds it.
std::u16string findProgramOnPath(std::u16string_view program);

// Runs the program with the arguments (no shell) and waits up to a few seconds; false when it is missing,
// could not start, failed or took too long.
bool runDesktopTool(std::u16string_view program, const std::vector<std::u16string>& arguments);

// update-desktop-database on the folder, where installed.
void refreshDesktopDatabase(std::u16string_view applicationsFolder);

}  // namespace qv
