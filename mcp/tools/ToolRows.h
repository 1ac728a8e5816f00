/*
 * Builds the rows that describe tools to an AI client: a name, texts, a JSON schema, flags and an
 * activity area. A row starts in toolRow; writingTool or localTool then takes it by value, sets
 * further members and hands it back, so the builders nest in one expression. The schema macros
 * expand to adjacent raw string literals that the compiler joins with the literals around them, so
 * shared JSON goes into a larger schema with no work at run time. The alert macro pulls in the
 * search macro, so a change to the search definition reaches alerts and Saved Searches alike.
 */
#pragma once
// What the tools' rows share: the activity areas, the row builders and the schema pieces several
// tools take.

#include "mcp/tools/ToolSpec.h"

namespace qv::mcp {

// Activity areas by number, as toolAreaName names them.
enum ToolArea : std::uint8_t {
  // The values are written out, so the order of these lines has no effect. A new area needs a
  // number of its own, and changing an existing one breaks its pairing with toolAreaName.
  kAreaStatus = 0,
  kAreaSources = 1,
  kAreaContext = 2,
  kAreaRecord = 3,
  kAreaSearch = 4,
  // varnek_pin_search is filed here although its row is added among the configuration and evidence
  // tools: the area follows what a call acts on, not where its row is built.
  kAreaSearchResults = 5,
  kAreaAggregate = 6,
  kAreaFileDiscovery = 7,
  kAreaArchive = 8,
  kAreaLogHistory = 9,
  kAreaFileHash = 10,
  kAreaProcessSample = 11,
  kAreaMetrics = 12,
  // For reading and checking alert definitions. Saving, enabling and deleting an alert are filed
  // under kAreaConfiguration, and incidents under kAreaAlertOccurrence.
  kAreaAlert = 13,
  kAreaAlertOccurrence = 14,
  kAreaActivation = 15,
  // Holds evidence tools that write as well as those that read, so an area does not tell whether a
  // tool writes; the row's writes flag does.
  kAreaEvidence = 16,
  kAreaKnowledge = 17,
  kAreaFormat = 18,
  kAreaConfiguration = 19,
  kAreaJobs = 20,
  kAreaInvestigation = 21,
  kAreaEventLog = 22,
  kAreaOther = 23,
};

// For a tool without arguments: an empty object fits, while {"limit":5} does not, because no
// property is declared and additional ones are refused.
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
  // Members not assigned below, such as writes and local, keep ToolSpec's defaults. Five of the
  // six parameters are string_views, so two swapped arguments still compile; check the order when
  // adding a row.
  ToolSpec row;
  row.name = name;
  row.shortId = shortId;
  row.title = title;
  row.description = description;
  // The callers pass string literals, or saveAlertSchema's view of one, whose characters live as
  // long as the program. A view of a temporary string would not have that lifetime.
  row.inputSchema = schema;
  row.area = area;
  return row;
}

// Takes a finished row by value and returns the changed copy, so it can wrap a toolRow call
// directly. settingsKey has to agree with the permission the row's description names:
// "mcp.allowAlertManage" goes with "Allow AI to manage alerts". The rows for pinning a search and
// saving evidence pass additive as true; the other writing rows leave it false.
inline ToolSpec writingTool(ToolSpec row, std::string_view settingsKey, bool additive = false) {
  row.writes = true;
  // Assigned even when false, so the argument decides whatever the incoming row held.
  row.additive = additive;
  row.settingsKey = settingsKey;
  return row;
}

// A tool the relay answers itself.
inline ToolSpec localTool(ToolSpec row) {
  // Only this flag changes; the area, schema and texts stay as toolRow set them.
  row.local = true;
  return row;
}

// The alert definition as Varnek's alert files hold it (varnek_get_alert answers it as "alert");
// validate_alert and save_alert read it over the template of a new alert. The members Varnek assigns are
// accepted and ignored, so that a file read can be sent back changed.
#define VARNEK_ALERT_DEFS                                                                                              \
  R"("$defs":{"alert":{"type":"object","properties":{)"                                                                \
  R"("name":{"type":"string","minLength":1,"maxLength":100,"description":"The alert's name."},)"                       \
  R"("enabled":{"type":"boolean","description":"Whether it runs (default true)."},)"                                   \
  R"("severity":{"type":"string","enum":["info","warning","error","critical"],"description":"Default warning."},)"     \
  R"("condition":{"$ref":"#/$defs/search","description":"What the alert watches for: a search definition."},)"         \
  R"("evaluation":{"type":"object","properties":{"mode":{"type":"string","enum":["newData"]}}},)"                      \
  R"("trigger":{"type":"object","properties":{)"                                                                       \
  R"("kind":{"type":"string","enum":["everyMatch","firstMatch","oncePerInterval","aggregate"]},)"                      \
  R"("intervalMs":{"type":"integer","minimum":100,"maximum":3600000},)"                                                \
  R"("cooldownMs":{"type":"integer","minimum":0}},"description":"Default aggregate, 5000 and 60000 ms."},)"            \
  R"("actions":{"type":"array","items":{"type":"string","enum":["notify","tray","sound","foreground"]}},)"             \
  R"("detail":{"type":"string","enum":["matchingText","ruleNameOnly"]},)"                                              \
  R"("capture":{"type":"object","properties":{"items":{"type":"array","maxItems":16,"items":{"type":"object",)"        \
  R"("properties":{"kind":{"type":"string","enum":["file","eventLog","metrics"]},)"                                    \
  R"("path":{"type":"string","description":"A file or sourceId (empty: the trigger's file), or a channel."},)"         \
  R"("recordsBefore":{"type":"integer","minimum":0},"recordsAfter":{"type":"integer","minimum":0},)"                   \
  R"("beforeMs":{"type":"integer","minimum":0},"afterMs":{"type":"integer","minimum":0},)"                             \
  R"("levels":{"type":"array","items":{"type":"string"}},"providers":{"type":"array","items":{"type":"string"}},)"     \
  R"("set":{"type":"string","description":"A Metric Set id."},"metrics":{"type":"array","items":{"type":"object"}}},)" \
  R"("required":["kind"]}}},"description":"Evidence kept when it fires (default: the trigger only)."},)"               \
  R"("activation":{"type":"object","description":"When the alert runs: base and schedule."},)"                         \
  R"("onFire":{"type":"array","items":{"type":"object"},"description":"What its firing activates."},)"                 \
  R"("id":{"type":"string"},"number":{"type":"integer"},"version":{"type":"integer"},"kind":{"type":"string"},)"       \
  R"("schemaVersion":{"type":"integer"},"conditionSeq":{"type":"integer"},"groupSeq":{"type":"integer"})"              \
  R"(},"required":["name"],"additionalProperties":false},)"                                                            \
  R"("search":)" VARNEK_SEARCH_DEFINITION_SCHEMA R"(})"

// A pasted sample of log lines, as the format tools read it.
#define VARNEK_FORMAT_SAMPLE_SCHEMA                                                             \
  R"({"type":"object","properties":{"text":{"type":"string","minLength":1,"maxLength":32768},)" \
  R"("fileName":{"type":"string","maxLength":260,"description":"A file name, not a path."}},)"  \
  R"("required":["text"],"additionalProperties":false,"description":"Log lines to work on."})"

// The smallest line-based profile: a timestamp, a level and the message of each line.
#define VARNEK_FORMAT_EXAMPLE                                                          \
  R"({"schemaVersion":1,"id":"acme.app","name":"Acme app","framing":{"kind":"line"},)" \
  R"("envelope":{"pattern":"^(?<ts>\\S+ \\S+) (?<level>\\w+) (?<msg>.*)$"},)"          \
  R"("fields":[{"id":"ts","group":"ts","type":"timestamp","role":"timestamp"},)"       \
  R"({"id":"level","group":"level","role":"severity"},{"id":"msg","group":"msg","role":"message"}]})"

}  // namespace qv::mcp
