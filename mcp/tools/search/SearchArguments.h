#pragma once
// The small arguments the search tools share: paging, the search number, the analysis asked with a
// search, the description, and the file masks of folder sources.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/JsonNode.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/outcome/ToolOutcome.h"
#include "search/analysis/AnalysisRequest.h"

namespace qv::mcp::detail {

inline constexpr std::uint64_t kMaxFieldNames = 32;

struct PagingOptions {
  std::uint64_t offset = 0;
  std::uint64_t maxResults = 0;
  bool withFields = false;
  std::vector<std::u16string> fields;
  bool preview = true;
};

// offset, maxResults, withFields, preview and fields, in that order; refused at the first wrong one.
Checked<PagingOptions> readArgumentsFields(const Arguments& arguments, std::uint64_t defaultMaxResults);
// A positive whole `searchId`; none with `errorText` set otherwise.
Checked<std::uint64_t> searchIdArgument(const Arguments& arguments);
// Absent: none; refused for anything but a valid object.
Checked<std::optional<AnalysisRequest>> aggregateArgument(const Arguments& arguments);
// Absent: empty; at most 200 UTF-16 characters.
Checked<std::u16string> descriptionArgument(const Arguments& arguments);
// True when the mask uses [ ] or { }, which masks do not know; the outcome then holds the refusal.
bool checkFileMask(std::u16string_view mask, ToolOutcome& outcome, std::u16string_view prefix);
// True when a source of the definition carries a refused mask (include, exclude or entryInclude).
bool argumentsHaveSourceMasks(const JsonNode& definition, ToolOutcome& outcome);

}  // namespace qv::mcp::detail
