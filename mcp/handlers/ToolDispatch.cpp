#include "mcp/args/ToolArguments.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/ToolSpec.h"
#include "mcp/tools/knowledge/KnowledgeTools.h"
#include "mcp/tools/records/RecordTools.h"
#include "mcp/tools/search/SearchTools.h"

#include <utility>

#include "core/text/Utf.h"

namespace qv::mcp::detail {

namespace {

// The tools that take no arguments refuse any before their handler runs.
std::optional<ToolOutcome> refuseArguments(std::string_view arguments) {
  std::u16string error;
  if (checkArguments(arguments, {}, error)) return std::nullopt;
  return makeToolError("invalid_arguments", std::move(error));
}

}  // namespace

ToolStart callHandler(std::string_view tool, std::string_view arguments,
                      const InvestigationEnvironment& environment, Workspace* workspace) {
  if (tool == "varnek_status") {
    if (auto refused = refuseArguments(arguments)) return ToolStart(std::move(*refused));
    return ToolStart(status(arguments, environment, workspace));
  }
  if (tool == "varnek_list_instances") {
    if (auto refused = refuseArguments(arguments)) return ToolStart(std::move(*refused));
    return ToolStart(listInstances(arguments, environment));
  }
  using FilesHandler = ToolStart (*)(std::string_view, const InvestigationEnvironment&, Workspace*);
  static constexpr std::pair<std::string_view, FilesHandler> kFileTools[] = {
      {"varnek_list_investigation_roots", &listInvestigationRoots},
      {"varnek_discover_files", &discoverFiles},
      {"varnek_open_source", &openSource},
      {"varnek_get_log_history", &getLogHistory},
      {"varnek_list_archive_entries", &listArchiveEntries},
      {"varnek_save_search", &saveSearch},
      {"varnek_delete_saved_search", &deleteSavedSearch},
      {"varnek_run_saved_search", &runSavedSearch},
  };
  for (const auto& [name, handler] : kFileTools) {
    if (tool == name) return handler(arguments, environment, workspace);
  }
  if (tool == "varnek_list_saved_searches") return listSavedSearches(arguments, environment);
  if (tool == "varnek_get_saved_search") return getSavedSearch(arguments, environment);
  if (tool == "varnek_search") return search(arguments, environment, workspace);
  if (tool == "varnek_get_search") return getSearch(arguments, environment, workspace);
  if (tool == "varnek_get_search_results") return getSearchResults(arguments, environment, workspace);
  if (tool == "varnek_cancel_search") return cancelSearch(arguments, environment, workspace);
  if (tool == "varnek_pin_search") return pinSearch(arguments, environment, workspace);
  if (tool == "varnek_aggregate") return aggregate(arguments, environment, workspace);
  if (tool == "varnek_list_sources") return ToolStart(listSources(arguments, environment, workspace));
  if (tool == "varnek_get_current_context")
    return ToolStart(getCurrentContext(arguments, environment, workspace));
  if (tool == "varnek_get_record") return getRecord(arguments, environment, workspace);
  if (tool == "varnek_list_knowledge") return ToolStart(listKnowledge(arguments, environment));
  if (tool == "varnek_get_knowledge") return ToolStart(getKnowledge(arguments, environment));
  if (tool == "varnek_get_records_around") return getRecordsAround(arguments, environment, workspace);
  if (!findTool(tool))
    return ToolStart(makeToolError("invalid_arguments",
                                   u"Varnek does not answer that question (a tool of another version)."));
  return ToolStart(makeToolError("unavailable", u"This Varnek build does not answer " + utf8ToUtf16(tool) +
                                                    u" yet: call varnek_status for what it can do."));
}

}  // namespace qv::mcp::detail
