#pragma once
// What the saved-search tools share: the version a client read, and the texts of a missing entry.

#include <cstdint>
#include <optional>
#include <string_view>

#include "mcp/args/ToolArguments.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv::mcp::detail {

inline constexpr std::u16string_view kNoSuchSavedSearch =
    u"There is no such Saved Search (varnek_list_saved_searches).";
inline constexpr std::u16string_view kNoSavedSearchWindow =
    u"Saved Searches belong to the Varnek window - none answers here.";

// A whole number from 1 to 4,294,967,295; anything else fills `outcome` with the refusal.
std::optional<std::uint32_t> expectedVersionArgument(const Arguments& arguments, ToolOutcome& outcome);

}  // namespace qv::mcp::detail
