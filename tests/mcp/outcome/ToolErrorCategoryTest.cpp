#include "mcp/outcome/ToolErrorCategory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv::mcp {
namespace {

// The texts clients read, as the protocol documents them: a renamed member of the enum must not move its
// text, and every member has one.
TEST(ToolErrorCategoryTest, EachCategoryHasItsWireText) {
  const std::pair<ToolErrorCategory, std::string_view> cases[] = {
      {ToolErrorCategory::InvalidArguments, "invalid_arguments"},
      {ToolErrorCategory::AccessOff, "access_off"},
      {ToolErrorCategory::CapabilityUnavailable, "capability_unavailable"},
      {ToolErrorCategory::Unavailable, "unavailable"},
      {ToolErrorCategory::Busy, "busy"},
      {ToolErrorCategory::SourceNotFound, "source_not_found"},
      {ToolErrorCategory::StaleSource, "stale_source"},
      {ToolErrorCategory::NotFound, "not_found"},
      {ToolErrorCategory::NoContext, "no_context"},
      {ToolErrorCategory::OutsideInvestigationAccess, "outside_investigation_access"},
      {ToolErrorCategory::ScopeNotAllowed, "scope_not_allowed"},
      {ToolErrorCategory::Unsupported, "unsupported"},
      {ToolErrorCategory::NotAllowed, "not_allowed"},
      {ToolErrorCategory::PermissionDenied, "permission_denied"},
      {ToolErrorCategory::Conflict, "conflict"},
      {ToolErrorCategory::TimeNotIndexed, "time_not_indexed"},
      {ToolErrorCategory::TimeIndexing, "time_indexing"},
      {ToolErrorCategory::NoRecordTimes, "no_record_times"},
      {ToolErrorCategory::ResourceBudgetDenied, "resource_budget_denied"},
      {ToolErrorCategory::ForensicPolicyDenied, "forensic_policy_denied"},
      {ToolErrorCategory::ResponseTooLarge, "response_too_large"},
      {ToolErrorCategory::KnowledgeCorrupt, "knowledge_corrupt"},
      {ToolErrorCategory::Internal, "internal"},
  };
  ASSERT_EQ(std::size(cases), kToolErrorCategoryCount);
  std::set<std::string_view> seen;
  for (const auto& [category, text] : cases) {
    EXPECT_EQ(toolErrorCategoryName(category), text);
    EXPECT_TRUE(seen.insert(toolErrorCategoryName(category)).second) << text;
    // Both forms of a refusal carry the text itself.
    EXPECT_EQ(makeToolError(category, u"m").category, text);
    const ToolOutcome passed = toolErrorFromError(toolError(category, u"m", R"({"code":"c"})"));
    EXPECT_EQ(passed.category, text);
    EXPECT_EQ(passed.details, R"({"code":"c"})");
    JsonOut out;
    out.beginObject();
    writeToolResult(out, passed);
    out.endObject();
    EXPECT_NE(out.text.find("\"category\":\"" + std::string(text) + "\""), std::string::npos) << out.text;
  }
}

}  // namespace
}  // namespace qv::mcp
