#include <fmt/format.h>

#include "core/text/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/search/AnalysisAnswer.h"
#include "mcp/tools/search/InterimBlocks.h"
#include "mcp/tools/search/SearchAnswer.h"
#include "mcp/tools/search/SearchTools.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::uint32_t kPinWaitMs = 3'000;

struct Preservation {
  bool asked = false;
  std::uint64_t job = 0;
  std::u16string problem;
};

// A capture of the pinned search's results runs in the evidence service; the window hands tools no
// evidence service yet, so none starts and the answer says why.
std::uint64_t startPinEvidenceCapture(const InvestigationEnvironment& environment, std::u16string& problem) {
  if (!environment.allowEvidenceSave) {
    problem =
        u"Saving evidence is turned off for AI clients (Settings > AI Access > Allow AI to save evidence and "
        u"pin searches).";
    return 0;
  }
  problem = u"The Evidence Store is not available here.";
  return 0;
}

void writePinAnswer(ToolOutcome& outcome, const InvestigationEnvironment& environment, Workspace& workspace,
                    std::uint64_t number, const Preservation& preservation) {
  writeSearchAnswer(outcome, environment, workspace, number, PagingOptions{});
  if (outcome.isError() || outcome.answer.empty() || outcome.answer.back() != '}') return;
  JsonOut out;
  out.needComma = true;
  out.numberMember("pinnedSearches", workspace.searchService().pinnedCount())
      .numberMember("pinLimit", kPinLimit);
  if (preservation.asked) {
    out.key("preservation").beginObject();
    if (preservation.job != 0) {
      out.textMember("state", "capturing")
          .numberMember("jobId", preservation.job)
          .textMember("packageId", "");
      out.textMember("note",
                     "the package is saved in the background - varnek_get_evidence(packageId, waitMs) "
                     "shows when it is done");
    } else {
      out.textMember("state", "notStarted").member("reason", preservation.problem);
    }
    out.endObject();
  }
  outcome.answer.pop_back();
  outcome.answer += out.text;
  outcome.answer += '}';
}

bool snapshotWritePending(const SearchService& service, std::uint64_t number) {
  const auto summary = service.summaryText(number);
  return summary && summary->pinned && !summary->pinnedSaved && summary->pinnedSaving;
}

class PendingPin final : public PendingTool {
 public:
  PendingPin(InvestigationEnvironment environment, std::uint64_t number, Preservation preservation)
      : PendingTool(kPinWaitMs),
        environment_(std::move(environment)),
        number_(number),
        preservation_(std::move(preservation)) {}

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override {
    if (!workspace) return noWindowForSearch();
    if (snapshotWritePending(workspace->searchService(), number_) && !deadlinePassed) return std::nullopt;
    ToolOutcome outcome;
    writePinAnswer(outcome, environment_, *workspace, number_, preservation_);
    return outcome;
  }
  // The snapshot's write belongs to the search service and goes on; the answer only waited for it.
  void cancel() override {}

 private:
  InvestigationEnvironment environment_;
  std::uint64_t number_;
  Preservation preservation_;
};

}  // namespace

ToolStart cancelSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                       Workspace* workspace) {
  std::u16string error;
  const auto args = checkArguments(arguments, {"searchId"}, error);
  if (!args) return makeToolError("invalid_arguments", std::move(error));
  const auto number = searchIdArgument(*args, error);
  if (!number) return makeToolError("invalid_arguments", std::move(error));
  if (!workspace) return noWindowForSearch();
  SearchService& service = workspace->searchService();
  const auto session = service.findSession(*number);
  ToolOutcome outcome;
  if (!session) {
    searchByNumber(outcome, *workspace, *number);
    return outcome;
  }
  if (!session->askedByAiClient()) {
    return makeToolError(
        "not_allowed",
        u"This search is the user's: only searches an AI client started can be cancelled here.");
  }
  const bool stopping = session->isRunning();
  // The answer tells the state before the stop takes effect.
  writeSearchAnswer(outcome, environment, *workspace, *number, PagingOptions{});
  if (stopping) {
    service.cancelSearch(*number);
    if (!outcome.isError() && !outcome.answer.empty() && outcome.answer.back() == '}') {
      outcome.answer.pop_back();
      outcome.answer += ",\"cancelRequested\":true}";
    }
  }
  return outcome;
}

ToolStart pinSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  std::u16string error;
  const auto args =
      checkArguments(arguments, {"searchId", "pinned", "preserveEvidence", "contextRecords"}, error);
  if (!args) return makeToolError("invalid_arguments", std::move(error));
  const auto number = searchIdArgument(*args, error);
  if (!number) return makeToolError("invalid_arguments", std::move(error));
  const auto pinned = args->boolean("pinned", true, error);
  if (!pinned) return makeToolError("invalid_arguments", std::move(error));
  const auto preserve = args->boolean("preserveEvidence", false, error);
  if (!preserve) return makeToolError("invalid_arguments", std::move(error));
  const auto contextRecords = args->integer("contextRecords", 20, 0, 1'000, error);
  if (!contextRecords) return makeToolError("invalid_arguments", std::move(error));
  if (!workspace) return noWindowForSearch();
  if (!environment.allowEvidenceSave) {
    return permissionError(
        "mcp.allowEvidenceSave",
        u"Pinning searches and saving evidence are turned off for AI clients (Settings > AI "
        u"Access > Allow AI to save evidence and pin searches) - ask the user to turn it on.");
  }
  SearchService& service = workspace->searchService();
  const auto session = service.findSession(*number);
  ToolOutcome outcome;
  if (!session) {
    searchByNumber(outcome, *workspace, *number);
    return outcome;
  }
  if (!*pinned && session->pinned && session->pinnedBy == SearchRequest::Requester::user) {
    return makeToolError(
        "not_allowed", u"The user pinned this search: only the user unpins it (in Varnek's Search Results).");
  }
  std::u16string refusal;
  if (!service.setPinned(*number, *pinned, SearchRequest::Requester::aiClient, &refusal)) {
    const bool gone = refusal.find(u"There is no") != std::u16string::npos;
    return makeToolError(gone ? "not_found" : "busy", std::move(refusal));
  }
  Preservation preservation;
  if (*pinned && *preserve) {
    preservation.asked = true;
    preservation.job = startPinEvidenceCapture(environment, preservation.problem);
  }
  if (*pinned && snapshotWritePending(service, *number))
    return ToolStart(std::make_unique<PendingPin>(environment, *number, std::move(preservation)));
  writePinAnswer(outcome, environment, *workspace, *number, preservation);
  return outcome;
}

ToolStart aggregate(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  std::u16string error;
  const auto args = checkArguments(
      arguments, {"searchId", "analysisId", "groupBy", "top", "order", "bucket", "number", "waitMs"}, error);
  if (!args) return makeToolError("invalid_arguments", std::move(error));
  const auto waitMs = args->integer("waitMs", 2'000, 0, 5'000, error);
  if (!waitMs) return makeToolError("invalid_arguments", std::move(error));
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
    const auto searchId = searchIdArgument(*args, error);
    if (!searchId) return makeToolError("invalid_arguments", std::move(error));
    // The request's members are the tool's own arguments: read them as the analysis object they form.
    JsonNode requestObject;
    requestObject.kind = JsonKind::Object;
    for (const std::string_view name : {"groupBy", "top", "order", "bucket", "number"}) {
      if (const JsonNode* member = args->find(name)) requestObject.children.push_back(*member);
    }
    std::u16string problem;
    Result<AnalysisRequest> request = parseAnalysisRequest(requestObject, problem);
    if (!request) return makeToolError("invalid_arguments", std::move(problem));
    ToolOutcome outcome;
    if (!service.findSession(*searchId)) {
      searchByNumber(outcome, *workspace, *searchId);
      return outcome;
    }
    std::u16string refusal;
    analysisNumber = service.startAnalysis(*searchId, *request, &refusal, SearchRequest::Requester::aiClient);
    if (analysisNumber == 0) {
      const bool busy = refusal.starts_with(u"Wait") || refusal.find(u"running") != std::u16string::npos;
      return makeToolError(busy ? "busy" : "invalid_arguments", std::move(refusal));
    }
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
  const auto search = service.analysisSearches.find(analysisNumber);
  ToolOutcome outcome;
  writeAnalysisAnswer(outcome, environment, *workspace, *snapshot,
                      search == service.analysisSearches.end() ? 0 : search->second);
  return outcome;
}

}  // namespace qv::mcp::detail
