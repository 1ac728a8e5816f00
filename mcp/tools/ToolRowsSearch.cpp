/*
 * Fills a table of tool descriptions for an AI client: each row holds names, a title, an area
 * constant, a prose description and the JSON Schema of the tool's arguments as text. Nothing here
 * runs a tool; the rows only tell a client what it may send. The tools are tied together by the
 * ids their texts mention: a sourceId or evidenceRef leads to records, a searchId to result pages
 * and aggregation, a metricId to samples, a monitoringId to stopping a monitoring. The schemas are
 * string literals, so a lost brace or comma still compiles and shows up only when the text is
 * parsed as JSON.
 */
#include "mcp/tools/ToolRows.h"

namespace qv::mcp {

// Only appends: rows already in the vector stay in front, and the new ones follow in the order
// written below. Nothing checks for duplicates, so a second call on the same vector adds every
// tool again. Growing the vector can move its elements, so a caller must not keep references or
// iterators to rows across this call.
void appendStatusAndSearchTools(std::vector<ToolSpec>& rows) {
  // The prose is made of adjacent literals joined without a separator, so the space at the end of
  // each piece is what keeps two words apart. "Call it first" is advice to the client; nothing in
  // this row enforces the order. Tools without arguments pass kNoArguments in the place of a
  // schema.
  rows.push_back(toolRow(
      "varnek_status", "status", "Varnek status", kAreaStatus,
      "Tells which Varnek answers and what it can do: program and build, whether a Varnek window answers or "
      "only the standalone relay, this instance and window, how answers travel (stdio or http), the runtime "
      "mode, the investigation scope and AI data protection, how many sources and searches are open, every "
      "tool's name, whether the offline knowledge is there, and the size limits of answers. Call it first. "
      "Takes no arguments. Read-only.",
      kNoArguments));
  // Shows the pattern the schemas below follow. Each property piece ends in a comma except the
  // last, so a property added after limit needs a comma put behind limit first. A plain raw
  // literal ends at the first closing parenthesis followed by a quote; the full stop after
  // "(default 200)" keeps the description from ending it early. Defaults stand only in prose, here
  // in two places, so a changed default means changing both texts. An empty kinds array passes the
  // schema, while additionalProperties false rejects a misspelt argument name.
  rows.push_back(toolRow(
      "varnek_list_sources", "sources", "List open investigation sources", kAreaSources,
      "Lists the investigation sources open in the Varnek window - log files, event logs and Metrics Views - "
      "with the sourceId every other tool takes, their kind, display name, live state, views, whether they "
      "are in front, capabilities and metadata by kind. kinds narrows the list, limit bounds it (default "
      "200); returnedCount, totalCount and truncated tell what was left out. Read-only.",
      R"({"type":"object","properties":{)"
      R"("kinds":{"type":"array","items":{"type":"string","enum":["file","eventlog","metrics"]},"description":"The kinds to list (default: all three)."},)"
      R"("limit":{"type":"integer","minimum":1,"maximum":500,"description":"Most sources to list (default 200)."})"
      R"(},"additionalProperties":false})"));
  // Nothing is required, so an empty object is a valid call. Text and fields are switched off by
  // maxTextBytes 0 and maxFields 0; maxFieldBytes starts at 64 and can only shorten values, not
  // drop them. The three limits have the same ranges and defaults as in varnek_get_record, so a
  // client can carry its settings from one tool to the other; change them in both places.
  rows.push_back(toolRow(
      "varnek_get_current_context", "context", "Get the user's current evidence", kAreaContext,
      "Tells what the user is looking at in the tab in front: for a log file the caret and the whole logical "
      "record around it with its fields, time and evidenceRef; for an event log the selected event; for a "
      "Metrics View the selected series, cursor and range. When nothing can be told it answers contextKind "
      "none with a reason - ask the user to click into a log. The max arguments bound the text. Read-only.",
      R"({"type":"object","properties":{)"
      R"("maxTextBytes":{"type":"integer","minimum":0,"maximum":65536,"description":"Bytes of record text to return (default 16384; 0: no text)."},)"
      R"("maxFields":{"type":"integer","minimum":0,"maximum":256,"description":"Parsed fields to return (default 64)."},)"
      R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":8192,"description":"Bytes per field value (default 2048)."})"
      R"(},"additionalProperties":false})"));
  // Differs from varnek_list_sources in purpose: it tells where a source is shown, not what can be
  // read. The bound of 64 names per window is told in prose only, and since the tool takes no
  // arguments a client cannot raise it.
  rows.push_back(toolRow(
      "varnek_list_instances", "instances", "List Varnek windows", kAreaOther,
      "Lists the main Varnek window and its linked windows, each with its own source block, window number, "
      "title, the names of the sources it shows (at most 64 each) and the one in front. Only the main window "
      "answers tools; linked windows are listed so that you can tell the user where a source is shown. Takes "
      "no arguments. Read-only.",
      kNoArguments));
  rows.push_back(toolRow(
      "varnek_get_record", "record", "Get one logical record", kAreaRecord,
      "Reads one whole logical record (a multi-line entry counts as one) of an open source: by evidenceRef "
      "(from a search result or the current context), or by sourceId with line, byteOffset or recordId. "
      "Answers the record's text, time, fields and a fresh evidenceRef; stale_source when the log rotated "
      "or was truncated since the reference was made. The max arguments bound the answer. Read-only.",
      R"({"type":"object","properties":{)"
      R"("evidenceRef":{"type":"object","description":"A reference from a search result, the current context or another record."},)"
      R"("sourceId":{"type":"string","description":"An open source (varnek_list_sources)."},)"
      R"("line":{"type":"integer","minimum":1,"description":"Line number, from 1."},)"
      R"("byteOffset":{"type":"integer","minimum":0,"description":"Byte offset inside the file."},)"
      R"("recordId":{"type":"integer","minimum":0,"description":"Event record id of an event log."},)"
      R"("maxTextBytes":{"type":"integer","minimum":0,"maximum":65536,"description":"Bytes of record text (default 16384)."},)"
      R"("maxFields":{"type":"integer","minimum":0,"maximum":256,"description":"Parsed fields to return (default 64)."},)"
      R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":8192,"description":"Bytes per field value (default 2048)."})"
      R"(},"additionalProperties":false})"));
  // The limits per record are smaller than in varnek_get_record because they multiply. With 50
  // records on each side and 8192 bytes of text, the neighbours alone can reach 100 x 8192 =
  // 819200 bytes; with the defaults it is 10 x 512 = 5120. A seconds window does not lift the
  // record bound, it only moves the default from 5 to 50: with beforeSeconds 60 and 400 records in
  // that minute, at most 50 come back. The enum of anchor has one value, since the other kinds of
  // anchor have properties of their own.
  rows.push_back(toolRow(
      "varnek_get_records_around", "around", "Get the records around evidence", kAreaRecord,
      "Reads the records before and after an anchor: the user's current record (anchor current), an "
      "evidenceRef, a position of a sourceId, or a time. before and after count records (at most 50 each), "
      "beforeSeconds and afterSeconds take a time window instead; indexTimes builds the time index when a "
      "time anchor needs one. Texts are cut to the max arguments. Read-only.",
      R"({"type":"object","properties":{)"
      R"("anchor":{"type":"string","enum":["current"],"description":"current: the record the user is looking at."},)"
      R"("evidenceRef":{"type":"object","description":"A reference from a search result or a record."},)"
      R"("sourceId":{"type":"string","description":"An open source."},)"
      R"("line":{"type":"integer","minimum":1},)"
      R"("byteOffset":{"type":"integer","minimum":0},)"
      R"("recordId":{"type":"integer","minimum":0},)"
      R"("time":{"type":"string","description":"A date and time such as 2026-11-12T10:00:00 (local) or with Z / an offset."},)"
      R"("before":{"type":"integer","minimum":0,"maximum":50,"description":"Records before the anchor (default 5; 50 with a seconds window)."},)"
      R"("after":{"type":"integer","minimum":0,"maximum":50,"description":"Records after the anchor (default 5; 50 with a seconds window)."},)"
      R"("beforeSeconds":{"type":"integer","minimum":0,"maximum":3600,"description":"Only records at most this many seconds before the anchor's time."},)"
      R"("afterSeconds":{"type":"integer","minimum":0,"maximum":3600,"description":"Only records at most this many seconds after the anchor's time."},)"
      R"("maxTextBytes":{"type":"integer","minimum":0,"maximum":8192,"description":"Bytes of text per record (default 512)."},)"
      R"("maxFields":{"type":"integer","minimum":0,"maximum":64,"description":"Parsed fields per record (default 8)."},)"
      R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":2048,"description":"Bytes per field value (default 256)."},)"
      R"("indexTimes":{"type":"boolean","description":"Build the time index when a time anchor needs it (default false)."})"
      R"(},"additionalProperties":false,"examples":[{"anchor":"current","before":3,"after":3}]})"));
  // VARNEK_SEARCH_DEFINITION_SCHEMA is spliced in by literal joining, so it must expand to string
  // literals that hold one complete JSON value without a trailing comma; a variable would not
  // compile there. Keep the space before it, because a name directly after a closing quote is read
  // as a literal suffix. The definition is required even with estimateOnly. The answer is only the
  // first page: after the example's maxResults of 10, the next page starts at offset 10 in
  // varnek_get_search_results.
  rows.push_back(toolRow(
      "varnek_search", "search", "Search the open sources", kAreaSearch,
      "Starts a search over the open sources with a search definition (text, regular expression or field "
      "predicates, sources, time range) and waits up to waitMs (default 2000, at most 5000) for first "
      "results. Answers a searchId, the state and up to maxResults results with evidenceRefs; page further "
      "with varnek_get_search_results. estimateOnly only estimates what a folder, history or archive scope "
      "would read (nothing is searched); aggregate groups every match while the search runs. Two searches "
      "run in Varnek at a time; an AI client keeps its newest 5 unpinned searches. Read-only: it changes no "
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
      R"("examples":[{"definition":{"query":"error","mode":"text"},"waitMs":2000,"maxResults":10}]})"));
  // Made for polling: maxResults defaults to 0, so a plain call brings state and progress without
  // results. Leaving out searchId is not an error but changes the answer to the list of searches,
  // which is why no required list stands here. waitMs defaults to 0 too, so a call does not wait
  // unless asked to.
  rows.push_back(toolRow(
      "varnek_get_search", "search_get", "Get a search's state", kAreaSearchResults,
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
      R"(},"additionalProperties":false})"));
  // Here maxResults 0 is taken as 20, whereas in varnek_get_search 0 means no results, so the two
  // must not share one default. Offsets count from 0: the example with offset 20 and maxResults 50
  // covers results 20 to 69, and the next page starts at 70. The searchId is required, as there is
  // no list to fall back on.
  rows.push_back(toolRow(
      "varnek_get_search_results", "search_results", "Page a search's results", kAreaSearchResults,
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
      R"("examples":[{"searchId":1,"offset":20,"maxResults":50,"withFields":true,"fields":["level","user"]}]})"));
  // The text leaves out the "Read-only" that the other search rows carry, because this call
  // changes the state of a search. Whose search it is cannot be seen from the number: any integer
  // from 1 passes the schema, so the rule about the user's own searches has to be kept where the
  // call is handled.
  rows.push_back(toolRow(
      "varnek_cancel_search", "search_cancel", "Cancel an AI client's search", kAreaSearchResults,
      "Stops a running search an AI client started - the same as Cancel in Varnek's Jobs; the results found "
      "so far stay, the state says cancelled. The user's own searches cannot be cancelled here.",
      R"({"type":"object","properties":{)"
      R"("searchId":{"type":"integer","minimum":1,"description":"The search to stop."})"
      R"(},"required":["searchId"],"additionalProperties":false})"));
  // A key is either a plain field name or a mapping object. Both groupBy and number refer to
  // "#/$defs/mapping", a path from the schema's root, so $defs must stay at the top level. The
  // last piece uses the delimiter x because the pattern in its example contains a closing
  // parenthesis followed by a quote, which would end a plain raw literal. The doubled backslash
  // stays doubled here and becomes one when the JSON is parsed. bucket takes digits and one unit
  // letter: 15m passes, 1.5h does not. index defaults to 0, though delimited parts count from 1.
  rows.push_back(toolRow(
      "varnek_aggregate", "aggregate", "Count, group and sum a search's results", kAreaAggregate,
      "Counts a search's results grouped by up to 4 keys (a field name, or a mapping that extracts a value "
      "with a regular expression), optionally per time bucket (bucket such as 1m, 15m, 1h) and summing a "
      "number field. top bounds the groups (default 10), order sorts them. Waits up to waitMs for the search "
      "to finish. Read-only.",
      R"({"type":"object","properties":{)"
      R"("searchId":{"type":"integer","minimum":1,"description":"The search to aggregate."},)"
      R"("analysisId":{"type":"integer","minimum":1,"description":"A running aggregation to read again."},)"
      R"("groupBy":{"type":"array","items":{"anyOf":[{"type":"string"},{"$ref":"#/$defs/mapping"}]},"maxItems":4,"description":"Keys to group by."},)"
      R"("top":{"type":"integer","minimum":1,"maximum":1000,"description":"Groups to return (default 10)."},)"
      R"("order":{"type":"string","enum":["count","sum","max","min","avg"],"description":"Sort order (default count)."},)"
      R"("bucket":{"type":"string","pattern":"^[0-9]{1,7}[smhd]$","description":"Time bucket such as 1m or 1h."},)"
      R"("number":{"anyOf":[{"type":"string","minLength":1,"maxLength":256},{"$ref":"#/$defs/mapping"}],"description":"The number field to sum."},)"
      R"("waitMs":{"type":"integer","minimum":0,"maximum":5000,"description":"How long to wait for the analysis (default 2000)."})"
      R"(},"additionalProperties":false,)"
      R"("$defs":{"mapping":{"type":"object","properties":{)"
      R"("input":{"type":"string","enum":["field","message","text"],"description":"What to read: a field, the record's message or the record text (default field)."},)"
      R"("field":{"type":"string","description":"The field to read when input is field."},)"
      R"("extract":{"type":"string","enum":["whole","regex","after","delimited","substring","pathSegment","queryParameter"],"description":"How the value is taken (default whole)."},)"
      R"("pattern":{"type":"string","description":"The regular expression of extract regex, with a named group."},)"
      R"("group":{"type":"string","description":"The name of the group that holds the value (extract regex)."},)"
      R"("case":{"type":"boolean","description":"The regular expression keeps letter case (default false)."},)"
      R"("text":{"type":"string","description":"The marker (after) or separator (delimited)."},)"
      R"("name":{"type":"string","description":"The query parameter (queryParameter); else the field to read when field is absent."},)"
      R"("index":{"type":"integer","minimum":0,"maximum":1000000,"description":"The part (delimited, from 1), path segment or first character (substring) (default 0)."},)"
      R"("length":{"type":"integer","minimum":0,"maximum":1000000,"description":"Characters of substring; 0 to the end (default 0)."},)"
      R"("normalize":{"type":"array","maxItems":4,"items":{"type":"object","properties":{"op":{"type":"string","enum":["trim","lower","upper","removePrefix","number"]},"text":{"type":"string"}},"required":["op"],"additionalProperties":false}})"
      R"(},"additionalProperties":false}},)"
      R"x("examples":[{"searchId":1,"groupBy":["level",{"input":"text","extract":"regex","pattern":"user=(?<user>\\w+)","group":"user"}],"bucket":"1m"}]})x"));
  // Since the list is newest first, limit cuts off the oldest entries: with 120 saved and no limit
  // given, the 20 oldest are left out. Tool names inside descriptions are plain text, so renaming
  // a tool still compiles and leaves clients with a name that no longer exists; search the texts
  // as well.
  rows.push_back(toolRow(
      "varnek_list_saved_searches", "saved_list", "List Saved Searches", kAreaSearch,
      "Lists the user's Saved Searches and those AI clients saved, with id, name, description, version and "
      "who saved them, newest first, at most limit (default 100). Run one with varnek_run_saved_search, read "
      "its definition with varnek_get_saved_search. Read-only.",
      R"({"type":"object","properties":{)"
      R"("limit":{"type":"integer","minimum":1,"maximum":500,"description":"Most entries (default 100)."})"
      R"(},"additionalProperties":false})"));
  // The id is a string, unlike the integer searchId of a running search, so the two cannot stand
  // in for each other. The returned version belongs to the definition that comes with it: a client
  // that wants to change the search passes that version on to varnek_save_search.
  rows.push_back(toolRow(
      "varnek_get_saved_search", "saved_get", "Get a Saved Search", kAreaSearch,
      "Reads one Saved Search by id: its name, description, version, who saved it and its whole search "
      "definition, which varnek_search takes as it is; change it with varnek_save_search at its version. "
      "Read-only.",
      R"({"type":"object","properties":{)"
      R"("id":{"type":"string","description":"The Saved Search's id."})"
      R"(},"required":["id"],"additionalProperties":false})"));
  // The ids listed here are what varnek_get_metric_set takes as id and
  // varnek_start_metric_monitoring as metricSetId. A set only says which metrics to collect;
  // collected samples are reached through varnek_list_metrics.
  rows.push_back(toolRow(
      "varnek_list_metric_sets", "metric_sets", "List Metric Sets", kAreaMetrics,
      "Lists the Metric Sets Varnek knows - the built-in ones and those the user or an AI client saved - "
      "with id, name, description, whether built in, and the metrics each collects. Takes no arguments. "
      "Read-only.",
      kNoArguments));
  // The content text plays the part that the version plays for a Saved Search: a client reads it
  // here and hands it back as expectedContent when saving or deleting. It should therefore be
  // passed on unchanged, not reformatted or shortened.
  rows.push_back(toolRow(
      "varnek_get_metric_set", "metric_set", "Get a Metric Set", kAreaMetrics,
      "Reads one Metric Set by id: its name, description, every metric with its counter path, instance and "
      "scale, and its content text, which varnek_save_metric_set and varnek_delete_metric_set take as "
      "expectedContent. Read-only.",
      R"({"type":"object","properties":{)"
      R"("id":{"type":"string","description":"The Metric Set's id."})"
      R"(},"required":["id"],"additionalProperties":false})"));
  // This is where the metricId of the three reading tools below comes from. The interval and
  // sample count it reports help to choose maxSamples for varnek_get_metric_history before asking.
  rows.push_back(toolRow(
      "varnek_list_metrics", "metrics", "List the metrics Varnek keeps", kAreaMetrics,
      "Lists every metric series the open Metrics Views and monitorings keep in memory, with its metricId, "
      "name, unit, interval, sample count and time range, so that the metric tools can read them. Takes no "
      "arguments. Read-only.",
      kNoArguments));
  // The latest sample may be old, because a series can stay readable after its collection ended;
  // the answer's flag for ongoing collection and the sample's time tell the two cases apart.
  rows.push_back(toolRow(
      "varnek_get_metric_current", "metric_current", "Get a metric's current value", kAreaMetrics,
      "Returns the latest sample of one metric series (metricId from varnek_list_metrics): value, unit and "
      "time, and whether the series is still being collected; older samples come from "
      "varnek_get_metric_history. Read-only.",
      R"({"type":"object","properties":{)"
      R"("metricId":{"type":"string","description":"The series (varnek_list_metrics)."})"
      R"(},"required":["metricId"],"additionalProperties":false})"));
  // The interval can be given in three ways, and the schema neither requires one nor forbids
  // mixing them, so a call with only metricId is valid. from and to are plain strings without a
  // pattern; reading them as times happens in the handling code. lastSeconds reaches back one day
  // at most (86400 = 24 x 3600). Thinning sets in sooner than one might expect: an hour sampled
  // every 5 seconds gives 720 samples, more than the default 500, so a client that needs each of
  // them must ask for at least 720.
  rows.push_back(toolRow(
      "varnek_get_metric_history", "metric_history", "Get a metric's samples", kAreaMetrics,
      "Returns the samples of one metric series within from and to, the last lastSeconds, or around a "
      "record's time (around: an evidenceRef and seconds), at most maxSamples (default 500; longer ranges "
      "are thinned evenly). Read-only.",
      R"({"type":"object","properties":{)"
      R"("metricId":{"type":"string","description":"The series."},)"
      R"("from":{"type":"string","description":"Start time such as 2026-11-12T10:00:00 or with Z."},)"
      R"("to":{"type":"string","description":"End time."},)"
      R"("lastSeconds":{"type":"integer","minimum":1,"maximum":86400},)"
      R"("around":{"type":"object","description":"A record's evidenceRef and seconds before and after."},)"
      R"("maxSamples":{"type":"integer","minimum":1,"maximum":2000,"description":"Most samples (default 500)."})"
      R"(},"required":["metricId"],"additionalProperties":false})"));
  // Leaving out metricIds means every series the window keeps, while an empty array is rejected by
  // minItems 1, so an empty selection cannot turn into "all". The times of the extremes are useful
  // beyond the numbers: the time of a peak can serve as the time anchor of
  // varnek_get_records_around.
  rows.push_back(toolRow(
      "varnek_get_metric_summary", "metric_summary", "Summarize metrics in an interval", kAreaMetrics,
      "Summarizes up to 16 metric series over an interval (from and to, lastSeconds, or around a record): "
      "minimum, maximum, average, last value, and when the extremes happened. Without metricIds it takes "
      "every series the window keeps. Read-only.",
      R"({"type":"object","properties":{)"
      R"("metricIds":{"type":"array","items":{"type":"string"},"minItems":1,"maxItems":16},)"
      R"("from":{"type":"string"},)"
      R"("to":{"type":"string"},)"
      R"("lastSeconds":{"type":"integer","minimum":1,"maximum":86400},)"
      R"("around":{"type":"object","description":"A record's evidenceRef and seconds before and after."})"
      R"(},"additionalProperties":false})"));
  // A CPU share needs two readings some time apart, so the answer cannot come before durationMs
  // has passed. That may be 8 seconds, longer than the 5000 ms bound of waitMs in the search
  // tools, and a client's timeout has to allow for it. The process is named by process or pid, but
  // neither is required by the schema. The upper bound of pid is the largest unsigned 32-bit
  // value, so a signed 32-bit variable cannot hold the whole range.
  rows.push_back(toolRow(
      "varnek_sample_process", "sample_process", "Sample a process's CPU and memory", kAreaProcessSample,
      "Samples one process (by name or pid) for durationMs (default 5000, 2000 to 8000): its CPU share, "
      "memory, threads and handles at the start and end and their change. Use it before reaching for ps or "
      "top. Reads the system's process table; writes nothing.",
      R"({"type":"object","properties":{)"
      R"("process":{"type":"string","minLength":1,"maxLength":260,"description":"The process name."},)"
      R"("pid":{"type":"integer","minimum":1,"maximum":4294967295,"description":"The process id."},)"
      R"("durationMs":{"type":"integer","minimum":2000,"maximum":8000,"description":"How long to sample (default 5000)."})"
      R"(},"additionalProperties":false,"examples":[{"process":"sshd","durationMs":4000}]})"));
  // Unlike varnek_sample_process, this returns no measurements itself: it starts background work,
  // and the samples are read later through the metric tools. intervalSeconds is an enum, not a
  // range, so 15 is rejected although it lies between 10 and 30. The example runs 10 minutes at
  // the default 5 seconds, about 120 samples per metric; the longest run at that interval gives
  // about 720.
  rows.push_back(toolRow(
      "varnek_start_metric_monitoring", "metric_monitoring_start",
      "Monitor a process or Metric Set for minutes", kAreaActivation,
      "Collects a Metric Set (optionally for one process or instance) every intervalSeconds (5, 10 or 30) "
      "for "
      "durationMinutes (1 to 60) in the background, shown to the user as a monitoring they can stop. Read "
      "the samples with the metric tools; stop it early with varnek_stop_metric_monitoring. Writes nothing "
      "to disk.",
      R"({"type":"object","properties":{)"
      R"("metricSetId":{"type":"string","minLength":1,"description":"The Metric Set to collect."},)"
      R"("durationMinutes":{"type":"integer","minimum":1,"maximum":60},)"
      R"("process":{"type":"string","minLength":1,"maxLength":260},)"
      R"("pid":{"type":"integer","minimum":1,"maximum":4294967295},)"
      R"("instance":{"type":"string","minLength":1,"maxLength":260},)"
      R"("intervalSeconds":{"type":"integer","enum":[5,10,30],"description":"Sampling interval (default 5)."},)"
      R"("description":{"type":"string","maxLength":200})"
      R"(},"required":["metricSetId","durationMinutes"],"additionalProperties":false,)"
      R"("examples":[{"metricSetId":"builtin:process","durationMinutes":10,"process":"nginx"}]})"));
  // The pattern fixes the whole id: an m and exactly 16 lower-case hex digits. Both anchors are
  // needed, because a JSON Schema pattern otherwise matches anywhere inside the string. If the
  // form of these ids ever changes, the pattern and the example must change with it, or clients
  // that check arguments against the schema will refuse valid ids.
  rows.push_back(toolRow(
      "varnek_stop_metric_monitoring", "metric_monitoring_stop", "Stop your metric monitoring",
      kAreaActivation,
      "Stops a metric monitoring an AI client started (monitoringId from varnek_start_metric_monitoring); "
      "the samples collected so far stay readable. Monitorings of the user cannot be stopped here.",
      R"({"type":"object","properties":{)"
      R"("monitoringId":{"type":"string","pattern":"^m[0-9a-f]{16}$"})"
      R"(},"required":["monitoringId"],"additionalProperties":false,"examples":[{"monitoringId":"m0123456789abcdef"}]})"));
}

}  // namespace qv::mcp
