#include "mcp/outcome/ToolOutcome.h"

#include <gtest/gtest.h>

#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"

namespace qv::mcp {
namespace {

std::string envelope(const ToolOutcome& outcome) {
  JsonOut out;
  out.beginObject();
  writeToolResult(out, outcome);
  out.endObject();
  return out.text;
}

TEST(ToolOutcomeTest, WritesTheEnvelopeOfAnAnswerAndOfARefusal) {
  EXPECT_EQ(
      envelope(setToolResult(R"({"a":1})")),
      R"({"content":[{"type":"text","text":"{\"a\":1}"}],"structuredContent":{"a":1},"isError":false})");
  EXPECT_EQ(
      envelope(makeToolError("not_found", u"No \"x\"\nhere.")),
      R"({"content":[{"type":"text","text":"not_found: No \"x\"\nhere."}],)"
      R"("structuredContent":{"error":{"category":"not_found","message":"No \"x\"\nhere."}},"isError":true})");

  ToolOutcome sourced = makeToolError("busy", u"Later.");
  sourced.source = R"({"nodeId":"n"})";
  sourced.details = R"({"code":"c"})";
  EXPECT_EQ(
      envelope(sourced),
      R"({"content":[{"type":"text","text":"busy: Later.\nsource: {\"nodeId\":\"n\"}"}],)"
      R"("structuredContent":{"source":{"nodeId":"n"},"error":{"category":"busy","message":"Later.","details":{"code":"c"}}},"isError":true})");
}

TEST(ToolErrorsTest, BuildsAccessPermissionAndForensicRefusals) {
  const ToolError outside = detail::accessError(true, u"Not allowed.", u" Ask.");
  EXPECT_EQ(outside.category, "outside_investigation_access");
  EXPECT_EQ(outside.message, u"Not allowed. Ask.");
  EXPECT_TRUE(outside.details.starts_with(
      R"({"code":"path_not_allowed","operatorAction":"In Varnek: Tools > AI Access Rules...)"));
  const ToolError scope = detail::accessError(false, u"Not a folder.", u"");
  EXPECT_EQ(scope.category, "scope_not_allowed");
  EXPECT_TRUE(scope.details.empty());
  EXPECT_EQ(toolErrorFromError(outside).details, outside.details);

  const ToolOutcome format = detail::permissionError("mcp.allowFormatSave", u"Off.");
  EXPECT_EQ(format.category, "not_allowed");
  EXPECT_EQ(
      format.details,
      R"({"code":"permission_required","requiredPermission":"mcp.allowFormatSave","permission":"Allow AI to Save Custom Formats","operatorAction":"In Varnek: Tools > Allow AI to Save Custom Formats"})");
  EXPECT_TRUE(detail::permissionError("mcp.other", u"Off.").details.empty());
  EXPECT_NE(detail::refuseSearchSaving().details.find("mcp.allowSearchSave"), std::string::npos);

  EXPECT_EQ(
      detail::forensicPolicyError("memoryOnly", false, u"No.").details,
      R"({"code":"forensic_policy_denied","persistenceMode":"memoryOnly","operatorAction":"The operator starts Varnek with --forensic --output-root <folder> to save Evidence and reports there"})");
  EXPECT_NE(detail::forensicPolicyError("restrictedOutput", true, u"No.")
                .details.find("Only below the output root"),
            std::string::npos);
}

}  // namespace
}  // namespace qv::mcp
