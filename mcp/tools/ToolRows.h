#pragma once
// The rows of the tool table, in listing order, split by the areas they serve.

#include <vector>

#include "mcp/tools/ToolSpec.h"

namespace qv::mcp {

// Activity areas by number, as toolAreaName names them.
enum ToolArea : std::uint8_t {
  kAreaStatus = 0,
  kAreaSources = 1,
  kAreaContext = 2,
  kAreaRecord = 3,
  kAreaSearch = 4,
  kAreaSearchResults = 5,
  kAreaAggregate = 6,
  kAreaFileDiscovery = 7,
  kAreaArchive = 8,
  kAreaLogHistory = 9,
  kAreaFileHash = 10,
  kAreaProcessSample = 11,
  kAreaMetrics = 12,
  kAreaAlert = 13,
  kAreaAlertOccurrence = 14,
  kAreaActivation = 15,
  kAreaEvidence = 16,
  kAreaKnowledge = 17,
  kAreaFormat = 18,
  kAreaConfiguration = 19,
  kAreaJobs = 20,
  kAreaInvestigation = 21,
  kAreaEventLog = 22,
  kAreaOther = 23,
};

inline constexpr std::string_view kNoArguments =
    R"({"type":"object","properties":{},"additionalProperties":false})";

// The one search definition schema: varnek_search, varnek_save_search and the alerts' search take it,
// and one reader reads it (the short form query / mode / caseSensitive / from / to joins the predicate).
#define VARNEK_SEARCH_DEFINITION_SCHEMA                                                                          \
  R"({"type":"object","properties":{)"                                                                           \
  R"("query":{"type":"string","minLength":1,"description":"The text to find (mode text) or pattern (regex)."},)" \
  R"("mode":{"type":"string","enum":["text","regex"],"description":"How query matches (default text)."},)"       \
  R"("caseSensitive":{"type":"boolean","description":"Match query's letter case (default false)."},)"            \
  R"("from":{"type":"string","description":"Records at or after this time."},)"                                  \
  R"("to":{"type":"string","description":"Records at or before this time."},)"                                   \
  R"("sources":{"type":"array","items":{"type":"object","properties":{)"                                         \
  R"("kind":{"type":"string","enum":["open","source","folder","session","history","archive","metric"]},)"        \
  R"("path":{"type":"string","description":"Kinds source (a file path or a sourceId), folder, history and )"     \
  R"(archive: what to read."},)"                                                                                 \
  R"("recursive":{"type":"boolean"},"include":{"type":"string"},"exclude":{"type":"string"},)"                   \
  R"("entry":{"type":"string"},"series":{"type":"string"},"session":{"type":"integer","minimum":1},)"            \
  R"("metric":{"type":"object"},"formats":{"type":"array","items":{"type":"string"}})"                           \
  R"(},"required":["kind"]},"description":"Where to search (default [{\"kind\":\"open\"}]): the open sources, )" \
  R"(a file or folder by path, a log's history, an archive, an earlier search (session) or a metric."},)"        \
  R"("predicate":{"type":"object","description":"An all / any group of conditions: text, regex, )"               \
  R"(field, time, source, metric, number."},)"                                                                   \
  R"("sequence":{"type":"object","description":"Steps that must follow each other."},)"                          \
  R"("schemaVersion":{"type":"integer","minimum":1,"maximum":4},)"                                               \
  R"("regexDialect":{"type":"string"})"                                                                          \
  R"(},"additionalProperties":false})"

// A reading tool's row; the writing tools set their flags on it.
inline ToolSpec toolRow(std::string_view name, std::string_view shortId, std::string_view title,
                        ToolArea area, std::string_view description, std::string_view schema) {
  ToolSpec row;
  row.name = name;
  row.shortId = shortId;
  row.title = title;
  row.description = description;
  row.inputSchema = schema;
  row.area = area;
  return row;
}

inline ToolSpec writingTool(ToolSpec row, std::string_view settingsKey, bool additive = false) {
  row.writes = true;
  row.additive = additive;
  row.settingsKey = settingsKey;
  return row;
}

// Rows 0 to 21: status, sources, records, searches and metrics.
void appendStatusAndSearchTools(std::vector<ToolSpec>& rows);
// Rows 22 to 43: formats, alerts, incidents, files, event logs and saved searches.
void appendFormatAndAlertTools(std::vector<ToolSpec>& rows);
// The schema of varnek_save_alert, which shares the alert definition of varnek_validate_alert.
std::string_view saveAlertSchema();

// Rows 44 to 62: changes, evidence, jobs, hashes, investigations and knowledge.
void appendConfigurationTools(std::vector<ToolSpec>& rows);

}  // namespace qv::mcp
