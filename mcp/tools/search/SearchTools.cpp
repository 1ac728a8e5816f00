#include "mcp/tools/search/SearchTools.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "core/tasks/TaskExecutor.h"
#include "core/text/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/search/AiRulesFileFilter.h"
#include "mcp/tools/search/AiSearchHitGuard.h"
#include "mcp/tools/search/AnalysisSecretGuard.h"
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/search/SearchAnswer.h"
#include "mcp/tools/search/SearchScope.h"
#include "search/describe/RequestDescription.h"
#include "search/estimate/ScopeEstimate.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::uint64_t kListedSearches = 50;

ToolOutcome refuseArgument(std::u16string message) {
  return makeToolError("invalid_arguments", std::move(message));
}

// The estimate a background task makes while its pending tool waits; both hold it.
struct EstimateJob {
  SearchDefinition definition;
  std::shared_ptr<const FileAccessFilter> accessFilter;
  std::atomic<bool> stop{false};
  std::function<void()> wake;
  std::mutex mutex;
  bool done = false;
  ScopeEstimate result;
};

class PendingEstimate final : public PendingTool {
 public:
  explicit PendingEstimate(std::shared_ptr<EstimateJob> job)
      : PendingTool(kEstimateBudgetMs), job_(std::move(job)) {}

  std::optional<ToolOutcome> poll(Workspace* /*workspace*/, bool deadlinePassed) override {
    std::lock_guard lock(job_->mutex);
    if (job_->done) {
      JsonOut out;
      out.beginObject().key("estimate").raw(utf16ToUtf8(scopeEstimateJson(job_->result)));
      out.textMember(
          "note",
          "Names, sizes and archive directories only - nothing was decompressed or searched. A compressed "
          "TAR's "
          "or a RAR's entries are known only by reading it (notListedWithoutDecompressing). Weights are the "
          "expected work (light < 5 GB, moderate < 50 GB, heavy above). To search archive contents: the "
          "folder "
          "source with \"archives\":true and narrow \"entryInclude\" masks.");
      out.endObject();
      return setToolResult(std::move(out.text));
    }
    if (!deadlinePassed) return std::nullopt;
    job_->stop.store(true);
    return makeToolError("unavailable",
                         u"Estimating this scope takes longer than 10 s (very many files) - narrow "
                         u"the folder or its masks.");
  }

  void cancel() override { job_->stop.store(true); }

 private:
  std::shared_ptr<EstimateJob> job_;
};

ToolStart startEstimate(SearchDefinition definition, const InvestigationEnvironment& environment) {
  if (!environment.executor) return makeToolError("unavailable", u"Varnek cannot estimate now.");
  auto job = std::make_shared<EstimateJob>();
  job->definition = std::move(definition);
  job->accessFilter = aiAccessFilter(environment);
  job->wake = environment.wakePendingTools;
  environment.executor->post(
      [job] {
        ScopeEstimate estimate = estimateScope(job->definition, &job->stop, job->accessFilter.get());
        {
          std::lock_guard lock(job->mutex);
          job->result = std::move(estimate);
          job->done = true;
        }
        if (job->wake) job->wake();
        return false;
      },
      "mcp scope estimate");
  return ToolStart(std::make_unique<PendingEstimate>(std::move(job)));
}

// The sessions closed to make room, oldest first; running ones are never closed.
std::vector<std::uint64_t> makeRoomForAiSearch(SearchService& service) {
  std::vector<std::uint64_t> closed;
  const std::vector<SessionSummary> sessions = service.listSessions();
  const auto counts = [](const SessionSummary& summary) {
    return summary.request.requester == SearchRequest::Requester::aiClient && !summary.pinned &&
           !summary.leased;
  };
  auto unpinned = static_cast<std::uint64_t>(std::count_if(sessions.begin(), sessions.end(), counts));
  for (const SessionSummary& summary : sessions) {
    if (unpinned < kAiClientUnpinnedLimit) break;
    if (!counts(summary) || summary.state == SessionState::notRun || summary.state == SessionState::running)
      continue;
    if (!service.closeSearch(summary.id, ClosureReason::aiClientUnpinnedLimit)) continue;
    closed.push_back(summary.id);
    --unpinned;
  }
  return closed;
}

}  // namespace

ToolStart startAiSearch(SearchDefinition definition, std::u16string savedSearchId,
                        std::uint32_t savedSearchVersion, const PagingOptions& paging, std::uint32_t waitMs,
                        const InvestigationEnvironment& environment, Workspace& workspace,
                        const std::optional<AnalysisRequest>& analysis, std::u16string description) {
  SearchService& service = workspace.searchService();
  const std::vector<SessionSummary> sessions = service.listSessions();
  const auto running =
      static_cast<std::uint64_t>(std::count_if(sessions.begin(), sessions.end(), [](const SessionSummary& s) {
        return s.state == SessionState::running;
      }));
  if (running >= service.maxRunning()) {
    return makeToolError(
        "busy",
        utf8ToUtf16(fmt::format("{} searches are running in Varnek - ask again when one has finished (an AI "
                                "client's own search can be stopped with varnek_cancel_search).",
                                running)));
  }
  const std::vector<std::uint64_t> closed = makeRoomForAiSearch(service);

  SearchRequest request;
  request.definition = std::move(definition);
  request.requester = SearchRequest::Requester::aiClient;
  request.savedSearchId = std::move(savedSearchId);
  request.savedSearchVersion = savedSearchVersion;
  request.description = std::move(description);
  request.accessFilter = aiAccessFilter(environment);
  request.hitGuard = searchHitGuardFor(environment);
  std::optional<AnalysisRequest> guarded = analysis;
  if (guarded) guarded->valueGuard = analysisGuardFor(environment);
  const SearchService::Started started =
      guarded ? service.startSearch(std::move(request), *guarded) : service.startRequest(std::move(request));
  if (started.session == 0) {
    return refuseArgument(started.message.empty() ? std::u16string(u"The search could not start.")
                                                  : started.message);
  }
  service.attributeClosures(closed, started.session);
  return answerOrWait(environment, workspace, started.session, paging, waitMs);
}

ToolStart search(std::string_view arguments, const InvestigationEnvironment& environment,
                 Workspace* workspace) {
  const auto args = checkArguments(arguments, {"definition", "waitMs", "maxResults", "withFields", "fields",
                                               "preview", "aggregate", "estimateOnly", "description"});
  if (!args) return refuseArgument(args.problem());
  const auto waitMs = args->integer("waitMs", 2'000, 0, 5'000);
  if (!waitMs) return refuseArgument(waitMs.problem());
  const auto paging = readArgumentsFields(*args, 20);
  if (!paging) return refuseArgument(paging.problem());
  auto analysis = aggregateArgument(*args);
  if (!analysis) return refuseArgument(analysis.problem());
  auto description = descriptionArgument(*args);
  if (!description) return refuseArgument(description.problem());
  if (!workspace) return noWindowForSearch();
  const JsonNode* definitionNode = args->find("definition");
  if (!definitionNode) {
    return refuseArgument(
        u"\"definition\" is required: {\"sources\":[{\"kind\":\"open\"}],\"predicate\":{...}}.");
  }
  ToolOutcome outcome;
  std::optional<SearchDefinition> definition =
      readDefinitionArgument(*definitionNode, environment, workspace, outcome);
  if (!definition || !checkAiScope(*definition, environment, workspace, outcome)) return outcome;
  const JsonNode* estimateOnly = args->find("estimateOnly");
  if (estimateOnly && estimateOnly->kind == JsonKind::Boolean && estimateOnly->text == u"true")
    return startEstimate(std::move(*definition), environment);
  return startAiSearch(std::move(*definition), {}, 0, *paging, static_cast<std::uint32_t>(*waitMs),
                       environment, *workspace, *analysis, std::move(*description));
}

ToolStart getSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto args = checkArguments(
      arguments, {"searchId", "waitMs", "maxResults", "offset", "withFields", "fields", "preview"});
  if (!args) return refuseArgument(args.problem());
  const auto waitMs = args->integer("waitMs", 0, 0, 5'000);
  if (!waitMs) return refuseArgument(waitMs.problem());
  const auto paging = readArgumentsFields(*args, 0);
  if (!paging) return refuseArgument(paging.problem());
  std::optional<std::uint64_t> number;
  if (args->find("searchId")) {
    const auto given = searchIdArgument(*args);
    if (!given) return refuseArgument(given.problem());
    number = *given;
  }
  if (!workspace) return noWindowForSearch();
  if (number)
    return answerOrWait(environment, *workspace, *number, *paging, static_cast<std::uint32_t>(*waitMs));

  const SearchService& service = workspace->searchService();
  const std::vector<SessionSummary> sessions = service.listSessions();
  JsonOut out;
  out.beginObject().key("searches").beginArray();
  std::uint64_t listed = 0;
  for (auto it = sessions.rbegin(); it != sessions.rend() && listed < kListedSearches; ++it, ++listed) {
    const SessionSummary& summary = *it;
    out.beginObject().numberMember("searchId", summary.id);
    out.textMember("state", searchStateName(summary.state))
        .textMember("requestedBy", requesterName(summary.request.requester));
    // The label's query is the client's text, its count Varnek's own: masking reads the query alone.
    const SessionOutline outline = outlineOfSession(summary);
    const std::u16string label = describeSearch(outline);
    out.member("label", keepBuiltEnd(label, label.size() - describeSearchState(outline).size()))
        .numberMember("matches", summary.totals.counters[scan::Counter::matches])
        .numberMember("stored", summary.stored)
        .boolMember("pinned", summary.pinned)
        .endObject();
  }
  out.endArray().numberMember("count", sessions.size()).numberMember("aiClientLimit", kAiClientUnpinnedLimit);
  out.numberMember("pinned", service.pinnedCount()).numberMember("pinLimit", kPinLimit).endObject();
  return setToolResult(std::move(out.text));
}

ToolStart getSearchResults(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace) {
  const auto args =
      checkArguments(arguments, {"searchId", "offset", "maxResults", "withFields", "fields", "preview"});
  if (!args) return refuseArgument(args.problem());
  const auto number = searchIdArgument(*args);
  if (!number) return refuseArgument(number.problem());
  auto paging = readArgumentsFields(*args, 20);
  if (!paging) return refuseArgument(paging.problem());
  if (paging->maxResults == 0) paging->maxResults = 20;
  if (!workspace) return noWindowForSearch();
  ToolOutcome outcome;
  writeSearchAnswer(outcome, environment, *workspace, *number, *paging);
  return outcome;
}

}  // namespace qv::mcp::detail
