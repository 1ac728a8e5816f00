#pragma once
// The output format a command line asks for, read without parsing it: for the answers given before or
// without a parse of the command's options (a parse error, a command not available in this version).

#include <string>
#include <vector>

#include "cli/parse/GlobalOptions.h"

namespace qv::cli {

// json or jsonl when an `--output` before `--` names one of them, else text.
OutputFormat outputOfArguments(const std::vector<std::u16string>& arguments);

}  // namespace qv::cli
