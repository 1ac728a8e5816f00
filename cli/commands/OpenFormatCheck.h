#pragma once
// An `open` that names a custom format by --format: the id must be an installed, usable profile of the
// data folder, else the start stops with a bad-value error instead of opening the file as something else.

#include <optional>
#include <string_view>

#include "cli/parse/CliError.h"
#include "cli/parse/ParsedCommandLine.h"

namespace qv::cli {

std::optional<CliError> checkOpenFormat(const ParsedCommandLine& parsed, std::u16string_view dataFolder);

}  // namespace qv::cli
