#pragma once
// "Did you mean": the nearest command name to a mistyped word.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::cli {

// Levenshtein distance over UTF-16 units, case-sensitive.
std::size_t editDistance(std::u16string_view a, std::u16string_view b);
// A top-level word or a full command name close to `text`, or nothing.
std::optional<std::u16string> suggestCommand(std::u16string_view text);

}  // namespace qv::cli
