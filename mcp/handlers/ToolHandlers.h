#pragma once
// The tools' handlers and the dispatch by tool name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
struct TraceEvent;
struct MetricSet;
struct Schedule;

// "system", "english" or "both" for the metrics.counterNames byte; anything else reads "system".
std::string_view counterNamesText(std::uint8_t setting);
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// The handler of the named tool; a listed tool this build has no handler for is refused as unavailable.
ToolStart callHandler(std::string_view tool, std::string_view arguments,
                      const InvestigationEnvironment& environment, Workspace* workspace);

ToolOutcome status(std::string_view arguments, const InvestigationEnvironment& environment,
                   Workspace* workspace);
ToolOutcome listInstances(std::string_view arguments, const InvestigationEnvironment& environment);

// Files below the user's AI access rules: rules, discovery, opening, a log's history, an archive's entries.
ToolStart listInvestigationRoots(std::string_view arguments, const InvestigationEnvironment& environment,
                                 Workspace* workspace);
ToolStart discoverFiles(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolStart openSource(std::string_view arguments, const InvestigationEnvironment& environment,
                     Workspace* workspace);
ToolStart getLogHistory(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolStart listArchiveEntries(std::string_view arguments, const InvestigationEnvironment& environment,
                             Workspace* workspace);

// The events of an event log's time window, read on a worker.
ToolStart queryEventLog(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);

// Saved Searches.
ToolStart listSavedSearches(std::string_view arguments, const InvestigationEnvironment& environment);
ToolStart getSavedSearch(std::string_view arguments, const InvestigationEnvironment& environment);
ToolStart saveSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                     Workspace* workspace);
ToolStart deleteSavedSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                            Workspace* workspace);
ToolStart runSavedSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                         Workspace* workspace);

// SHA-256 of files the AI access rules allow or that are open, in the window's file hashing.
ToolStart hashFiles(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace);

// Evidence an AI client saves, and one package (or its capture) read back.
ToolStart saveEvidence(std::string_view arguments, const InvestigationEnvironment& environment,
                       Workspace* workspace);
ToolStart getEvidence(std::string_view arguments, const InvestigationEnvironment& environment);
// The Evidence Library: packages and captures, a package's verdict, a request to delete one.
ToolOutcome listEvidence(std::string_view arguments, const InvestigationEnvironment& environment);
ToolStart verifyEvidence(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome deleteEvidence(std::string_view arguments, const InvestigationEnvironment& environment);
// "\"packageId\"" read as an evidence package id.
Checked<std::u16string> parsePackageId(const Arguments& arguments);
ToolOutcome evidenceStoreUnavailable();

// The calling client's own investigation: begin a new one, or read it.
ToolOutcome startInvestigation(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome getInvestigation(std::string_view arguments, const InvestigationEnvironment& environment);
// One event of an investigation as its client reads it: never its arguments, paths or a Deny rule.
void writeTraceEventJson(JsonOut& out, const TraceEvent& event);

// The user's Metric Sets: listed, read, saved under the content read, deleted.
ToolOutcome listMetricSets(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace);
ToolOutcome getMetricSet(std::string_view arguments, const InvestigationEnvironment& environment,
                         Workspace* workspace);
ToolOutcome saveMetricSet(std::string_view arguments, const InvestigationEnvironment& environment,
                          Workspace* workspace);
ToolOutcome deleteMetricSet(std::string_view arguments, const InvestigationEnvironment& environment,
                            Workspace* workspace);
// A set's content as 16 hex digits: its name, description and metrics, never its id.
std::u16string metricSetContentId(const MetricSet& set);
// Folds one text into the content hash (FNV-1a over UTF-16 units, then an end mark).
void hashText(std::uint64_t& hash, std::u16string_view text);
// What the metric service collects and keeps: the list, a current value, a history, a summary.
ToolOutcome listMetrics(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolOutcome getMetricCurrent(std::string_view arguments, const InvestigationEnvironment& environment,
                             Workspace* workspace);
ToolOutcome getMetricHistory(std::string_view arguments, const InvestigationEnvironment& environment,
                             Workspace* workspace);
ToolOutcome getMetricSummary(std::string_view arguments, const InvestigationEnvironment& environment,
                             Workspace* workspace);
// "none", "process" or "instance".
std::string_view metricSetBindingName(std::uint8_t binding);

// The window's background jobs; the enumerated filters' readers (true when absent or a listed name).
ToolOutcome listJobs(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome listAlertOccurrences(std::string_view arguments, const InvestigationEnvironment& environment);
// The user's alerts and the incidents they kept, read; enabled, disabled or deleted with permission.
ToolOutcome listAlerts(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome getAlert(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome getAlertOccurrence(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome getOccurrenceEvidence(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome validateAlert(std::string_view arguments, const InvestigationEnvironment& environment,
                          Workspace* workspace);
ToolOutcome saveAlert(std::string_view arguments, const InvestigationEnvironment& environment,
                      Workspace* workspace);
ToolOutcome setAlertEnabled(std::string_view arguments, const InvestigationEnvironment& environment);
ToolOutcome deleteAlert(std::string_view arguments, const InvestigationEnvironment& environment);
// Why each alert and monitor runs now or not; the schedule block it writes for a target.
ToolOutcome listActivations(std::string_view arguments, const InvestigationEnvironment& environment);
void writeScheduleJson(JsonOut& out, const Schedule& schedule);
// "not_allowed" for mcp.allowAlertManage, with the permission details.
ToolOutcome alertManageRefused();
// The alert "alertId" names, else the one "alertNumber" names; none with `error` filled.
std::optional<AlertDefinition> findAlertToChange(const Arguments& arguments,
                                                 const AlertDefinitionStore& store, ToolError& error);
// The code of the named job type, origin, status or session; none when absent.
Checked<std::optional<std::uint8_t>> jobTypeArgument(const Arguments& arguments, std::string_view name);
Checked<std::optional<std::uint8_t>> jobOriginArgument(const Arguments& arguments, std::string_view name);
Checked<std::optional<std::uint8_t>> jobStatusArgument(const Arguments& arguments, std::string_view name);
Checked<std::optional<std::uint8_t>> jobSessionArgument(const Arguments& arguments, std::string_view name);

}  // namespace qv::mcp::detail
