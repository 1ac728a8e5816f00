// varnek_validate_alert: a proposed alert read as saving would read it, reported without saving.

#include "alerts/definitions/AlertDefinitionFile.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertBlocks.h"
#include "mcp/tools/alerts/AlertProposal.h"
#include "search/launch/RequestDefinition.h"

namespace qv::mcp::detail {

namespace {

// Counted in UTF-8 bytes of the written definition. A larger one is left out of the answer, while
// the verdict is still given.
constexpr std::size_t kRawAlertBytes = 65'536;

// Writes the array even when the list is empty, so a caller can tell "no problems" from a missing
// member.
void writeTexts(JsonOut& out, std::string_view name, const std::vector<std::u16string>& texts) {
  out.key(name).beginArray();
  for (const std::u16string& text : texts) out.string(text);
  out.endArray();
}

}  // namespace

// A proposal that is refused is still a successful tool call: it answers "valid" false with the
// category and the problem. Tool errors are kept for bad arguments and for a missing workspace or
// missing alert definitions.
ToolOutcome validateAlert(std::string_view text, const InvestigationEnvironment& environment,
                          Workspace* workspace) {
  const auto arguments = checkArguments(text, {"alert"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (!workspace || !environment.alertDefinitions)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Alerts belong to the main Varnek window - none answers here.");
  ToolError refusal;
  // `refusal` is filled in by the reader and used solely when no proposal comes back.
  const auto proposal =
      readAlertProposal(arguments->find("alert"), utf8ToUtf16(text), environment, workspace, refusal);
  JsonOut out;
  out.beginObject();
  if (!proposal) {
    out.boolMember("valid", false)
        .textMember("category", refusal.category)
        .member("problem", refusal.message);
    out.endObject();
    return setToolResult(std::move(out.text));
  }
  const AlertDefinition& alert = proposal->definition;
  // Valid and evaluated are separate answers. A well-formed alert with one entry in `problems`
  // reports "valid" true and "wouldBeEvaluated" false, with that entry under
  // "notEvaluatedBecause".
  out.boolMember("valid", true)
      .member("name", alert.name)
      .textMember("kind", usesMetricSource(alert.condition) ? "metric" : "file")
      .member("evidence", alertEvidenceText(alert))
      .boolMember("wouldBeEvaluated", proposal->problems.empty());
  writeTexts(out, "notEvaluatedBecause", proposal->problems);
  writeTexts(out, "investigationRoots", proposal->roots);
  if (const std::string file = toUtf8(writeAlertDefinitionJson(alert)); file.size() <= kRawAlertBytes)
    out.key("alert").raw(file);
  // Comes from the environment's permission and not from the proposal, so a valid alert can still
  // show false here.
  out.boolMember("saveAllowed", environment.allowAlertManage).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

// VARNEK_ALERT_DEFS is joined between two raw strings, so it must expand to a string literal. The
// text before it ends with a comma and the text after it begins with one, so the macro must bring
// neither.
const ToolRegistration& validateAlertTool() {
  static const ToolRegistration registration{
      toolRow(
          kValidateAlertTool, "alert_validate", "Check a proposed alert", kAreaAlert,
          "Checks a proposed alert definition without saving it: every problem with its path, what the alert "
          "would watch and whether varnek_save_alert would accept it. Call it before saving. Read-only.",
          R"({"type":"object","properties":{)"
          R"("alert":{"$ref":"#/$defs/alert"})"
          R"(},"required":["alert"],"additionalProperties":false,)" VARNEK_ALERT_DEFS
          R"(,"examples":[{"alert":{"name":"Disk errors","severity":"error","condition":{"query":"I/O error","mode":"text"}}}]})"),
      &toolHandler<&validateAlert>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
