#pragma once
// A start that names the pattern format by --format (open, monitor add): the format reads lines with the
// setting format.customPattern, so when that is empty or does not compile the file's lines are not
// parsed, and the run says why once before it goes on as it would.

#include <optional>
#include <string>

#include "cli/parse/ParsedCommandLine.h"
#include "cli/run/DataPaths.h"

namespace qv::cli {

// The pattern's refusal ("No custom pattern configured (settings: format.customPattern)", ...), or none
// when the command names no pattern format or the pattern compiles.
std::optional<std::u16string> patternFormatWarning(const ParsedCommandLine& parsed, const DataPaths& paths);

}  // namespace qv::cli
