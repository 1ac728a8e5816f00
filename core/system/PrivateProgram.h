#pragma once
// The program's private executables (the saved-log reader, the window): beside the program in a build
// tree, in ../libexec/varnek when installed.

#include <optional>
#include <string>
#include <string_view>

namespace qv::sys {

// The executable `name` that comes with the program at `programPath`; nothing when neither place holds
// a regular file this user may run.
std::optional<std::string> privateProgramBeside(const std::string& programPath, std::string_view name);

}  // namespace qv::sys
