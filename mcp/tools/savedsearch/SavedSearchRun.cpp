// varnek_run_saved_search: a Saved Search run for an AI client as it is stored, under the same scope checks
// as any search the client starts.

#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/search/SearchAnswer.h"
#include "mcp/tools/search/SearchArguments.h"
#include "mcp/tools/search/SearchScope.h"
#include "mcp/tools/search/SearchTools.h"
#include "search/saved/SavedSearchStore.h"

namespace qv::mcp::detail {

// Checks the arguments first, then the window, then the saved search, then the scope, and starts
// the search last. A malformed call is therefore reported as such even when no window is running,
// and nothing has been started when any of the earlier steps refuses.
ToolStart runSavedSearch(std::string_view text, const InvestigationEnvironment& environment,
                         Workspace* workspace) {
  const auto arguments = checkArguments(
      text, {"id", "waitMs", "maxResults", "withFields", "fields", "preview", "aggregate", "description"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  // Left out, the wait is 2'000 ms; 0 asks for an answer without waiting, and values above 5'000
  // are refused by the range.
  const auto waitMs = arguments->integer("waitMs", 2'000, 0, 5'000);
  if (!waitMs) return makeToolError(ToolErrorCategory::InvalidArguments, waitMs.problem());
  const auto paging = readArgumentsFields(*arguments, 20);
  if (!paging) return makeToolError(ToolErrorCategory::InvalidArguments, paging.problem());
  auto analysis = aggregateArgument(*arguments);
  if (!analysis) return makeToolError(ToolErrorCategory::InvalidArguments, analysis.problem());
  auto description = descriptionArgument(*arguments);
  if (!description) return makeToolError(ToolErrorCategory::InvalidArguments, description.problem());
  // Has to come before the workspace is dereferenced in the call to startAiSearch at the end.
  if (!workspace) return noWindowForSearch();
  const JsonNode* id = arguments->find("id");
  const SavedSearch* saved = nullptr;
  if (id && id->kind == JsonKind::String && environment.savedSearches)
    saved = environment.savedSearches->findById(id->text);
  if (!saved) {
    // The category tells the client what to correct: without an id the call itself is incomplete,
    // while an id that finds no search calls for listing the searches again.
    return makeToolError(id ? ToolErrorCategory::NotFound : ToolErrorCategory::InvalidArguments,
                         u"Give the \"id\" of a Saved Search (varnek_list_saved_searches).");
  }
  // The stored definition as it is: only the scope checks of a run apply, never a rewrite.
  SearchDefinition definition = saved->definition;
  ToolOutcome outcome;
  // Runs on each call, although the list already reports runnableByAi: rules, folders and open
  // sources may have changed since. On refusal the reason is in outcome.
  if (!checkAiScope(definition, environment, workspace, outcome)) return outcome;
  // The id and version go along with the definition, so the started search can be tied to the
  // exact state of the Saved Search it came from.
  return startAiSearch(std::move(definition), saved->id, saved->version, *paging,
                       static_cast<std::uint32_t>(*waitMs), environment, *workspace, *analysis,
                       std::move(*description));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kRunSavedSearchTool = "varnek_run_saved_search";

const ToolRegistration& runSavedSearchTool() {
  // Names the same eight arguments that runSavedSearch passes to checkArguments; one added in a
  // single place would be either refused or never announced. The handler is given directly,
  // without the toolHandler wrapper, because runSavedSearch takes the workspace itself.
  static const ToolRegistration registration{
      toolRow(kRunSavedSearchTool, "saved_run", "Run a Saved Search", kAreaSearch,
              "Runs a Saved Search by id over the open sources, like varnek_search with its definition: "
              "answers a "
              "searchId, the state and the first results after waitMs. Read-only: it changes no file.",
              R"({"type":"object","properties":{)"
              R"("id":{"type":"string"},)"
              R"("waitMs":{"type":"integer","minimum":0,"maximum":5000},)"
              R"("description":{"type":"string","maxLength":200},)"
              R"("maxResults":{"type":"integer","minimum":0,"maximum":100},)"
              R"("withFields":{"type":"boolean"},)"
              R"("fields":{"type":"array","items":{"type":"string"},"maxItems":32},)"
              R"("preview":{"type":"boolean"},)"
              R"("aggregate":{"type":"object"})"
              R"(},"required":["id"],"additionalProperties":false})"),
      &runSavedSearch, ToolTraceFamily::Search, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
