/*
 * Appends the rows of the tools that work with log formats, read alerts and their incidents, and
 * reach files, event logs, archives and log histories; it also supplies the schema for saving an
 * alert. Every row except the one for saving a format is a plain reading row. The texts lay out
 * chains of calls: a format is drafted, validated, previewed and then saved, and an id answered by
 * a list tool is the argument of the matching get tool. The longer schemas are joined at compile
 * time from raw string literals and macros.
 */
#include "mcp/tools/ToolRows.h"

namespace qv::mcp {

namespace {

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

}  // namespace

// Adds the rows at the end of the vector, in the order written. In the R"( )" literals quotes and
// backslashes stand as typed, and the pair )" closes the literal, so a schema text must not have a
// closing parenthesis directly before a quote. The texts below keep a full stop between them, as
// in (default all)."
void appendFormatAndAlertTools(std::vector<ToolSpec>& rows) {
  // Leaving kind out means the same as "all". The answer names the formats without their
  // definitions; an id from it goes to varnek_get_format, which reads one whole.
  rows.push_back(toolRow(
      "varnek_list_formats", "formats", "List log formats", kAreaFormat,
      "Lists the log formats Varnek knows - built-in ones and the user's custom formats - with id, name, "
      "kind, version and whether the user marked them favourite. kind narrows the list (default all). "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("kind":{"type":"string","enum":["builtin","custom","all"],"description":"Which formats (default all)."})"
      R"(},"additionalProperties":false,"examples":[{"kind":"builtin"}]})"));
  // First step of changing a custom format: its definition is edited and sent to
  // varnek_save_format, with the version read here as replacesVersion. formatId is the id as
  // listed, prefix included, as in the example's builtin:jsonl.
  rows.push_back(toolRow(
      "varnek_get_format", "format", "Get a log format", kAreaFormat,
      "Reads one log format by formatId: its whole definition (record start, fields, timestamp, levels), its "
      "version and whether it is built in. A custom format's definition is what varnek_save_format takes. "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("formatId":{"type":"string","description":"The format's id (varnek_list_formats)."})"
      R"(},"required":["formatId"],"additionalProperties":false,"examples":[{"formatId":"builtin:jsonl"}]})"));
  // Three limits work together, and the total can cut in before the record count. With the
  // defaults, 20 records of up to 4096 bytes could need 81920 bytes, but maxBytes stops at 16384,
  // which is room for four records of full size. To get more long records, raise maxBytes or lower
  // maxRecordBytes.
  rows.push_back(toolRow(
      "varnek_get_source_sample", "source_sample", "Get raw sample records of a log", kAreaFormat,
      "Reads the raw text of an open log's records (a multi-line record is one), from its start or end or "
      "from a line: records records (default 20), each cut to maxRecordBytes, at most maxBytes in all. Use "
      "it to write or check a format. Read-only.",
      R"({"type":"object","properties":{)"
      R"("sourceId":{"type":"string"},)"
      R"("from":{"type":"string","enum":["start","end"],"description":"Where to read (default start)."},)"
      R"("line":{"type":"integer","minimum":1},)"
      R"("records":{"type":"integer","minimum":1,"maximum":200,"description":"Lines to read (default 20)."},)"
      R"("maxRecordBytes":{"type":"integer","minimum":64,"maximum":16384,"description":"Bytes per record (default 4096)."},)"
      R"("maxBytes":{"type":"integer","minimum":1024,"maximum":65536,"description":"Bytes in all (default 16384)."})"
      R"(},"required":["sourceId"],"additionalProperties":false})"));
  // Lines come from an open source or from a pasted sample, so neither is required; a definition
  // added to them is tested instead of looking for candidates. In the example the raw literal
  // passes \n on as two characters, which JSON reads as a newline escape. An ordinary literal
  // would put a real line break inside the JSON string, which JSON does not allow.
  rows.push_back(toolRow(
      "varnek_detect_format", "format_detect", "Detect a log's format", kAreaFormat,
      "Runs Varnek's format detection on an open source, on a sample of lines, or tests one definition "
      "against them: answers the candidates with their scores and why the best one won. Read-only.",
      R"({"type":"object","properties":{)"
      R"("sourceId":{"type":"string"},)"
      R"("sample":)" VARNEK_FORMAT_SAMPLE_SCHEMA R"(,)"
      R"("definition":{"type":"object","description":"A format definition to score."})"
      R"(},"additionalProperties":false,)"
      R"("examples":[{"sample":{"text":"2026-03-01 10:00:00 INFO started\n","fileName":"app.log"}}]})"));
  // The schema asks only that definition be an object and says nothing of its members, so a faulty
  // definition still fits the schema and can be answered with its list of problems.
  // VARNEK_FORMAT_EXAMPLE is a complete JSON object, so the literal after it closes just the
  // example, the list and the schema.
  rows.push_back(toolRow(
      "varnek_validate_format", "format_validate", "Validate a format profile", kAreaFormat,
      "Checks a format definition without saving it: every problem with its path and message, and whether "
      "varnek_save_format would accept it, with hints for fixing each problem. Call it before saving. "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("definition":{"type":"object","description":"The format definition."})"
      R"(},"required":["definition"],"additionalProperties":false,)"
      R"("examples":[{"definition":)" VARNEK_FORMAT_EXAMPLE R"(}]})"));
  // The example shows the profile at work. On "2026-03-01 10:00:00 INFO started" the pattern gives
  // ts the first two words, level INFO and msg "started". JSON turns the doubled backslashes of
  // the pattern into single ones before the regex is read. The limits multiply: 50 records with 64
  // fields of 2048 bytes come to 6553600 bytes of field text, so a caller should raise them with
  // care.
  rows.push_back(toolRow(
      "varnek_preview_format", "format_preview", "Preview a format on sample records", kAreaFormat,
      "Applies a format (a definition, or formatId) to records of an open source or to sample lines and "
      "answers the records it finds with their fields, at most maxRecords; explain lists the record types "
      "tried for each record. Read-only.",
      R"({"type":"object","properties":{)"
      R"("definition":{"type":"object"},)"
      R"("formatId":{"type":"string"},)"
      R"("sourceId":{"type":"string"},)"
      R"("from":{"type":"string","enum":["start","end"]},)"
      R"("line":{"type":"integer","minimum":1},)"
      R"("sample":)" VARNEK_FORMAT_SAMPLE_SCHEMA R"(,)"
      R"("maxRecords":{"type":"integer","minimum":1,"maximum":50,"description":"Records to preview (default 10)."},)"
      R"("maxFields":{"type":"integer","minimum":1,"maximum":64},)"
      R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":2048},)"
      R"("explain":{"type":"boolean"})"
      R"(},"additionalProperties":false,)"
      R"("examples":[{"definition":)" VARNEK_FORMAT_EXAMPLE R"(,)"
      R"("sample":{"text":"2026-03-01 10:00:00 INFO started\n"}}]})"));
  // The id pattern asks for a lower-case letter followed by 2 to 63 more characters, so ids are 3
  // to 64 long: "my.app" fits, "ab" is too short and "My.app" starts with a capital. The draft
  // exists only in the answer; the client has to pass it to varnek_save_format to keep it.
  rows.push_back(toolRow(
      "varnek_new_format_draft", "format_draft", "Start a format profile draft", kAreaFormat,
      "Answers a new format definition to start from: a template (lineBased, multiline, cloneAppLog, "
      "delimited), optionally filled from an open source's lines, with the id and name given. Nothing is "
      "saved. Read-only.",
      R"({"type":"object","properties":{)"
      R"("template":{"type":"string","enum":["lineBased","multiline","cloneAppLog","delimited"]},)"
      R"("id":{"type":"string","pattern":"^[a-z][a-z0-9._-]{2,63}$"},)"
      R"("name":{"type":"string","maxLength":100},)"
      R"("sourceId":{"type":"string"})"
      R"(},"additionalProperties":false,"examples":[{"template":"lineBased","id":"my.app","name":"My app"}]})"));
  // The one writing row here, filed under kAreaConfiguration while the other format tools use
  // kAreaFormat. Without replacesVersion the definition is saved as a new format; to replace one,
  // the client sends the profileVersion it read, for example 3. Applying the format to a source
  // and marking it favourite happen in the same call, so they fall under the same settings key.
  rows.push_back(writingTool(
      toolRow(
          "varnek_save_format", "format_save", "Save a format profile", kAreaConfiguration,
          "Saves a custom format definition (new, or replacing replacesVersion of the same id), optionally "
          "applies it to an open source and marks it favourite. Needs Allow AI to Save Custom Formats "
          "(Tools menu); otherwise not_allowed. Validate first with varnek_validate_format, and ask the "
          "user before saving.",
          R"({"type":"object","properties":{)"
          R"("definition":{"type":"object","description":"The format definition."},)"
          R"("replacesVersion":{"type":"integer","minimum":1,"description":"The profileVersion you read (varnek_get_format), to replace it."},)"
          R"("applyToSourceId":{"type":"string"},)"
          R"("favorite":{"type":"boolean"})"
          R"(},"required":["definition"],"additionalProperties":false})"),
      "mcp.allowFormatSave"));
  // There is a limit but no offset, so a longer list is reached by raising limit, up to 500, and
  // not by paging. The id or number found here goes to varnek_get_alert, which also answers the
  // version needed for a change.
  rows.push_back(toolRow(
      "varnek_list_alerts", "alerts", "List alerts", kAreaAlert,
      "Lists the alerts defined in Varnek with number, id, name, severity, whether enabled, what each "
      "watches "
      "and its current state, at most limit (default 100); read one whole with varnek_get_alert. "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("limit":{"type":"integer","minimum":1,"maximum":500,"description":"Most alerts (default 100)."})"
      R"(},"additionalProperties":false})"));
  // history limits the past entries only, not the list of what is active now. Leaving it out asks
  // for 50 entries, and 0 asks for none.
  rows.push_back(toolRow(
      "varnek_list_activations", "activations", "List conditional monitoring", kAreaActivation,
      "Lists what conditional monitoring does now: alerts with activation settings, monitors and AI metric "
      "monitorings, whether each is active, its schedule and leases, and the last history entries (history, "
      "default 50). Read-only.",
      R"({"type":"object","properties":{)"
      R"("history":{"type":"integer","minimum":0,"maximum":500,"description":"History entries (default 50)."})"
      R"(},"additionalProperties":false})"));
  // Comes before a change or a delete, because its version is what those tools expect as
  // expectedVersion. Either alertId or alertNumber names the alert, so the schema requires
  // neither.
  rows.push_back(toolRow(
      "varnek_get_alert", "alert", "Get an alert", kAreaAlert,
      "Reads one alert by alertId or alertNumber: its whole definition, version (the expectedVersion the "
      "changing tools take), its activation settings, its state and its last incidents with their ids. "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("alertId":{"type":"string"},)"
      R"("alertNumber":{"type":"integer","minimum":0})"
      R"(},"additionalProperties":false})"));
  // severities picks levels one by one, while minSeverity sets the lowest: "error" there takes in
  // error and critical, whereas severities with "error" alone leaves critical out. The list starts
  // with the newest, so an incident that fires between two calls moves the older ones along, and
  // the next offset can show one of them again.
  rows.push_back(toolRow(
      "varnek_list_alert_occurrences", "incidents", "List alert incidents", kAreaAlertOccurrence,
      "Lists incidents (occurrences of alerts), newest first: of one alert or all, filtered by time, state, "
      "severity, text and newOnly, from offset, at most limit (default 20). Each names its alert, time, "
      "severity and state. Read-only.",
      R"({"type":"object","properties":{)"
      R"("alertId":{"type":"string"},)"
      R"("alertNumber":{"type":"integer","minimum":0},)"
      R"("from":{"type":"string"},)"
      R"("to":{"type":"string"},)"
      R"("states":{"type":"array","items":{"type":"string","enum":["capturing","complete","partial","failed"]}},)"
      R"("severities":{"type":"array","items":{"type":"string","enum":["info","warning","error","critical"]}},)"
      R"("minSeverity":{"enum":["info","warning","error","critical"]},)"
      R"("newOnly":{"type":"boolean"},)"
      R"("text":{"type":"string"},)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("limit":{"type":"integer","minimum":1,"maximum":100})"
      R"(},"additionalProperties":false,)"
      R"("examples":[{"minSeverity":"error","newOnly":true,"limit":20}]})"));
  // Text and metric trace have separate limits: maxTraceSamples may be 0 to leave the trace out,
  // while maxTextBytes starts at 256. This answers the triggering records and names the captured
  // evidence items; the records inside an item are read with varnek_get_occurrence_evidence and
  // the same occurrenceId.
  rows.push_back(toolRow(
      "varnek_get_alert_occurrence", "incident", "Get an alert incident", kAreaAlertOccurrence,
      "Reads one incident by occurrenceId: its alert, times, severity, state, the triggering records cut to "
      "maxTextBytes, the metric trace (maxTraceSamples) and the evidence items it captured. Read-only.",
      R"({"type":"object","properties":{)"
      R"("occurrenceId":{"type":"string"},)"
      R"("maxTextBytes":{"type":"integer","minimum":256,"maximum":16384},)"
      R"("maxTraceSamples":{"type":"integer","minimum":0,"maximum":600})"
      R"(},"required":["occurrenceId"],"additionalProperties":false})"));
  // item counts from 1, offset from 0: with the default limit of 50, records 51 to 100 of the
  // first item are at item 1, offset 50. The highest item, 16, equals the maxItems of
  // capture.items in the alert definition, so raising that limit means raising this one too.
  rows.push_back(toolRow(
      "varnek_get_occurrence_evidence", "incident_evidence", "Read an incident's evidence",
      kAreaAlertOccurrence,
      "Reads the records an incident captured as evidence: item picks the evidence item (default 1), offset "
      "and limit page its records (default 50), each cut to maxTextBytes. Read-only.",
      R"({"type":"object","properties":{)"
      R"("occurrenceId":{"type":"string"},)"
      R"("item":{"type":"integer","minimum":1,"maximum":16},)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("limit":{"type":"integer","minimum":1,"maximum":200},)"
      R"("maxTextBytes":{"type":"integer","minimum":256,"maximum":16384})"
      R"(},"required":["occurrenceId"],"additionalProperties":false})"));
  // The starting point for reading beyond the open sources: the rootId of a rule listed here is
  // the required argument of varnek_discover_files. The row uses kNoArguments, so a filter sent
  // along does not fit the schema.
  rows.push_back(toolRow(
      "varnek_list_investigation_roots", "roots", "List AI access rules", kAreaFileDiscovery,
      "Lists the AI access rules the user set in Varnek - the folders, files and event logs AI clients may "
      "read beyond the open sources, with their filters and exclusions - and each rule's rootId for "
      "varnek_discover_files. Only the user changes them (Tools > AI Access Rules...). Takes no arguments. "
      "Read-only.",
      kNoArguments));
  // rootId is required, so each walk is tied to one rule, and folder only narrows it to a part
  // below that rule's folder. Patterns are separated by semicolons: with *.log;*.txt, app.log and
  // notes.txt are listed and data.bin is not. Setting probe to false leaves out the format guess,
  // which is otherwise made for each file.
  rows.push_back(toolRow(
      "varnek_discover_files", "discover", "Discover the log files a rule allows", kAreaFileDiscovery,
      "Walks a folder an AI access rule allows (rootId, optionally a sub-folder) and lists the log files in "
      "it with size, time and a format guess (probe), filtered by include and exclude patterns, at most "
      "maxFiles (default 200). Nothing outside the rules is listed. Read-only.",
      R"({"type":"object","properties":{)"
      R"("rootId":{"type":"string"},)"
      R"("folder":{"type":"string","description":"A sub-folder of the rule's folder."},)"
      R"("include":{"type":"string","description":"File name patterns such as *.log;*.txt."},)"
      R"("exclude":{"type":"string"},)"
      R"("recursive":{"type":"boolean"},)"
      R"("maxFiles":{"type":"integer","minimum":1,"maximum":1000},)"
      R"("probe":{"type":"boolean","description":"Guess each file's format (default true)."})"
      R"(},"required":["rootId"],"additionalProperties":false})"));
  // Takes a path for a log file or a channel for an event log, so neither is required; since,
  // lastEvents, levels, providers and eventIds belong to the channel form. It is a reading row
  // because it changes no file, even though it opens a tab. The channel text is split over two raw
  // literals that join without a gap, so the space after "or" has to stay inside the first.
  rows.push_back(toolRow(
      "varnek_open_source", "open_source", "Open a log the AI access rules allow", kAreaSources,
      "Opens a log file (path) or an event log (channel, with since, lastEvents, levels, providers and "
      "eventIds) that the user's AI access rules allow, in a tab of the Varnek window, and answers its "
      "sourceId. A path outside the rules is refused (outside_investigation_access). Reads; changes no file.",
      R"({"type":"object","properties":{)"
      R"("path":{"type":"string"},)"
      R"("channel":{"type":"string","description":"\"Journal\" (the system journal, by an Event Log rule), or )"
      R"(the absolute path of a saved .evtx or .journal file (by the file rules)."},)"
      R"("since":{"type":"string"},)"
      R"("lastEvents":{"type":"integer","minimum":1,"maximum":100000},)"
      R"("levels":{"type":"array","items":{"type":"string","enum":["critical","error","warning","information","verbose"]}},)"
      R"("providers":{"type":"array","items":{"type":"string"},"maxItems":32},)"
      R"("eventIds":{"anyOf":[{"type":"string"},{"type":"array","items":{"type":"integer"}}]})"
      R"(},"additionalProperties":false})"));
  // The selection runs from the newest event, the answer from the oldest: when 250 events match
  // and maxEvents is 100, events 151 to 250 come back, beginning with 151. The time window is
  // either from and to, or lastMinutes, whose highest value of 44640 is 31 days of 1440 minutes.
  // eventIds may be a string or a list of integers.
  rows.push_back(toolRow(
      "varnek_query_event_log", "eventlog_query",
      "Read event-log events (the systemd journal, saved .evtx and .journal files)", kAreaEventLog,
      "Reads events of an event-log channel the AI access rules allow (the system journal, or a saved .evtx "
      "file), filtered by providers, eventIds, levels, text and time (from and to, or lastMinutes): the "
      "newest maxEvents (default 100) of the window, answered oldest first, messages cut to "
      "maxMessageBytes. Read-only.",
      R"({"type":"object","properties":{)"
      R"("channel":{"type":"string","minLength":1,"maxLength":255},)"
      R"("providers":{"type":"array","items":{"type":"string"},"maxItems":32},)"
      R"("eventIds":{"anyOf":[{"type":"string"},{"type":"array","items":{"type":"integer"}}]},)"
      R"("levels":{"type":"array","items":{"type":"string","enum":["critical","error","warning","information","verbose"]}},)"
      R"("text":{"type":"string","minLength":1,"maxLength":200},)"
      R"("from":{"type":"string"},)"
      R"("to":{"type":"string"},)"
      R"("lastMinutes":{"type":"integer","minimum":1,"maximum":44640},)"
      R"("maxEvents":{"type":"integer","minimum":1,"maximum":500},)"
      R"("maxMessageBytes":{"type":"integer","minimum":64,"maximum":8192})"
      R"(},"required":["channel"],"additionalProperties":false,)"
      R"("examples":[{"channel":"Journal","levels":["error","critical"],"lastMinutes":60}]})"));
  // An archive with 450 entries takes three calls at the default 200, from offsets 0, 200 and 400.
  // The description also steers the client away from unpacking archives in a shell, so that
  // sentence is part of how the tool is meant to be chosen and should survive an edit.
  rows.push_back(toolRow(
      "varnek_list_archive_entries", "archive_list", "List an archive's entries", kAreaArchive,
      "Lists the entries of an archive (zip, tar, gz, 7z) that the AI access rules allow, with name, size "
      "and time, filtered by include, from offset, at most maxEntries (default 200). Varnek reads archives "
      "itself: never unpack them in a shell. Read-only.",
      R"({"type":"object","properties":{)"
      R"("path":{"type":"string"},)"
      R"("include":{"type":"string"},)"
      R"("offset":{"type":"integer","minimum":0},)"
      R"("maxEntries":{"type":"integer","minimum":1,"maximum":1000})"
      R"(},"required":["path"],"additionalProperties":false})"));
  // path stays required even when series is given: series replaces only the detected pattern that
  // links the generations, not the log the question is about.
  rows.push_back(toolRow(
      "varnek_get_log_history", "log_history", "Get a log's history", kAreaLogHistory,
      "Tells the rotation history of a log the AI access rules allow: the series it belongs to, its earlier "
      "generations with sizes and time ranges, and the pattern that links them. Read-only.",
      R"({"type":"object","properties":{)"
      R"("path":{"type":"string"},)"
      R"("series":{"type":"string","description":"A series pattern to use instead of the detected one."})"
      R"(},"required":["path"],"additionalProperties":false})"));
  // Only the id is taken and not a definition, so the call cannot alter what is searched; the
  // other members shape the answer. The id is called "id" here but savedSearchId in the saving and
  // deleting tools, and with additional properties refused the wrong name does not fit the schema.
  // waitMs bounds the wait for the first results, and the searchId answered identifies the search
  // afterwards.
  rows.push_back(toolRow(
      "varnek_run_saved_search", "saved_run", "Run a Saved Search", kAreaSearch,
      "Runs a Saved Search by id over the open sources, like varnek_search with its definition: answers a "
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
      R"(},"required":["id"],"additionalProperties":false})"));
  // VARNEK_ALERT_DEFS expands to the $defs member without a comma at either end, so one stands
  // before the macro and one opens the literal after it. Losing either would give invalid JSON
  // that still compiles. The macro defines both alert and search, and the alert's condition refers
  // to #/$defs/search, so the two have to stay together at the schema's root.
  rows.push_back(toolRow(
      "varnek_validate_alert", "alert_validate", "Check a proposed alert", kAreaAlert,
      "Checks a proposed alert definition without saving it: every problem with its path, what the alert "
      "would watch and whether varnek_save_alert would accept it. Call it before saving. Read-only.",
      R"({"type":"object","properties":{)"
      R"("alert":{"$ref":"#/$defs/alert"})"
      R"(},"required":["alert"],"additionalProperties":false,)" VARNEK_ALERT_DEFS
      R"(,"examples":[{"alert":{"name":"Disk errors","severity":"error","condition":{"query":"I/O error","mode":"text"}}}]})"));
}

// save_alert's schema lives beside the alert definition it shares.
std::string_view saveAlertSchema() {
  // The view points into a string literal, which lives as long as the program, so the caller may
  // keep it. Only alert is required: {"alert":{"name":"Disk errors"}} already fits and describes a
  // new alert, while a change adds alertId or alertNumber and expectedVersion. The alert macro has
  // to be defined at this point, so the function must stay above the #undef that follows it.
  return R"({"type":"object","properties":{)"
         R"("alert":{"$ref":"#/$defs/alert"},)"
         R"("alertId":{"type":"string","description":"The alert to change (absent: a new alert)."},)"
         R"("alertNumber":{"type":"integer","minimum":1},)"
         R"("expectedVersion":{"type":"integer","minimum":1,"description":"The version you read."})"
         R"(},"required":["alert"],"additionalProperties":false,)" VARNEK_ALERT_DEFS
         R"(,"examples":[{"alert":{"name":"Disk errors","severity":"error","condition":{"query":"I/O error","mode":"text"}}}]})";
}

#undef VARNEK_ALERT_DEFS

}  // namespace qv::mcp
