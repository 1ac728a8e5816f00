/*
 * Turns a refusal category into the fixed text clients read, using the enumerator's value as the
 * index into one table.
 */
#include "mcp/outcome/ToolErrorCategory.h"

#include <array>

namespace qv::mcp {

namespace {

// In the order of the enum.
constexpr std::array<std::string_view, kToolErrorCategoryCount> kNames = {
    "invalid_arguments",
    "access_off",
    "capability_unavailable",
    "unavailable",
    "busy",
    "source_not_found",
    "stale_source",
    "not_found",
    "no_context",
    "outside_investigation_access",
    "scope_not_allowed",
    "unsupported",
    "not_allowed",
    "permission_denied",
    "conflict",
    "time_not_indexed",
    "time_indexing",
    "no_record_times",
    "resource_budget_denied",
    "forensic_policy_denied",
    "response_too_large",
    "knowledge_corrupt",
    "internal",
};

// Internal has the value 22, so 22 + 1 matches the count of 23; a category inserted before it
// without raising the count stops the build.
static_assert(static_cast<std::size_t>(ToolErrorCategory::Internal) + 1 == kToolErrorCategoryCount);

}  // namespace

std::string_view toolErrorCategoryName(ToolErrorCategory category) {
  // The index is not checked, so the category must be a declared enumerator.
  return kNames[static_cast<std::size_t>(category)];
}

}  // namespace qv::mcp
