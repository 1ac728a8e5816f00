/*
 * Serves three AI-client tools: one starts a search, one tells its state or lists the searches,
 * one pages its results. Each handler checks its plain arguments before it asks for a window, and
 * touches the search service last. A new search passes the definition reader and checkAiScope,
 * then goes either to a background estimate or to startAiSearch, which makes room among the AI
 * clients' sessions and leaves the answer to answerOrWait. An estimate is shared between an
 * executor task and the pending tool polling it, while searches live in the workspace's service,
 * where later calls find them by number.
 */
#include "mcp/tools/search/SearchTools.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "ai/trace/TraceRecords.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/search/AccessFilter.h"
#include "mcp/tools/search/AiSearchHitGuard.h"
#include "mcp/tools/search/AnalysisSecretGuard.h"
#include "mcp/tools/search/DefinitionArgument.h"
#include "mcp/tools/search/SearchAnswer.h"
#include "mcp/tools/search/SearchScope.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "search/describe/RequestDescription.h"
#include "search/estimate/ScopeEstimate.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Bounds the list getSearch writes without a searchId. The answer's "count" still tells the full
// number: with 70 sessions the client gets the newest 50 and count 70.
constexpr std::uint64_t kListedSearches = 50;

// Also used when the service declines to start a search, so that refusal reaches the client in the
// same category as a malformed argument.
ToolOutcome refuseArgument(std::u16string message) {
  return makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
}

// The estimate a background task makes while its pending tool waits; both hold it.
struct EstimateJob {
  // Written before the task is posted and only read afterwards, as are accessFilter and wake, so
  // these three need no lock.
  SearchDefinition definition;
  // Held here because estimateScope gets only a raw pointer to it: the job keeps the filter alive
  // for as long as the task runs.
  std::shared_ptr<const FileAccessFilter> accessFilter;
  // Raised by the deadline or a cancel while the estimate is running, outside the mutex on the
  // task's side, hence atomic.
  std::atomic<bool> stop{false};
  std::function<void()> wake;
  // Guards done and result, which pass from the executor's task to the polling side.
  std::mutex mutex;
  // Set after result is filled and under the same lock, so a poll that sees true may read result.
  bool done = false;
  ScopeEstimate result;
};

// Has nothing to say while the task works, then gives the estimate, or an error once
// kEstimateBudgetMs has passed. Dropping this object does not end the task, which holds the job
// itself.
class PendingEstimate final : public PendingTool {
 public:
  explicit PendingEstimate(std::shared_ptr<EstimateJob> job)
      : PendingTool(kEstimateBudgetMs), job_(std::move(job)) {}

  // The window is not needed, since the job carries everything the answer uses. A finished job is
  // looked at before the deadline, so an estimate that completes just as time runs out is still
  // delivered.
  std::optional<ToolOutcome> poll(Workspace* /*workspace*/, bool deadlinePassed) override {
    std::lock_guard lock(job_->mutex);
    if (job_->done) {
      JsonOut out;
      // The estimate is JSON already: raw puts it in as a nested value, where a text member would
      // quote it as a string.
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
    // The client gets its error now; the flag tells the task that nobody waits for its result any
    // more.
    job_->stop.store(true);
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Estimating this scope takes longer than 10 s (very many files) - narrow "
                         u"the folder or its masks.");
  }

  // Only raises the flag and does not wait for the task. The task's own reference keeps the job
  // valid until it returns.
  void cancel() override { job_->stop.store(true); }

 private:
  std::shared_ptr<EstimateJob> job_;
};

// Expects a definition that checkAiScope has accepted, because the estimate reads the disk paths
// decided there. The work is posted and the call returns at once with a pending tool.
ToolStart startEstimate(SearchDefinition definition, const InvestigationEnvironment& environment) {
  if (!environment.executor)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot estimate now.");
  auto job = std::make_shared<EstimateJob>();
  job->definition = std::move(definition);
  // Everything taken from the environment is copied into the job before posting. The task captures
  // the job alone, so it never touches the caller's reference after this call has returned.
  job->accessFilter = aiAccessFilter(environment);
  job->wake = environment.wakePendingTools;
  environment.executor->post(
      [job] {
        // Runs without the lock: a poll in the meantime takes the mutex briefly and sees done
        // still false, instead of blocking for the whole estimate.
        ScopeEstimate estimate = estimateScope(job->definition, &job->stop, job->accessFilter.get());
        {
          std::lock_guard lock(job->mutex);
          job->result = std::move(estimate);
          job->done = true;
        }
        // Called after the lock is released and the result is in place, so the poll it brings
        // about finds a finished job and a free mutex. The callback may be empty; the result is
        // then found by a later poll.
        if (job->wake) job->wake();
        return false;
      },
      "mcp scope estimate");
  // The task captured its own copy of the pointer, so moving this one into the pending tool leaves
  // both sides an owner.
  return ToolStart(std::make_unique<PendingEstimate>(std::move(job)));
}

// The sessions closed to make room, oldest first; running ones are never closed.
std::vector<std::uint64_t> makeRoomForAiSearch(SearchService& service) {
  std::vector<std::uint64_t> closed;
  // A snapshot: closing a session changes the service but not this list, so the loop can go on
  // over it and keeps the count itself.
  const std::vector<SessionSummary> sessions = service.listSessions();
  // Tells which sessions use up the AI clients' limit. The user's searches and pinned or leased
  // ones neither count nor get closed.
  const auto counts = [](const SessionSummary& summary) {
    return summary.request.requester == SearchRequest::Requester::aiClient && !summary.pinned &&
           !summary.leased;
  };
  // Running and not yet run searches are counted too, although the loop passes over them. They
  // take up places that finished ones must then give up.
  auto unpinned = static_cast<std::uint64_t>(std::count_if(sessions.begin(), sessions.end(), counts));
  for (const SessionSummary& summary : sessions) {
    // Stops below the limit, not at it, to leave a place for the search about to start. With a
    // limit of 5 and 7 counted, three are closed, four stay and the new one is the fifth. If too
    // few are finished, the loop ends with the limit still exceeded.
    if (unpinned < kAiClientUnpinnedLimit) break;
    if (!counts(summary) || summary.state == SessionState::notRun || summary.state == SessionState::running)
      continue;
    // The service may decline to close a session. It then stays in the count and the next
    // older-to-newer candidate is tried.
    if (!service.closeSearch(summary.id, ClosureReason::aiClientUnpinnedLimit)) continue;
    closed.push_back(summary.id);
    --unpinned;
  }
  return closed;
}

}  // namespace

// Expects the definition's scope to be checked already by the caller. The order matters: the busy
// test first, then closing old sessions, then the start, and last the link between the closed
// sessions and the new one.
ToolStart startAiSearch(SearchDefinition definition, std::u16string savedSearchId,
                        std::uint32_t savedSearchVersion, const PagingOptions& paging, std::uint32_t waitMs,
                        const InvestigationEnvironment& environment, Workspace& workspace,
                        const std::optional<AnalysisRequest>& analysis, std::u16string description) {
  SearchService& service = workspace.searchService();
  const std::vector<SessionSummary> sessions = service.listSessions();
  // Counts the searches of every requester, because the limit compared below belongs to the whole
  // service and not to AI clients.
  const auto running =
      static_cast<std::uint64_t>(std::count_if(sessions.begin(), sessions.end(), [](const SessionSummary& s) {
        return s.state == SessionState::running;
      }));
  // Tested before any session is closed, so a call answered with Busy costs the client none of its
  // earlier results.
  if (running >= service.maxRunning()) {
    return makeToolError(
        ToolErrorCategory::Busy,
        utf8ToUtf16(fmt::format("{} searches are running in Varnek - ask again when one has finished (an AI "
                                "client's own search can be stopped with varnek_cancel_search).",
                                running)));
  }
  // Done before the start, so the new search is neither counted nor a candidate for closing.
  const std::vector<std::uint64_t> closed = makeRoomForAiSearch(service);

  SearchRequest request;
  request.definition = std::move(definition);
  request.requester = SearchRequest::Requester::aiClient;
  request.savedSearchId = std::move(savedSearchId);
  request.savedSearchVersion = savedSearchVersion;
  request.description = std::move(description);
  // The access filter and the hit guard travel inside the request, because the search can go on
  // after this call has returned and the environment reference is no longer at hand.
  request.accessFilter = aiAccessFilter(environment);
  request.hitGuard = searchHitGuardFor(environment);
  // Copied because the caller's analysis is const and the value guard has to be added to it.
  // Without an analysis there is nothing to guard and the plain start is used below.
  std::optional<AnalysisRequest> guarded = analysis;
  if (guarded) guarded->valueGuard = analysisGuardFor(environment);
  const SearchService::Started started =
      guarded ? service.startSearch(std::move(request), *guarded) : service.startRequest(std::move(request));
  // Session 0 means that none was created; real ids start at 1, as the tools' schemas demand. The
  // service's own message is passed on when it gives one.
  if (started.session == 0) {
    return refuseArgument(started.message.empty() ? std::u16string(u"The search could not start.")
                                                  : started.message);
  }
  // Possible only now, since the new session's number is not known before the start.
  service.attributeClosures(closed, started.session);
  return answerOrWait(environment, workspace, started.session, paging, waitMs);
}

// Arguments are checked before the window, so a malformed call gets the same answer whether or not
// one is open. The definition comes last because reading it and checking its scope need the
// workspace.
ToolStart search(std::string_view arguments, const InvestigationEnvironment& environment,
                 Workspace* workspace) {
  const auto args = checkArguments(arguments, {"definition", "waitMs", "maxResults", "withFields", "fields",
                                               "preview", "aggregate", "estimateOnly", "description"});
  if (!args) return refuseArgument(args.problem());
  const auto waitMs = args->integer("waitMs", 2'000, 0, 5'000);
  if (!waitMs) return refuseArgument(waitMs.problem());
  // The 20 is the number of results when maxResults is left out. It is repeated in the tool's
  // schema text.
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
  // Shared by the definition reader and the scope check: whichever refuses fills it, and it is
  // returned as it stands.
  ToolOutcome outcome;
  std::optional<SearchDefinition> definition =
      readDefinitionArgument(*definitionNode, environment, workspace, outcome);
  // The scope check runs only on a definition that could be read. It may also change it, giving
  // disk sources their decided paths, so the estimate and the search below must both use this same
  // object and not a fresh reading of the argument.
  if (!definition || !checkAiScope(*definition, environment, workspace, outcome)) return outcome;
  // The node keeps a boolean as text, so true is recognised by its kind and its text together. An
  // estimate returns here, before any session is closed or started.
  const JsonNode* estimateOnly = args->find("estimateOnly");
  if (estimateOnly && estimateOnly->kind == JsonKind::Boolean && estimateOnly->text == u"true")
    return startEstimate(std::move(*definition), environment);
  // The empty id and version 0 mark a search that does not come from a saved one.
  return startAiSearch(std::move(*definition), {}, 0, *paging, static_cast<std::uint32_t>(*waitMs),
                       environment, *workspace, *analysis, std::move(*description));
}

// Works in two ways: with a searchId it answers for that search and may wait for it, without one
// it lists the sessions at once and waitMs has no effect.
ToolStart getSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto args = checkArguments(
      arguments, {"searchId", "waitMs", "maxResults", "offset", "withFields", "fields", "preview"});
  if (!args) return refuseArgument(args.problem());
  const auto waitMs = args->integer("waitMs", 0, 0, 5'000);
  if (!waitMs) return refuseArgument(waitMs.problem());
  // Defaults to 0 results, so a plain call tells the state and carries no page of results.
  const auto paging = readArgumentsFields(*args, 0);
  if (!paging) return refuseArgument(paging.problem());
  // Stays empty only when searchId is absent. One that is given but invalid is an error and does
  // not fall back to the list.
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
  // Walks the sessions from the back to put the newest first, so the cap drops the oldest.
  for (auto it = sessions.rbegin(); it != sessions.rend() && listed < kListedSearches; ++it, ++listed) {
    const SessionSummary& summary = *it;
    out.beginObject().numberMember("searchId", summary.id);
    out.textMember("state", searchStateName(summary.state))
        .textMember("requestedBy", requesterName(summary.request.requester));
    // The label's query is the client's text, its count Varnek's own: masking reads the query alone.
    const SessionOutline outline = outlineOfSession(summary);
    const std::u16string label = describeSearch(outline);
    // The second argument is where the built end begins: a label of 30 units that ends in a state
    // text of 12 is split at 18. This relies on describeSearch closing with exactly what
    // describeSearchState gives for the same outline, so the two must change together.
    out.member("label", keepBuiltEnd(label, label.size() - describeSearchState(outline).size()))
        .numberMember("matches", summary.totals.counters[scan::Counter::matches])
        .numberMember("stored", summary.stored)
        .boolMember("pinned", summary.pinned)
        .endObject();
  }
  // The count is taken from all sessions, whoever asked for them, and can therefore exceed both
  // the entries listed and the AI clients' limit beside it.
  out.endArray().numberMember("count", sessions.size()).numberMember("aiClientLimit", kAiClientUnpinnedLimit);
  out.numberMember("pinned", service.pinnedCount()).numberMember("pinLimit", kPinLimit).endObject();
  return setToolResult(std::move(out.text));
}

// Has no waitMs and never returns a pending tool: it answers with what the search has stored so
// far, even while it is running.
ToolStart getSearchResults(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace) {
  const auto args =
      checkArguments(arguments, {"searchId", "offset", "maxResults", "withFields", "fields", "preview"});
  if (!args) return refuseArgument(args.problem());
  const auto number = searchIdArgument(*args);
  if (!number) return refuseArgument(number.problem());
  auto paging = readArgumentsFields(*args, 20);
  if (!paging) return refuseArgument(paging.problem());
  // An explicit 0 passes the argument check but would make an empty page, so it is taken as the
  // default. In getSearch the same 0 is kept and means the state alone.
  if (paging->maxResults == 0) paging->maxResults = 20;
  if (!workspace) return noWindowForSearch();
  ToolOutcome outcome;
  // Fills the outcome with either the page or an error, so it is returned without a further test.
  writeSearchAnswer(outcome, environment, *workspace, *number, *paging);
  return outcome;
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

// The tool descriptions and the busy message spell out tool names as plain text, so renaming a
// tool means changing those strings as well.
constexpr std::string_view kSearchTool = "varnek_search";
constexpr std::string_view kGetSearchTool = "varnek_get_search";
constexpr std::string_view kGetSearchResultsTool = "varnek_get_search_results";

// Words one trace event, for example "Searched app.log for " followed by the predicate's JSON when
// the event's scope is app.log. An empty scope stands for the open sources.
std::u16string searchActivity(std::u16string_view, const TraceEvent& event,
                              const std::optional<JsonNode>& arguments) {
  constexpr std::size_t kPredicateBound = 160;
  std::u16string text =
      u"Searched " + (event.scope.empty() ? std::u16string(u"the open sources") : event.scope);
  // Takes the predicate from inside the definition argument and bounds its text, so a long one
  // does not swamp the activity line. If no text comes back, the sentence ends after the scope.
  const std::u16string predicate =
      boundedJsonText(traceNode(arguments, {u"definition", u"predicate"}), kPredicateBound);
  if (!predicate.empty()) text += u" for " + predicate;
  return text;
}

// The static inside is built on the first call and lives until the program ends, so callers may
// keep the reference. The defaults and ranges in the schema are text for the client, while
// search() enforces its own: 2000 and 5000 for waitMs or 20 for maxResults have to be changed in
// both places.
const ToolRegistration& searchTool() {
  static const ToolRegistration registration{
      toolRow(
          kSearchTool, "search", "Search the open sources", kAreaSearch,
          "Starts a search over the open sources with a search definition (text, regular expression or field "
          "predicates, sources, time range) and waits up to waitMs (default 2000, at most 5000) for first "
          "results. Answers a searchId, the state and up to maxResults results with evidenceRefs; page "
          "further "
          "with varnek_get_search_results. estimateOnly only estimates what a folder, history or archive "
          "scope "
          "would read (nothing is searched); aggregate groups every match while the search runs. Two "
          "searches "
          "run in Varnek at a time; an AI client keeps its newest 5 unpinned searches. Read-only: it changes "
          "no "
          "file.",
          R"({"type":"object","properties":{)"
          R"("definition":)" VARNEK_SEARCH_DEFINITION_SCHEMA R"(,)"
          R"("estimateOnly":{"type":"boolean","description":"Only estimate the files and bytes the disk scopes would read; nothing is searched (default false)."},)"
          R"("description":{"type":"string","maxLength":200,"description":"A label shown in Varnek's Jobs."},)"
          R"("waitMs":{"type":"integer","minimum":0,"maximum":5000,"description":"How long to wait for results (default 2000)."},)"
          R"("maxResults":{"type":"integer","minimum":0,"maximum":100,"description":"Results in this answer (default 20)."},)"
          R"("withFields":{"type":"boolean","description":"Add each result's parsed fields (default false)."},)"
          R"("fields":{"type":"array","items":{"type":"string"},"maxItems":32,"description":"Only these fields."},)"
          R"("preview":{"type":"boolean","description":"Add a short preview of each result (default true)."},)"
          R"("aggregate":{"type":"object","description":"Group the results as varnek_aggregate does."})"
          R"(},"required":["definition"],"additionalProperties":false,)"
          R"("examples":[{"definition":{"query":"error","mode":"text"},"waitMs":2000,"maxResults":10}]})"),
      &search, ToolTraceFamily::Search, &searchActivity};
  return registration;
}

// Both reading tools: the search the event's activity names ("search:" and its id).
std::u16string getSearchActivity(std::u16string_view, const TraceEvent& event,
                                 const std::optional<JsonNode>&) {
  constexpr std::size_t kActivityPrefix = 7;  // "search:"
  // Cuts off the prefix to get the number: "search:42" becomes "Search #42". An activity of seven
  // units or fewer has no number to show and reads "a search".
  const std::u16string which = event.activity.size() > kActivityPrefix
                                   ? u"Search #" + event.activity.substr(kActivityPrefix)
                                   : std::u16string(u"a search");
  return u"Read " + which + u" again";
}

// No argument is required, since leaving out searchId is how a client asks for the list. The zero
// defaults of waitMs and maxResults match those in getSearch.
const ToolRegistration& getSearchTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetSearchTool, "search_get", "Get a search's state", kAreaSearchResults,
          "Tells the state of a search an AI client started (running, completed, cancelled, failed), its hit "
          "count and progress, and returns a page of its results from offset. Without searchId it lists the "
          "searches, newest first. waitMs waits for a running search to finish (at most 5000). Read-only.",
          R"({"type":"object","properties":{)"
          R"("searchId":{"type":"integer","minimum":1,"description":"The search; without it, the list of searches."},)"
          R"("waitMs":{"type":"integer","minimum":0,"maximum":5000,"description":"Wait for a running search to finish (default 0)."},)"
          R"("maxResults":{"type":"integer","minimum":0,"maximum":100,"description":"Results in this answer (default 0)."},)"
          R"("offset":{"type":"integer","minimum":0,"maximum":1000000,"description":"First result to return (default 0)."},)"
          R"("withFields":{"type":"boolean"},)"
          R"("fields":{"type":"array","items":{"type":"string"},"maxItems":32},)"
          R"("preview":{"type":"boolean"})"
          R"(},"additionalProperties":false})"),
      &getSearch, ToolTraceFamily::SearchRead, &getSearchActivity};
  return registration;
}

// Shares its trace family and activity text with getSearchTool, so both kinds of reading look
// alike in the trace. Here searchId is required, because there is no list to fall back on.
const ToolRegistration& getSearchResultsTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetSearchResultsTool, "search_results", "Page a search's results", kAreaSearchResults,
          "Returns the results of a search from offset, maxResults at a time (default 20, at most 100), each "
          "with "
          "its source, position, time, preview and evidenceRef; withFields adds the parsed fields, fields "
          "narrows "
          "them. Results stay while the search is kept in Varnek. Read-only.",
          R"({"type":"object","properties":{)"
          R"("searchId":{"type":"integer","minimum":1,"description":"The search."},)"
          R"("offset":{"type":"integer","minimum":0,"maximum":1000000,"description":"First result (default 0)."},)"
          R"("maxResults":{"type":"integer","minimum":0,"maximum":100,"description":"Results in this page (default 20; 0 is taken as 20)."},)"
          R"("withFields":{"type":"boolean"},)"
          R"("fields":{"type":"array","items":{"type":"string"},"maxItems":32},)"
          R"("preview":{"type":"boolean"})"
          R"(},"required":["searchId"],"additionalProperties":false,)"
          R"("examples":[{"searchId":1,"offset":20,"maxResults":50,"withFields":true,"fields":["level","user"]}]})"),
      &getSearchResults, ToolTraceFamily::SearchRead, &getSearchActivity};
  return registration;
}

}  // namespace qv::mcp::detail
