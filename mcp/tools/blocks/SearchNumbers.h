#pragma once
// The answer for a search number that no session holds: why it is gone (evicted, replaced, closed by the
// user, or never known in this run) and how to keep a search.

#include <cstdint>

#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class SearchService;
class Workspace;
}  // namespace qv

namespace qv::mcp::detail {

// How many unpinned searches an AI client keeps.
inline constexpr std::uint64_t kAiClientUnpinnedSearches = 5;

// "not_found" with the details of the closed-sessions table (newest entry for the number first).
ToolError searchByNumber(const SearchService& service, std::uint64_t number);
ToolError searchByNumber(Workspace& workspace, std::uint64_t number);

}  // namespace qv::mcp::detail
