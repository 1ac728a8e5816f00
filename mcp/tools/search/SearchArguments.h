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
  bool ok = false;
};

// offset, maxResults, withFields, preview and fields, in that order; `ok` false with `errorText` set
// at the first wrong one.
PagingOptions readArgumentsFields(const Arguments& arguments, std::uint64_t defaultMaxResults,
                                  std::u16string& errorText);
// A positive whole `searchId`; none with `errorText` set otherwise.
std::optional<std::uint64_t> searchIdArgument(const Arguments& arguments, std::u16string& errorText);
// Absent is fine (`request` left empty); false with `errorText` for anything but a valid object.
bool aggregateArgument(const Arguments& arguments, std::optional<AnalysisRequest>& request,
                       std::u16string& errorText);
// Absent is fine (empty); at most 200 UTF-16 characters.
bool descriptionArgument(const Arguments& arguments, std::u16string& text, std::u16string& errorText);
// True when the mask uses [ ] or { }, which masks do not know; the outcome then holds the refusal.
bool checkFileMask(std::u16string_view mask, ToolOutcome& outcome, std::u16string_view prefix);
// True when a source of the definition carries a refused mask (include, exclude or entryInclude).
bool argumentsHaveSourceMasks(const JsonNode& definition, ToolOutcome& outcome);

}  // namespace qv::mcp::detail
