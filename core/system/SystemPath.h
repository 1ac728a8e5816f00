#pragma once
// The one door from our UTF-16 paths to the bytes that system calls take.

#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv::sys {

// The UTF-8 bytes of `path`. A path holding a NUL unit is refused (InvalidArgument, EINVAL, with
// `context`): the system would read it only up to the NUL and act on another file.
Result<std::string> systemPath(std::u16string_view path, const char* context);

// The absolute path with every link and "." or ".." resolved (realpath); the path must exist.
Result<std::u16string> resolvePath(std::u16string_view path, const char* context);

}  // namespace qv::sys
