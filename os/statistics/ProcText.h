#pragma once
// The small text files of /proc, which report a size of 0 and must be read until their end, and the
// "Name:   value" lines of /proc/meminfo and /proc/<pid>/status.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv::os {

// The whole file, read in chunks up to 1 MiB; a read that fails gives the error with `context`.
Result<std::string> readProcText(std::u16string_view path, const char* context);

// The first number after "name:" at the start of a line (units such as "kB" after it are left to the
// caller); nothing when no line carries the name or no digits follow it.
std::optional<std::uint64_t> procFieldNumber(std::string_view text, std::string_view name);

}  // namespace qv::os
