#pragma once
// The names --output takes, for every reader of the option.

#include <optional>
#include <string_view>

#include "cli/parse/GlobalOptions.h"

namespace qv::cli {

// The format `name` names ("text", "json", "jsonl", "csv", case ignored); none for any other text.
std::optional<OutputFormat> outputFormatNamed(std::u16string_view name);

}  // namespace qv::cli
