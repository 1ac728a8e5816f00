#pragma once
// Response files: an argument "@file" stands for the lines of that file.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/parse/CliError.h"

namespace qv {

inline constexpr std::uint64_t kMaxResponseFileBytes = 4'194'304;
inline constexpr std::size_t kMaxResponseArguments = 100'000;

std::variant<std::vector<std::u16string>, cli::CliError> expandResponseFiles(
    const std::vector<std::u16string>& arguments);

}  // namespace qv

namespace qv::cli {

// UTF-16LE after FF FE, else UTF-8 (a byte-order mark skipped); one argument per line as it stands,
// blank lines and "#" comments dropped.
std::vector<std::u16string> splitResponseFile(std::string_view bytes);

}  // namespace qv::cli
