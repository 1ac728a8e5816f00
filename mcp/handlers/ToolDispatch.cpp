#include "mcp/args/ToolArguments.h"
#include "mcp/handlers/ToolAnswers.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/ToolSpec.h"
#include "mcp/tools/formats/FormatTools.h"
#include "mcp/tools/knowledge/KnowledgeTools.h"
#include "mcp/tools/metrics/MetricMonitoringTools.h"
#include "mcp/tools/records/RecordTools.h"
#include "mcp/tools/search/SearchTools.h"

#include <utility>

#include "core/text/Utf.h"

namespace qv::mcp::detail {

namespace {

// The tools that take no arguments refuse any before their handler runs.
std::optional<ToolOutcome> refuseArguments(std::string_view arguments) {
  const auto checked = checkArguments(arguments, {});
  if (checked) return std::nullopt;
  return makeToolError("invalid_arguments", checked.problem());
}

using Handler = ToolStart (*)(std::string_view, const InvestigationEnvironment&, Workspace*);

struct HandlerRow {
  std::string_view tool;
  Handler handler;
};

// The one list of the tools this build answers and their handlers.
constexpr HandlerRow kHandlers[] = {
    {"varnek_status",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       if (auto refused = refuseArguments(arguments)) return ToolStart(std::move(*refused));
       return ToolStart(status(arguments, environment, workspace));
     }},
    {"varnek_list_instances",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       if (auto refused = refuseArguments(arguments)) return ToolStart(std::move(*refused));
       return ToolStart(listInstances(arguments, environment));
     }},
    {"varnek_list_investigation_roots", &listInvestigationRoots},
    {"varnek_discover_files", &discoverFiles},
    {"varnek_open_source", &openSource},
    {"varnek_get_log_history", &getLogHistory},
    {"varnek_list_archive_entries", &listArchiveEntries},
    {"varnek_query_event_log", &queryEventLog},
    {"varnek_save_search", &saveSearch},
    {"varnek_delete_saved_search", &deleteSavedSearch},
    {"varnek_run_saved_search", &runSavedSearch},
    {"varnek_list_saved_searches", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                      Workspace*) { return listSavedSearches(arguments, environment); }},
    {"varnek_get_saved_search", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                   Workspace*) { return getSavedSearch(arguments, environment); }},
    {"varnek_search", &search},
    {"varnek_get_search", &getSearch},
    {"varnek_get_search_results", &getSearchResults},
    {"varnek_cancel_search", &cancelSearch},
    {"varnek_pin_search", &pinSearch},
    {"varnek_aggregate", &aggregate},
    {"varnek_list_sources",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(listSources(arguments, environment, workspace));
     }},
    {"varnek_get_current_context",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getCurrentContext(arguments, environment, workspace));
     }},
    {"varnek_get_record", &getRecord},
    {"varnek_get_records_around", &getRecordsAround},
    {"varnek_hash_files", &hashFiles},
    {"varnek_list_metrics",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(listMetrics(arguments, environment, workspace));
     }},
    {"varnek_get_metric_current",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getMetricCurrent(arguments, environment, workspace));
     }},
    {"varnek_get_metric_history",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getMetricHistory(arguments, environment, workspace));
     }},
    {"varnek_get_metric_summary",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getMetricSummary(arguments, environment, workspace));
     }},
    {"varnek_list_metric_sets",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(listMetricSets(arguments, environment, workspace));
     }},
    {"varnek_get_metric_set",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getMetricSet(arguments, environment, workspace));
     }},
    {"varnek_save_metric_set",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(saveMetricSet(arguments, environment, workspace));
     }},
    {"varnek_delete_metric_set",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(deleteMetricSet(arguments, environment, workspace));
     }},
    {"varnek_start_investigation",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(startInvestigation(arguments, environment));
     }},
    {"varnek_get_investigation",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(getInvestigation(arguments, environment));
     }},
    {"varnek_save_evidence", &saveEvidence},
    {"varnek_get_evidence", [](std::string_view arguments, const InvestigationEnvironment& environment,
                               Workspace*) { return getEvidence(arguments, environment); }},
    {"varnek_list_evidence", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                Workspace*) { return ToolStart(listEvidence(arguments, environment)); }},
    {"varnek_verify_evidence", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                  Workspace*) { return verifyEvidence(arguments, environment); }},
    {"varnek_delete_evidence", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                  Workspace*) { return ToolStart(deleteEvidence(arguments, environment)); }},
    {"varnek_list_jobs", [](std::string_view arguments, const InvestigationEnvironment& environment,
                            Workspace*) { return ToolStart(listJobs(arguments, environment)); }},
    {"varnek_list_knowledge", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                 Workspace*) { return ToolStart(listKnowledge(arguments, environment)); }},
    {"varnek_get_knowledge", [](std::string_view arguments, const InvestigationEnvironment& environment,
                                Workspace*) { return ToolStart(getKnowledge(arguments, environment)); }},
    {"varnek_list_alert_occurrences",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(listAlertOccurrences(arguments, environment));
     }},
    {"varnek_list_alerts", [](std::string_view arguments, const InvestigationEnvironment& environment,
                              Workspace*) { return ToolStart(listAlerts(arguments, environment)); }},
    {"varnek_get_alert", [](std::string_view arguments, const InvestigationEnvironment& environment,
                            Workspace*) { return ToolStart(getAlert(arguments, environment)); }},
    {"varnek_get_alert_occurrence",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(getAlertOccurrence(arguments, environment));
     }},
    {"varnek_get_occurrence_evidence",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(getOccurrenceEvidence(arguments, environment));
     }},
    {"varnek_list_activations",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(listActivations(arguments, environment));
     }},
    {"varnek_validate_alert",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(validateAlert(arguments, environment, workspace));
     }},
    {"varnek_save_alert",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(saveAlert(arguments, environment, workspace));
     }},
    {"varnek_set_alert_enabled",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
       return ToolStart(setAlertEnabled(arguments, environment));
     }},
    {"varnek_delete_alert", [](std::string_view arguments, const InvestigationEnvironment& environment,
                               Workspace*) { return ToolStart(deleteAlert(arguments, environment)); }},
    {"varnek_list_formats",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(listFormats(arguments, environment, workspace));
     }},
    {"varnek_get_format",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getFormat(arguments, environment, workspace));
     }},
    {"varnek_get_source_sample",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(getSourceSample(arguments, environment, workspace));
     }},
    {"varnek_detect_format",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(detectFormat(arguments, environment, workspace));
     }},
    {"varnek_validate_format",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(validateFormat(arguments, environment, workspace));
     }},
    {"varnek_preview_format",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(previewFormat(arguments, environment, workspace));
     }},
    {"varnek_new_format_draft",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(newFormatDraft(arguments, environment, workspace));
     }},
    {"varnek_save_format",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(saveFormat(arguments, environment, workspace));
     }},
    {"varnek_sample_process", &sampleProcess},
    {"varnek_start_metric_monitoring", &startMetricMonitoring},
    {"varnek_stop_metric_monitoring",
     [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
       return ToolStart(stopMetricMonitoring(arguments, environment, workspace));
     }},
};

const HandlerRow* findHandler(std::string_view tool) {
  for (const HandlerRow& row : kHandlers) {
    if (row.tool == tool) return &row;
  }
  return nullptr;
}

}  // namespace

ToolStart callHandler(std::string_view tool, std::string_view arguments,
                      const InvestigationEnvironment& environment, Workspace* workspace) {
  if (const HandlerRow* row = findHandler(tool)) return row->handler(arguments, environment, workspace);
  if (!findTool(tool))
    return ToolStart(makeToolError("invalid_arguments",
                                   u"Varnek does not answer that question (a tool of another version)."));
  return ToolStart(makeToolError("unavailable", u"This Varnek build does not answer " + utf8ToUtf16(tool) +
                                                    u" yet: call varnek_status for what it can do."));
}

}  // namespace qv::mcp::detail

namespace qv::mcp {

bool toolAnswers(std::string_view tool) {
  return detail::findHandler(tool) != nullptr;
}

}  // namespace qv::mcp
