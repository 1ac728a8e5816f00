#pragma once
// The categories of a tool's refusal. Clients read the category's text, so the table in the source
// file is the one place each is spelled.

#include <cstdint>
#include <string_view>

namespace qv::mcp {

enum class ToolErrorCategory : std::uint8_t {
  InvalidArguments,
  AccessOff,
  CapabilityUnavailable,
  Unavailable,
  Busy,
  SourceNotFound,
  StaleSource,
  NotFound,
  NoContext,
  OutsideInvestigationAccess,
  ScopeNotAllowed,
  Unsupported,
  NotAllowed,
  PermissionDenied,
  Conflict,
  TimeNotIndexed,
  TimeIndexing,
  NoRecordTimes,
  ResourceBudgetDenied,
  ForensicPolicyDenied,
  ResponseTooLarge,
  KnowledgeCorrupt,
  Internal,
};

inline constexpr std::size_t kToolErrorCategoryCount = 23;

// The text clients read, such as "invalid_arguments".
std::string_view toolErrorCategoryName(ToolErrorCategory category);

}  // namespace qv::mcp
