/*
 * Starts an analysis over a search's results, or picks up one already started, and answers with
 * its groups, histogram and sums. Both ways lead to an analysis number, and from there on they
 * share one path: take a snapshot, then either answer at once or hand the number to a
 * PendingAnalysis that is polled until the analysis ends or the wait is over. The analysis itself
 * lives in the workspace's search service, so a client whose wait ran out can call again with the
 * analysisId it was given. The activity text and the registration at the end describe the same
 * call to the user and to the client.
 */
#include <fmt/format.h>

#include "ai/trace/TraceRecords.h"
#include "core/text/utf/Utf.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/search/AnalysisAnswer.h"
#include "mcp/tools/search/AnalysisSecretGuard.h"
#include "mcp/tools/search/SearchTools.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

// The returned ToolStart is either a finished outcome, error or answer, or a pending tool. An
// analysis that has been started stays with the service whichever of them is returned.
ToolStart aggregate(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto args = checkArguments(
      arguments, {"searchId", "analysisId", "groupBy", "top", "order", "bucket", "number", "waitMs"});
  if (!args) return makeToolError(ToolErrorCategory::InvalidArguments, args.problem());
  const auto waitMs = args->integer("waitMs", 2'000, 0, 5'000);
  if (!waitMs) return makeToolError(ToolErrorCategory::InvalidArguments, waitMs.problem());
  // Must precede the call to searchService, which dereferences the workspace.
  if (!workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: there are no searches to analyze.");
  SearchService& service = workspace->searchService();
  std::uint64_t analysisNumber = 0;
  if (const JsonNode* analysisId = args->find("analysisId")) {
    const auto number = parseDigits(analysisId);
    // The number is tested first, so an unreadable analysisId is never dereferenced; zero is
    // refused as well.
    bool alone = number && *number > 0;
    // A started analysis has its grouping fixed, so further arguments are refused instead of being
    // silently ignored. {"analysisId": 7, "top": 5} fails here, while {"analysisId": 7, "waitMs":
    // 0} passes.
    for (const std::string_view other : {"searchId", "groupBy", "number", "bucket", "top", "order"})
      alone = alone && !args->find(other);
    if (!alone)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"analysisId\" alone (with waitMs) asks for an analysis already started.");
    analysisNumber = static_cast<std::uint64_t>(*number);
  } else {
    const auto searchId = searchIdArgument(*args);
    if (!searchId) return makeToolError(ToolErrorCategory::InvalidArguments, searchId.problem());
    // The request's members are the tool's own arguments: read them as the analysis object they form.
    JsonNode requestObject;
    // Lets parseAnalysisRequest do the checking, so the rules for these members stay in one place.
    // Members that are absent are not added, which leaves their defaults to the parser.
    requestObject.kind = JsonKind::Object;
    for (const std::string_view name : {"groupBy", "top", "order", "bucket", "number"}) {
      if (const JsonNode* member = args->find(name)) requestObject.children.push_back(*member);
    }
    Checked<AnalysisRequest> request = parseAnalysisRequest(requestObject);
    if (!request) return makeToolError(ToolErrorCategory::InvalidArguments, request.problem());
    // Set after parsing and before the start: the guard comes from the environment of this call
    // and is not something the client can name in its arguments.
    request->valueGuard = analysisGuardFor(environment);
    ToolOutcome outcome;
    // Asked before the analysis is started, so that an unknown search gets the error made from
    // searchByNumber and not a refusal of startAnalysis, which would be reported below as Busy or
    // as an invalid argument.
    if (!service.findSession(*searchId)) {
      outcome = toolErrorFromError(searchByNumber(*workspace, *searchId));
      return outcome;
    }
    const auto started = service.startAnalysis(*searchId, *request, SearchRequest::Requester::aiClient);
    if (!started) {
      const std::u16string& refusal = started.problem();
      // The service gives its refusal as text, so the category is read from the wording: one that
      // starts with "Wait" or contains "running" becomes Busy, which tells the client to try
      // again, and any other is an invalid argument. Rewording those messages in the service
      // changes the category here.
      const bool busy = refusal.starts_with(u"Wait") || refusal.find(u"running") != std::u16string::npos;
      return makeToolError(busy ? ToolErrorCategory::Busy : ToolErrorCategory::InvalidArguments, refusal);
    }
    analysisNumber = *started;
  }
  const auto snapshot = service.analysisTaskSnapshot(analysisNumber);
  // Reached mostly through analysisId, when the service has dropped the analysis in the meantime;
  // the number alone cannot bring it back.
  if (!snapshot) {
    return makeToolError(ToolErrorCategory::NotFound,
                         utf8ToUtf16(fmt::format(
                             "Analysis {} is no longer kept - run varnek_aggregate again.", analysisNumber)));
  }
  // With waitMs 0 an unfinished analysis is answered right away in the state "running". Otherwise
  // the number is passed on, not this snapshot, because the pending tool has to take a fresh one
  // at each poll.
  if (!snapshot->finished && *waitMs > 0)
    return ToolStart(
        std::make_unique<PendingAnalysis>(environment, analysisNumber, static_cast<std::uint32_t>(*waitMs)));
  ToolOutcome outcome;
  // The search is asked of the service, since a call with analysisId names none and the answer
  // still has to carry its searchId.
  writeAnalysisAnswer(outcome, environment, *workspace, *snapshot, service.searchOfAnalysis(analysisNumber));
  return outcome;
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

// Gives "Aggregated Search #12 by level" for searchId 12 grouped by level. A call that names an
// analysisId has no searchId, and reads "Aggregated matches".
std::u16string aggregateActivity(std::u16string_view, const TraceEvent& event,
                                 const std::optional<JsonNode>& arguments) {
  const std::u16string searchId = traceText(arguments, {u"searchId"});
  std::u16string text =
      u"Aggregated " + (searchId.empty() ? std::u16string(u"matches") : u"Search #" + searchId);
  const std::u16string groupBy = traceArgValue(event, u"groupBy");
  if (!groupBy.empty()) text += u" by " + groupBy;
  return text;
}

const ToolRegistration& aggregateTool() {
  // The ranges here repeat those aggregate checks, such as 0 to 5000 for waitMs, and its eight
  // arguments; keep them in step. The mapping is defined once under $defs and referred to by
  // groupBy and number. The last raw string needs the delimiter x, because the regular expression
  // in its example contains a parenthesis followed by a quote, which would end a plain raw string
  // early.
  static const ToolRegistration registration{
      toolRow(
          kAggregateTool, "aggregate", "Count, group and sum a search's results", kAreaAggregate,
          "Counts a search's results grouped by up to 4 keys (a field name, or a mapping that extracts a "
          "value "
          "with a regular expression), optionally per time bucket (bucket such as 1m, 15m, 1h) and summing a "
          "number field. top bounds the groups (default 10), order sorts them. Waits up to waitMs for the "
          "search "
          "to finish. Read-only.",
          R"({"type":"object","properties":{)"
          R"("searchId":{"type":"integer","minimum":1,"description":"The search to aggregate."},)"
          R"("analysisId":{"type":"integer","minimum":1,"description":"A running aggregation to read again."},)"
          R"("groupBy":{"type":"array","items":{"anyOf":[{"type":"string"},{"$ref":"#/$defs/mapping"}]},"maxItems":4,"description":"Keys to group by."},)"
          R"("top":{"type":"integer","minimum":1,"maximum":1000,"description":"Groups to return (default 10)."},)"
          R"("order":{"type":"string","enum":["count","sum","max","min","avg"],"description":"Sort order (default count)."},)"
          R"("bucket":{"type":"string","pattern":"^[0-9]{1,7}[smhd]$","description":"Time bucket such as 1m or 1h."},)"
          R"("number":{"anyOf":[{"type":"string","minLength":1,"maxLength":256},{"$ref":"#/$defs/mapping"}],"description":"The number field to sum."},)"
          R"("waitMs":{"type":"integer","minimum":0,"maximum":5000,"description":"How long to wait for the analysis (default 2000)."})"
          R"(},"additionalProperties":false,)"
          R"("$defs":{"mapping":{"type":"object","properties":{)"
          R"("input":{"type":"string","enum":["field","message","text"],"description":"What to read: a field, the record's message or the record text (default field)."},)"
          R"("field":{"type":"string","description":"The field to read when input is field."},)"
          R"("extract":{"type":"string","enum":["whole","regex","after","delimited","substring","pathSegment","queryParameter"],"description":"How the value is taken (default whole)."},)"
          R"("pattern":{"type":"string","description":"The regular expression of extract regex, with a named group."},)"
          R"("group":{"type":"string","description":"The name of the group that holds the value (extract regex)."},)"
          R"("case":{"type":"boolean","description":"The regular expression keeps letter case (default false)."},)"
          R"("text":{"type":"string","description":"The marker (after) or separator (delimited)."},)"
          R"("name":{"type":"string","description":"The query parameter (queryParameter); else the field to read when field is absent."},)"
          R"("index":{"type":"integer","minimum":0,"maximum":1000000,"description":"The part (delimited, from 1), path segment or first character (substring) (default 0)."},)"
          R"("length":{"type":"integer","minimum":0,"maximum":1000000,"description":"Characters of substring; 0 to the end (default 0)."},)"
          R"("normalize":{"type":"array","maxItems":4,"items":{"type":"object","properties":{"op":{"type":"string","enum":["trim","lower","upper","removePrefix","number"]},"text":{"type":"string"}},"required":["op"],"additionalProperties":false}})"
          R"(},"additionalProperties":false}},)"
          R"x("examples":[{"searchId":1,"groupBy":["level",{"input":"text","extract":"regex","pattern":"user=(?<user>\\w+)","group":"user"}],"bucket":"1m"}]})x"),
      &aggregate, ToolTraceFamily::Aggregate, &aggregateActivity};
  return registration;
}

}  // namespace qv::mcp::detail
