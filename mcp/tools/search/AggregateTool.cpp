#include <fmt/format.h>

#include "core/text/Utf.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/search/AnalysisAnswer.h"
#include "mcp/tools/search/AnalysisSecretGuard.h"
#include "mcp/tools/search/SearchTools.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

ToolStart aggregate(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto args = checkArguments(
      arguments, {"searchId", "analysisId", "groupBy", "top", "order", "bucket", "number", "waitMs"});
  if (!args) return makeToolError("invalid_arguments", args.problem());
  const auto waitMs = args->integer("waitMs", 2'000, 0, 5'000);
  if (!waitMs) return makeToolError("invalid_arguments", waitMs.problem());
  if (!workspace)
    return makeToolError("unavailable", u"No Varnek window is running: there are no searches to analyze.");
  SearchService& service = workspace->searchService();
  std::uint64_t analysisNumber = 0;
  if (const JsonNode* analysisId = args->find("analysisId")) {
    const auto number = parseDigits(analysisId);
    bool alone = number && *number > 0;
    for (const std::string_view other : {"searchId", "groupBy", "number", "bucket", "top", "order"})
      alone = alone && !args->find(other);
    if (!alone)
      return makeToolError("invalid_arguments",
                           u"\"analysisId\" alone (with waitMs) asks for an analysis already started.");
    analysisNumber = static_cast<std::uint64_t>(*number);
  } else {
    const auto searchId = searchIdArgument(*args);
    if (!searchId) return makeToolError("invalid_arguments", searchId.problem());
    // The request's members are the tool's own arguments: read them as the analysis object they form.
    JsonNode requestObject;
    requestObject.kind = JsonKind::Object;
    for (const std::string_view name : {"groupBy", "top", "order", "bucket", "number"}) {
      if (const JsonNode* member = args->find(name)) requestObject.children.push_back(*member);
    }
    Checked<AnalysisRequest> request = parseAnalysisRequest(requestObject);
    if (!request) return makeToolError("invalid_arguments", request.problem());
    request->valueGuard = analysisGuardFor(environment);
    ToolOutcome outcome;
    if (!service.findSession(*searchId)) {
      outcome = toolErrorFromError(searchByNumber(*workspace, *searchId));
      return outcome;
    }
    const auto started = service.startAnalysis(*searchId, *request, SearchRequest::Requester::aiClient);
    if (!started) {
      const std::u16string& refusal = started.problem();
      const bool busy = refusal.starts_with(u"Wait") || refusal.find(u"running") != std::u16string::npos;
      return makeToolError(busy ? "busy" : "invalid_arguments", refusal);
    }
    analysisNumber = *started;
  }
  const auto snapshot = service.analysisTaskSnapshot(analysisNumber);
  if (!snapshot) {
    return makeToolError(
        "not_found", utf8ToUtf16(fmt::format("Analysis {} is no longer kept - run varnek_aggregate again.",
                                             analysisNumber)));
  }
  if (!snapshot->finished && *waitMs > 0)
    return ToolStart(
        std::make_unique<PendingAnalysis>(environment, analysisNumber, static_cast<std::uint32_t>(*waitMs)));
  ToolOutcome outcome;
  writeAnalysisAnswer(outcome, environment, *workspace, *snapshot, service.searchOfAnalysis(analysisNumber));
  return outcome;
}

}  // namespace qv::mcp::detail
