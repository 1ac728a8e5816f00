/*
 * Turns a fixed list of registration functions into two parallel vectors, one of pointers to the
 * registrations and one of copies of their rows, and answers lookups and the tools/list result
 * from them. Both accessors run the one-time fill before they hand out a span, so a caller needs
 * no set-up call of its own. The lookups scan linearly through these accessors and return pointers
 * into the shared data, or null when nothing matches.
 */
#include "mcp/tools/ToolSpec.h"

#include <array>
#include <mutex>
#include <vector>

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"

namespace qv::mcp {

namespace detail {

// Each in its tool's own file.
const ToolRegistration& statusTool();
// A tool needs both a declaration here and an entry in kListingOrder. With the declaration alone
// the program still builds, but the tool is neither listed nor found by any lookup. The order of
// the declarations has no effect; only the order of the array counts.
const ToolRegistration& listSourcesTool();
const ToolRegistration& getCurrentContextTool();
const ToolRegistration& listInstancesTool();
const ToolRegistration& getRecordTool();
const ToolRegistration& getRecordsAroundTool();
const ToolRegistration& searchTool();
const ToolRegistration& getSearchTool();
const ToolRegistration& getSearchResultsTool();
const ToolRegistration& cancelSearchTool();
const ToolRegistration& aggregateTool();
const ToolRegistration& listSavedSearchesTool();
const ToolRegistration& getSavedSearchTool();
const ToolRegistration& listMetricSetsTool();
const ToolRegistration& getMetricSetTool();
const ToolRegistration& listMetricsTool();
const ToolRegistration& getMetricCurrentTool();
const ToolRegistration& getMetricHistoryTool();
const ToolRegistration& getMetricSummaryTool();
const ToolRegistration& sampleProcessTool();
const ToolRegistration& startMetricMonitoringTool();
const ToolRegistration& stopMetricMonitoringTool();
const ToolRegistration& listFormatsTool();
const ToolRegistration& getFormatTool();
const ToolRegistration& getSourceSampleTool();
const ToolRegistration& detectFormatTool();
const ToolRegistration& validateFormatTool();
const ToolRegistration& previewFormatTool();
const ToolRegistration& newFormatDraftTool();
const ToolRegistration& saveFormatTool();
const ToolRegistration& listAlertsTool();
const ToolRegistration& listActivationsTool();
const ToolRegistration& getAlertTool();
const ToolRegistration& listAlertOccurrencesTool();
const ToolRegistration& getAlertOccurrenceTool();
const ToolRegistration& getOccurrenceEvidenceTool();
const ToolRegistration& listInvestigationRootsTool();
const ToolRegistration& discoverFilesTool();
const ToolRegistration& openSourceTool();
const ToolRegistration& queryEventLogTool();
const ToolRegistration& listArchiveEntriesTool();
const ToolRegistration& getLogHistoryTool();
const ToolRegistration& runSavedSearchTool();
const ToolRegistration& validateAlertTool();
const ToolRegistration& saveAlertTool();
const ToolRegistration& setAlertEnabledTool();
const ToolRegistration& deleteAlertTool();
const ToolRegistration& saveSearchTool();
const ToolRegistration& deleteSavedSearchTool();
const ToolRegistration& saveMetricSetTool();
const ToolRegistration& deleteMetricSetTool();
const ToolRegistration& pinSearchTool();
const ToolRegistration& saveEvidenceTool();
const ToolRegistration& listEvidenceTool();
const ToolRegistration& getEvidenceTool();
const ToolRegistration& verifyEvidenceTool();
const ToolRegistration& deleteEvidenceTool();
const ToolRegistration& listJobsTool();
const ToolRegistration& hashFilesTool();
const ToolRegistration& getInvestigationTool();
const ToolRegistration& startInvestigationTool();
const ToolRegistration& listKnowledgeTool();
const ToolRegistration& getKnowledgeTool();

}  // namespace detail

namespace {

using Registered = const ToolRegistration& (*)();

// The listing order of tools/list.
constexpr Registered kListingOrder[] = {
    &detail::statusTool,
    &detail::listSourcesTool,
    &detail::getCurrentContextTool,
    &detail::listInstancesTool,
    &detail::getRecordTool,
    &detail::getRecordsAroundTool,
    &detail::searchTool,
    &detail::getSearchTool,
    &detail::getSearchResultsTool,
    &detail::cancelSearchTool,
    &detail::aggregateTool,
    &detail::listSavedSearchesTool,
    &detail::getSavedSearchTool,
    &detail::listMetricSetsTool,
    &detail::getMetricSetTool,
    &detail::listMetricsTool,
    &detail::getMetricCurrentTool,
    &detail::getMetricHistoryTool,
    &detail::getMetricSummaryTool,
    &detail::sampleProcessTool,
    &detail::startMetricMonitoringTool,
    &detail::stopMetricMonitoringTool,
    &detail::listFormatsTool,
    &detail::getFormatTool,
    &detail::getSourceSampleTool,
    &detail::detectFormatTool,
    &detail::validateFormatTool,
    &detail::previewFormatTool,
    &detail::newFormatDraftTool,
    &detail::saveFormatTool,
    &detail::listAlertsTool,
    &detail::listActivationsTool,
    &detail::getAlertTool,
    &detail::listAlertOccurrencesTool,
    &detail::getAlertOccurrenceTool,
    &detail::getOccurrenceEvidenceTool,
    &detail::listInvestigationRootsTool,
    &detail::discoverFilesTool,
    &detail::openSourceTool,
    &detail::queryEventLogTool,
    &detail::listArchiveEntriesTool,
    &detail::getLogHistoryTool,
    &detail::runSavedSearchTool,
    &detail::validateAlertTool,
    &detail::saveAlertTool,
    &detail::setAlertEnabledTool,
    &detail::deleteAlertTool,
    &detail::saveSearchTool,
    &detail::deleteSavedSearchTool,
    &detail::saveMetricSetTool,
    &detail::deleteMetricSetTool,
    &detail::pinSearchTool,
    &detail::saveEvidenceTool,
    &detail::listEvidenceTool,
    &detail::getEvidenceTool,
    &detail::verifyEvidenceTool,
    &detail::deleteEvidenceTool,
    &detail::listJobsTool,
    &detail::hashFilesTool,
    &detail::getInvestigationTool,
    &detail::startInvestigationTool,
    &detail::listKnowledgeTool,
    &detail::getKnowledgeTool,
};

// The two vectors are filled in step, so the same index means the same tool in both. The rows are
// a contiguous copy because toolTable() hands them out as a span of ToolSpec, which the scattered
// registrations could not give.
struct Table {
  std::vector<const ToolRegistration*> registrations;
  std::vector<ToolSpec> rows;
};

// A function-local static is built on first use, so the table exists even when a caller runs
// during the static initialisation of another source file.
Table& table() {
  static Table filled;
  return filled;
}

// Guards the filling, not the building of the empty table: table() alone may return vectors that
// hold nothing yet, so readers go through initToolTable() first.
std::once_flag tableFilled;

}  // namespace

// Can be called repeatedly and from several threads: one call fills the table, and calls that
// arrive meanwhile wait until it is done.
void initToolTable() {
  std::call_once(tableFilled, [] {
    // Uses table() and not toolTable(), which would enter call_once again on the same flag from
    // inside its own callback and never return. For the same reason a registration function must
    // not look up tools.
    Table& filling = table();
    for (const Registered registered : kListingOrder) {
      const ToolRegistration& registration = registered();
      // Keeps the address, so the function must return a reference to an object that lives as long
      // as the table, not to a temporary.
      filling.registrations.push_back(&registration);
      // Copies the row, but its string_view members still point at the registration's own
      // characters, which therefore have to outlive the table too.
      filling.rows.push_back(registration.row);
    }
  });
}

// In listing order, like toolTable(). The span stays valid because the vectors no longer grow once
// the fill is over.
std::span<const ToolRegistration* const> toolRegistrations() {
  initToolTable();
  return table().registrations;
}

std::span<const ToolSpec> toolTable() {
  initToolTable();
  return table().rows;
}

// The counterpart of findTool() for callers that need the whole registration and not just its row.
// Null when no tool has the name.
const ToolRegistration* findToolRegistration(std::string_view name) {
  for (const ToolRegistration* registration : toolRegistrations()) {
    if (registration->row.name == name) return registration;
  }
  return nullptr;
}

const ToolSpec* findTool(std::string_view name) {
  // Must iterate by reference: the address of the element is returned, and a copy would be gone
  // after the return. Should two rows share a name, the earlier one in listing order wins.
  for (const ToolSpec& tool : toolTable()) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

bool toolExists(std::string_view name) {
  return findTool(name) != nullptr;
}

const ToolSpec* findToolByShortId(std::u16string_view shortId) {
  for (const ToolSpec& tool : toolTable()) {
    // The stored id is widened to UTF-16 for the comparison, once per row visited, so short ids
    // have to be plain ASCII. The match is exact, including case.
    if (asciiToUtf16(tool.shortId) == shortId) return &tool;
  }
  return nullptr;
}

// Writes into an object the caller has already opened and leaves that object open. Every row is
// listed, including writing tools; settingsKey is not looked at here.
void writeToolsList(JsonOut& out) {
  out.key("tools").beginArray();
  for (const ToolSpec& tool : toolTable()) {
    out.beginObject().textMember("name", tool.name).textMember("title", tool.title);
    // The schema goes in raw, without quoting or escaping, because it has to appear as a JSON
    // object and not as a string. A malformed schema in one row would break the whole answer.
    out.textMember("description", tool.description).key("inputSchema").raw(tool.inputSchema);
    out.key("annotations").beginObject().textMember("title", tool.title);
    // Three hints follow from two flags. A reading tool gets readOnly true, destructive false,
    // idempotent true; an additive writing tool gets false, false, false; any other writing tool
    // gets false, true, false.
    out.boolMember("readOnlyHint", !tool.writes).boolMember("destructiveHint", tool.writes && !tool.additive);
    out.boolMember("idempotentHint", !tool.writes).boolMember("openWorldHint", false);
    out.endObject().endObject();
  }
  out.endArray();
}

std::string_view toolAreaName(unsigned area) {
  // The position in this array is the area number stored in ToolSpec::area, so new names belong at
  // the end: 0 is "Status", 22 is "Event Log", and 23 falls through to "Other". Inserting a name
  // in the middle would relabel every area after it.
  static constexpr std::array<std::string_view, 23> kNames = {
      "Status",         "Sources",        "Current context", "Record",  "Search",
      "Search results", "Aggregate",      "File discovery",  "Archive", "Log history",
      "File SHA-256",   "Process sample", "Metrics",         "Alert",   "Alert occurrence",
      "Activation",     "Evidence",       "AI knowledge",    "Format",  "Configuration",
      "Jobs",           "Investigation",  "Event Log"};
  return area < kNames.size() ? kNames[area] : std::string_view("Other");
}

}  // namespace qv::mcp
