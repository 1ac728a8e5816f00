#pragma once
// Starting a program that lives on after this process, without a shell.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Result.h"

namespace qv::sys {

// posix_spawn of arguments[0] with the arguments as they are and this process's environment; the
// process id. A thread of its own collects the exit status, so the child leaves no zombie.
Result<std::uint32_t> startDetachedProcess(std::vector<std::string> arguments, const char* context);

}  // namespace qv::sys
