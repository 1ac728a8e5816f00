/*
 * Builds the trace event of a tool call from its arguments and outcome. buildTraceEvent creates
 * the basic event, describeToolCall adds what the tool's family knows, and the summary is written
 * last from the filled event. The tool's registration gives the family, which selects one
 * describer; evidence families go to describeEvidenceCall instead. The describers share one
 * TraceEvent and append to its lists, so the raw arguments are cleared before most of them run,
 * and size limits on a list also count entries added earlier.
 */
#include "mcp/tools/trace/FamilyTrace.h"

#include <array>
#include <optional>

#include "ai/trace/CallTraceEvent.h"
#include "ai/trace/TraceRecords.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/search/DefinitionSourcesText.h"
#include "mcp/tools/trace/EvidenceTrace.h"
#include "mcp/tools/trace/ToolActivityText.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp {

namespace {

using Document = std::optional<JsonNode>;

// Compared with the size of the event's whole warning list, so warnings that are already there use
// up part of the five.
constexpr std::size_t kEventLogWarnings = 5;

// The texts of an array's elements joined; empty when the member is no array.
std::u16string joinedElements(const JsonNode* node, std::u16string_view separator) {
  // The separator goes between elements only: "a" and "b" with "; " give "a; b", and a single
  // element stays as it is.
  if (node == nullptr || node->kind != JsonKind::Array) return {};
  std::u16string text;
  for (std::size_t i = 0; i < node->children.size(); ++i) {
    if (i > 0) text += separator;
    text += JsonNode::textOf(&node->children[i]);
  }
  return text;
}

// "svc:12" and "svc (PID 12)", or the name alone without a pid.
void addProcessRef(TraceEvent& event, const std::u16string& name, const std::u16string& pid) {
  // Without a name there is nothing to show, so a pid on its own adds no reference.
  if (name.empty()) return;
  addTraceRef(event, u"process", pid.empty() ? name : name + u":" + pid,
              pid.empty() ? name : name + u" (PID " + pid + u")", u"observed");
}

// The arguments tell which record was asked for, and the answer tells what was read. A refused
// call therefore still names its record but has no lines or excerpt.
void describeRecordCall(const Document& args, const Document& answer, TraceEvent& event) {
  if (const JsonNode* ref = traceNode(args, {u"evidenceRef"})) {
    const std::u16string searchId = JsonNode::textOf(JsonNode::find(ref, u"searchId"));
    const std::u16string start = JsonNode::textOf(JsonNode::find(ref, u"recordStart"));
    // A record found by a search is identified through that search: search 7, source "a.log" and
    // start 120 give "7/a.log/120", and the event joins the activity "search:7". Without a search
    // id the source id and start are used, as in "src-3/120", and the activity is left alone. With
    // neither a search id nor a start no reference is added.
    if (!searchId.empty()) {
      const std::u16string source = JsonNode::textOf(JsonNode::find(ref, u"source"));
      addTraceRef(event, u"search", searchId, u"Search #" + searchId, u"followed");
      addTraceRef(event, u"record", searchId + u"/" + source + u"/" + start,
                  u"a record of Search #" + searchId, u"read");
      event.activity = u"search:" + searchId;
    } else if (!start.empty()) {
      addTraceRef(event, u"record", JsonNode::textOf(JsonNode::find(ref, u"sourceId")) + u"/" + start,
                  u"a record", u"read");
    }
  }
  addTraceArg(event, u"before", traceText(args, {u"before"}));
  addTraceArg(event, u"after", traceText(args, {u"after"}));
  std::u16string lines = traceText(answer, {u"record", u"lines"});
  // The record's facts may sit under "record" or at the top level of the answer. The nested place
  // is tried first, here and for the text below.
  if (lines.empty()) lines = traceText(answer, {u"lines"});
  addTraceResult(event, u"lines", std::move(lines));
  if (const std::size_t records = traceCount(answer, {u"records"}); records > 0)
    addTraceResult(event, u"records", countText(records));
  // The flag is compared as text, so only a value that reads "true" adds the warning; a missing
  // member counts as not stale.
  if (traceText(answer, {u"stale"}) == u"true")
    event.warnings.push_back(u"the file changed - the record is no longer where the search found it");
  std::u16string text = traceText(answer, {u"record", u"text"});
  if (text.empty()) text = traceText(answer, {u"text"});
  // The excerpt is cut to 160 UTF-16 units, so a long record does not swell the trace. Shorter or
  // empty text passes through whole.
  addTraceExcerpt(event, text.substr(0, 160));
}

// Serves both the call that starts a hash request and the later calls that ask for it by hashId.
// Whether the arguments hold that id decides the reference's role and the phase.
void describeHashCall(const Document& args, const Document& answer, TraceEvent& event) {
  addTraceArg(event, u"algorithm", u"SHA-256");
  if (const JsonNode* paths = traceNode(args, {u"paths"}); paths && paths->kind == JsonKind::Array) {
    // Written directly, so an empty paths array is recorded as a count of zero, while open sources
    // appear only when there are some.
    event.args.emplace_back(u"paths", countText(paths->children.size()));
    for (const JsonNode& path : paths->children) addTracePath(event, JsonNode::textOf(&path));
  }
  if (const std::size_t open = traceCount(args, {u"sourceIds"}); open > 0)
    addTraceArg(event, u"open sources", countText(open));
  const std::u16string askedId = traceText(args, {u"hashId"});
  std::u16string id = traceText(answer, {u"hashId"});
  // A new request gets its id from the answer; a later call can fall back on the id it asked for,
  // which keeps both under the same "hash:" activity.
  if (id.empty()) id = askedId;
  if (!id.empty()) {
    event.activity = u"hash:" + id;
    addTraceRef(event, u"hash", id, u"SHA-256 request #" + id, askedId.empty() ? u"started" : u"read");
  }
  const std::u16string state = traceText(answer, {u"state"});
  const bool running = state == u"running" || state == u"queued";
  // Without a hashId the call is a start, even if its answer already reads "completed". With one,
  // "queued" or "running" makes it a poll and another state makes it complete.
  event.phase = askedId.empty() ? u"start" : running ? u"poll" : u"complete";
  if (running) event.status = TraceStatus::running;
  if (state == u"cancelled") event.status = TraceStatus::cancelled;
  addTraceResult(event, u"state", state);
  const std::array<std::pair<std::u16string_view, std::u16string_view>, 5> counts = {{
      {u"completed", u"completed"},
      {u"changedDuringHash", u"changed while hashed"},
      {u"failed", u"failed"},
      {u"denied", u"denied"},
      {u"cancelled", u"cancelled"},
  }};
  for (const auto& [member, name] : counts) {
    const std::u16string count = traceText(answer, {u"counts", member});
    // Counts of "0" are left out, so a request without failures or denials shows no rows for them.
    if (count != u"0") addTraceResult(event, std::u16string(name), count);
  }
  addTraceResult(event, u"bytes hashed", groupDigits(traceText(answer, {u"counts", u"bytesHashed"})));
  if (const JsonNode* files = traceNode(answer, {u"files"}); files && files->kind == JsonKind::Array) {
    for (const JsonNode& file : files->children) {
      const auto text = [&file](std::u16string_view name) {
        return JsonNode::textOf(JsonNode::find(&file, name));
      };
      const std::u16string status = text(u"status");
      // The limit covers the whole result list, including the state and count rows above: with
      // seven rows in place, 15 files still fit. Files beyond it lose their row, but their paths
      // are still handled below.
      if (event.results.size() < 22) {
        std::u16string value = status;
        if (const std::u16string sha = text(u"sha256"); !sha.empty()) value += u" " + sha;
        if (const std::u16string bytes = text(u"bytesHashed"); !bytes.empty())
          value += u" (" + groupDigits(bytes) + u" bytes)";
        event.results.emplace_back(u"file " + text(u"name"), std::move(value));
      }
      // The answer's path of a denied file is not added. Paths named in the arguments were already
      // added above, whatever became of them.
      if (status != u"denied") addTracePath(event, text(u"path"));
    }
  }
  // A file that changed during hashing is easily missed among the counts, so it is also raised as
  // a warning; a missing count or "0" raises none.
  if (const std::u16string changed = traceText(answer, {u"counts", u"changedDuringHash"});
      !changed.empty() && changed != u"0")
    event.warnings.push_back(changed + u" file(s) changed while hashed - no fingerprint for them");
}

// The answer puts the sampling's facts at its top level; "observation" holds them where an answer nests them.
std::u16string observationText(const Document& answer, std::u16string_view name) {
  // The nested value wins, and the top level is read only when that one is empty.
  std::u16string text = traceText(answer, {u"observation", name});
  return text.empty() ? traceText(answer, {name}) : text;
}

// The requested process and duration become arguments, while the reference uses the name and pid
// in the answer, the process that was in fact sampled.
void describeProcessSample(const Document& args, const Document& answer, TraceEvent& event) {
  for (const std::u16string_view name : {u"process", u"pid", u"durationMs"})
    addTraceArg(event, std::u16string(name), traceText(args, {name}));
  addProcessRef(event, traceText(answer, {u"process", u"name"}), traceText(answer, {u"process", u"pid"}));
  // Set here so that describeToolCall, which fills an empty resourceClass from the top level of
  // the answer, keeps the value found under "observation".
  event.resourceClass = observationText(answer, u"resourceClass");
  addTraceResult(event, u"binding", traceText(answer, {u"process", u"binding"}));
  if (const std::u16string duration = observationText(answer, u"durationMs"); !duration.empty())
    addTraceResult(event, u"duration", duration + u" ms");
  // Only an explicit "false" marks the sampling as cut short. An answer without the member, such
  // as that of a refused call, keeps its status.
  if (observationText(answer, u"complete") == u"false") {
    event.status = TraceStatus::timedOut;
    event.warnings.push_back(u"the sampling was cut short to answer in time");
  }
  if (const JsonNode* metrics = traceNode(answer, {u"metrics"});
      metrics && metrics->kind == JsonKind::Array) {
    for (const JsonNode& metric : metrics->children) {
      const auto text = [&metric](std::initializer_list<std::u16string_view> path) {
        return JsonNode::textOf(JsonNode::findPath(&metric, path));
      };
      std::u16string label = text({u"alias"});
      // The alias is the preferred label, and the counter stands in when there is none.
      if (label.empty()) label = text({u"counter"});
      addTraceRef(event, u"metric", text({u"metricId"}), label, u"observed");
      // A metric without a formatted maximum keeps its reference but gets no result row. With
      // alias "cpu", maximum "80 %", average "35 %" and 10 valid samples the row is "cpu max" with
      // "80 % (avg 35 %, 10 valid samples)".
      if (const std::u16string max = text({u"formatted", u"max"}); !max.empty())
        addTraceResult(event, label + u" max",
                       max + u" (avg " + text({u"formatted", u"avg"}) + u", " + text({u"validSamples"}) +
                           u" valid samples)");
    }
  }
}

// The scope says "Event log": what Linux has is the journal and saved logs, no Windows Event Log.
void describeEventLogQuery(const Document& args, const Document& answer, TraceEvent& event) {
  // The channel reported by the answer wins over the one asked for. The argument keeps the scope
  // and reference filled when the call was refused.
  std::u16string channel = traceText(answer, {u"channel"});
  if (channel.empty()) channel = traceText(args, {u"channel"});
  if (!channel.empty()) {
    event.scope = u"Event log " + channel;
    addTraceRef(event, u"eventLog", channel, event.scope, u"queried");
  }
  addTraceArg(event, u"providers", joinedElements(traceNode(args, {u"providers"}), u"; "));
  addTraceArg(event, u"eventIds", traceText(args, {u"eventIds"}));
  addTraceArg(event, u"levels", joinedElements(traceNode(args, {u"levels"}), u", "));
  for (const std::u16string_view bound : {u"from", u"to"}) {
    // The answer's UTC time is preferred because it is the bound the query reports; the client's
    // own text is used only when there is none.
    std::u16string value = traceText(answer, {u"query", bound, u"utc"});
    if (value.empty()) value = traceText(args, {bound});
    addTraceArg(event, std::u16string(bound), std::move(value));
  }
  addTraceArg(event, u"text", traceText(args, {u"text"}));
  addTraceArg(event, u"query", traceText(answer, {u"query", u"id"}));
  addTraceResult(event, u"events", traceText(answer, {u"returnedCount"}));
  addTraceResult(event, u"more", traceText(answer, {u"more"}));
  addTraceResult(event, u"allowed by", traceText(answer, {u"access", u"allowedBy"}));
  // Marks the whole event, since a list of events that is known to have gaps must not read as a
  // full result.
  if (traceText(answer, {u"incomplete"}) == u"true") event.status = TraceStatus::incomplete;
  if (const JsonNode* problems = traceNode(answer, {u"problems"});
      problems && problems->kind == JsonKind::Array) {
    for (const JsonNode& problem : problems->children) {
      // The check stands before the push, so no problem is added once the list holds five
      // warnings; the remaining problems are dropped.
      if (event.warnings.size() >= kEventLogWarnings) break;
      event.warnings.push_back(JsonNode::textOf(&problem));
    }
  }
}

// Covers calls that name one metric, several metrics or a metric set. The requested ids are added
// as references first, then those the answer lists.
void describeMetricCall(const Document& args, const Document& answer, TraceEvent& event) {
  const std::u16string metricId = traceText(args, {u"metricId"});
  addTraceRef(event, u"metric", metricId, metricId, u"read");
  if (const JsonNode* ids = traceNode(args, {u"metricIds"}); ids && ids->kind == JsonKind::Array) {
    for (const JsonNode& id : ids->children) {
      const std::u16string text = JsonNode::textOf(&id);
      addTraceRef(event, u"metric", text, text, u"read");
    }
  }
  for (const std::u16string_view name : {u"from", u"to", u"lastSeconds"})
    addTraceArg(event, std::u16string(name), traceText(args, {name}));
  // This argument may be a nested object, so it is recorded as JSON text bounded to 120 instead of
  // being read as a single value.
  addTraceArg(event, u"around", boundedJsonText(traceNode(args, {u"around"}), 120));
  addTraceArg(event, u"metricSet", traceText(args, {u"id"}));
  addTraceResult(event, u"samples", traceText(answer, {u"returnedCount"}));
  // Counts the full list, while the references below stop at 32. An answer with 50 metrics still
  // reports 50.
  if (const std::size_t metrics = traceCount(answer, {u"metrics"}); metrics > 0)
    addTraceResult(event, u"metrics", countText(metrics));
  if (const JsonNode* metrics = traceNode(answer, {u"metrics"});
      metrics && metrics->kind == JsonKind::Array) {
    for (const JsonNode& metric : metrics->children) {
      // References from the arguments count towards the 32: with 10 requested ids already in the
      // list, at most 22 more are added.
      if (event.refs.size() >= 32) break;
      addTraceRef(event, u"metric", JsonNode::textOf(JsonNode::find(&metric, u"metricId")),
                  JsonNode::textOf(JsonNode::find(&metric, u"canonicalName")), u"read");
    }
  }
}

// Handles both a single occurrence, with its evaluation trace when the answer has one, and a list
// of occurrences. The two parts are independent, each depending on what the answer holds.
void describeOccurrenceCall(const Document& args, const Document& answer, TraceEvent& event) {
  std::u16string id = traceText(args, {u"occurrenceId"});
  if (id.empty()) id = traceText(answer, {u"occurrenceId"});
  const std::u16string number = traceText(answer, {u"alertNumber"});
  // The alert number is known only from the answer. Without it the label uses the occurrence id
  // alone, as after a refusal.
  addTraceRef(event, u"occurrence", id,
              number.empty() ? u"Alert occurrence " + id : u"Alert #" + number + u" occurrence " + id,
              u"read");
  const std::u16string alertId = traceText(answer, {u"alertId"});
  addTraceRef(event, u"alert", alertId, number.empty() ? alertId : u"Alert #" + number, u"referenced");
  if (const JsonNode* trace = traceNode(answer, {u"trace"})) {
    addTraceResult(event, u"expression", JsonNode::textOf(JsonNode::find(trace, u"expression")));
    std::u16string contributed;
    if (const JsonNode* conditions = JsonNode::find(trace, u"conditions");
        conditions && conditions->kind == JsonKind::Array) {
      for (const JsonNode& condition : conditions->children) {
        // Conditions that did not contribute are skipped, so the joined ids tell which ones made
        // the alert fire: "c1" and "c3" out of three give "c1, c3".
        if (JsonNode::textOf(JsonNode::find(&condition, u"contributed")) != u"true") continue;
        if (!contributed.empty()) contributed += u", ";
        contributed += JsonNode::textOf(JsonNode::find(&condition, u"id"));
      }
    }
    addTraceResult(event, u"contributed", std::move(contributed));
    addTraceResult(event, u"evaluation trace complete", JsonNode::textOf(JsonNode::find(trace, u"complete")));
    if (const JsonNode* record = JsonNode::find(trace, u"recordEvaluation")) {
      std::u16string value = JsonNode::textOf(JsonNode::find(record, u"evaluatedChars")) + u" characters";
      // Says that the expression saw only part of the record, which matters when a condition seems
      // not to match the full text.
      if (JsonNode::textOf(JsonNode::find(record, u"recordTruncatedForEvaluation")) == u"true")
        value += u" - truncated";
      addTraceResult(event, u"record evaluated", std::move(value));
    }
    // The trace has no id of its own here, so it takes the occurrence's id under another kind.
    addTraceRef(event, u"evaluationTrace", id, u"Evaluation trace of " + id, u"read");
  }
  if (const JsonNode* listed = traceNode(answer, {u"occurrences"}); traceCount(listed) > 0) {
    addTraceResult(event, u"occurrences", countText(listed->children.size()));
    for (const JsonNode& occurrence : listed->children) {
      // The result row above carries the full count; the references stop once the event holds ten,
      // including any added earlier in this function.
      if (event.refs.size() >= 10) break;
      addTraceRef(event, u"occurrence", JsonNode::textOf(JsonNode::find(&occurrence, u"occurrenceId")),
                  u"Alert #" + JsonNode::textOf(JsonNode::find(&occurrence, u"alertNumber")) + u" occurrence",
                  u"listed");
    }
  }
}

// Reads either one alert, named by its id in the arguments or answer, or a list, of which only the
// count is recorded.
void describeAlertsRead(const Document& args, const Document& answer, TraceEvent& event) {
  std::u16string id = traceText(args, {u"alertId"});
  if (id.empty()) id = traceText(answer, {u"alertId"});
  addTraceRef(event, u"alert", id, u"Alert #" + traceText(answer, {u"alertNumber"}), u"read");
  if (const std::size_t alerts = traceCount(answer, {u"alerts"}); alerts > 0)
    addTraceResult(event, u"alerts", countText(alerts));
}

// Needs no arguments, as its facts come from the answer: which targets are active now and why, and
// which leases exist. A refused call adds nothing here.
void describeActivations(const Document& answer, TraceEvent& event) {
  if (const JsonNode* targets = traceNode(answer, {u"targets"});
      targets && targets->kind == JsonKind::Array) {
    for (const JsonNode& target : targets->children) {
      // Inactive targets are skipped, so a result row always means that the target is active.
      if (JsonNode::textOf(JsonNode::find(&target, u"activeNow")) != u"true") continue;
      std::u16string reasons;
      if (const JsonNode* list = JsonNode::find(&target, u"reasons"); list && list->kind == JsonKind::Array) {
        for (const JsonNode& reason : list->children) {
          const auto text = [&reason](std::u16string_view name) {
            return JsonNode::textOf(JsonNode::find(&reason, name));
          };
          // Each part is added only if present: kind "lease", id "L1", origin "O7" and an end time
          // give "lease L1 from occurrence O7 until" followed by the time. Several reasons for one
          // target are joined with " | ".
          std::u16string one = text(u"kind");
          if (const std::u16string lease = text(u"leaseId"); !lease.empty()) one += u" " + lease;
          if (const std::u16string origin = text(u"originOccurrenceId"); !origin.empty())
            one += u" from occurrence " + origin;
          if (const std::u16string until = text(u"until"); !until.empty()) one += u" until " + until;
          if (!reasons.empty()) reasons += u" | ";
          reasons += one;
        }
      }
      // The limit counts the event's whole result list. Later active targets are left out, but the
      // leases below are still handled.
      if (event.results.size() < 24) {
        event.results.emplace_back(JsonNode::textOf(JsonNode::find(&target, u"kind")) + u" " +
                                       JsonNode::textOf(JsonNode::find(&target, u"name")),
                                   u"active: " + reasons);
      }
    }
  }
  if (const JsonNode* leases = traceNode(answer, {u"leases"}); leases && leases->kind == JsonKind::Array) {
    for (const JsonNode& lease : leases->children) {
      const auto text = [&lease](std::u16string_view name) {
        return JsonNode::textOf(JsonNode::find(&lease, name));
      };
      const std::u16string alertName = text(u"originAlertName");
      // An alert's name is put in quotes, and without one the plain origin is shown. Target "CPU",
      // alert "High load" and state "active" give: CPU activated by "High load" (active), with the
      // expiry placed before the state when known.
      std::u16string label = text(u"targetName") + u" activated by " +
                             (alertName.empty() ? text(u"origin") : u"\"" + alertName + u"\"");
      if (const std::u16string expires = text(u"expires"); !expires.empty()) label += u" until " + expires;
      label += u" (" + text(u"state") + u")";
      addTraceRef(event, u"lease", text(u"leaseId"), std::move(label), u"read");
      const std::u16string cause = text(u"originOccurrenceId");
      // The occurrence that caused the activation gets its own reference, so the lease can be
      // followed back to the alert behind it.
      addTraceRef(event, u"occurrence", cause, u"occurrence " + cause + u" (activation cause)", u"cause");
    }
  }
}

// Version, commit and hash are recorded beside the topic because its text can differ between
// builds; together they tell which text the client was given.
void describeKnowledgeCall(const Document& args, const Document& answer, TraceEvent& event) {
  std::u16string id = traceText(answer, {u"id"});
  if (id.empty()) id = traceText(args, {u"id"});
  addTraceRef(event, u"knowledge", id, u"AI knowledge topic " + id, u"read");
  addTraceArg(event, u"query", traceText(args, {u"query"}));
  addTraceResult(event, u"version", traceText(answer, {u"knowledge", u"productVersion"}));
  addTraceResult(event, u"commit", traceText(answer, {u"knowledge", u"commit"}));
  addTraceResult(event, u"sha256", traceText(answer, {u"sha256"}));
  if (const std::size_t topics = traceCount(answer, {u"topics"}); topics > 0)
    addTraceResult(event, u"topics listed", countText(topics));
}

// Covers opening event logs, files and folders as well as listing them. The fields present in the
// arguments and answer decide what is recorded, not the tool's name.
void describeFilesCall(const Document& args, const Document& answer, TraceEvent& event) {
  if (const std::u16string channel = traceText(args, {u"channel"}); !channel.empty()) {
    event.scope = u"Event log " + channel;
    addTraceRef(event, u"eventLog", channel, event.scope, u"opened");
  }
  // Each path given is recorded, but the scope keeps the last one in this order: with both root
  // and folder set, folder becomes the scope. A path also replaces a scope set from the channel
  // above.
  for (const std::u16string_view name : {u"root", u"path", u"folder"}) {
    const std::u16string text = traceText(args, {name});
    if (text.empty()) continue;
    addTracePath(event, text);
    event.scope = text;
  }
  addTraceArg(event, u"include", traceText(args, {u"include"}));
  // These are alternative names for the list in an answer; the one that is present and not empty
  // gives the row, under its own name.
  for (const std::u16string_view list : {u"files", u"generations", u"entries"}) {
    if (const std::size_t count = traceCount(answer, {list}); count > 0)
      addTraceResult(event, std::u16string(list), countText(count));
  }
  const std::u16string sourceId = traceText(answer, {u"sourceId"});
  addTraceRef(event, u"source", sourceId, u"source " + sourceId, u"opened");
}

// Shared by starting and stopping, which differ in the roles of the references, the interval and
// duration arguments and the final phase. The ids tie the monitoring, its lease, its job and its
// metric set together in the trace.
void describeMetricMonitoring(bool start, const Document& args, const Document& got, TraceEvent& event) {
  std::u16string id = traceText(got, {u"monitoringId"});
  // Starting learns the id from the answer, while a refused stop still has the one it was given.
  // Both use the same "monitoring:" activity, so the stop lines up with its start.
  if (id.empty()) id = traceText(args, {u"monitoringId"});
  if (!id.empty()) {
    event.activity = u"monitoring:" + id;
    const std::u16string name = traceText(got, {u"name"});
    addTraceRef(event, u"monitor", id, name.empty() ? u"metric monitoring " + id : name,
                start ? u"started" : u"stopped");
  }
  const std::u16string expiry = traceText(got, {u"expiresAt", u"utc"});
  addTraceRef(event, u"lease", traceText(got, {u"leaseId"}),
              u"an AI client's lease" + (expiry.empty() ? std::u16string() : u" until " + expiry),
              start ? u"created" : u"ended");
  addTraceRef(event, u"job", traceText(got, {u"job", u"uid"}),
              u"Job " + traceText(got, {u"job", u"number"}) + u" (Metric monitoring)",
              start ? u"started" : u"read");
  std::u16string setId = traceText(got, {u"metricSet", u"id"});
  if (setId.empty()) setId = traceText(args, {u"metricSetId"});
  const std::u16string setName = traceText(got, {u"metricSet", u"name"});
  addTraceRef(event, u"metricSet", setId, setName.empty() ? setId : setName, u"collected");
  for (const std::u16string_view name : {u"metricSetId", u"process", u"pid", u"instance"})
    addTraceArg(event, std::u16string(name), traceText(args, {name}));
  if (start) {
    const std::u16string interval = traceText(args, {u"intervalSeconds"});
    // A start without an interval is recorded as "5 s", so the trace shows a figure even when the
    // client left it out. This has to match the default used by the monitoring itself.
    addTraceArg(event, u"interval", (interval.empty() ? std::u16string(u"5") : interval) + u" s");
    const std::u16string duration = traceText(args, {u"durationMinutes"});
    // No default is filled in here: the row appears only if the client set a duration, and 30
    // reads "30 min".
    if (!duration.empty()) addTraceArg(event, u"duration", duration + u" min");
  }
  const std::u16string process = traceText(got, {u"process", u"name"});
  if (!process.empty()) {
    addProcessRef(event, process, traceText(got, {u"process", u"pid"}));
    addTraceResult(event, u"process running", traceText(got, {u"process", u"runningNow"}));
  }
  addTraceResult(event, u"state", traceText(got, {u"state"}));
  addTraceResult(event, u"expires", expiry);
  addTraceResult(event, u"ended by", traceText(got, {u"endedBy"}));
  if (const std::size_t metrics = traceCount(got, {u"metrics"}); metrics > 0)
    addTraceResult(event, u"metrics", countText(metrics));
  // Set for refused calls too; describeToolCall clears "start" again when the outcome is an error.
  event.phase = start ? u"start" : u"complete";
}

// The answer does not state what kind of thing was changed, so the kind is taken from the id
// member it carries. "formatId" and a plain "id" both stand for a format.
void describeConfiguration(const Document& got, TraceEvent& event) {
  const std::pair<std::u16string_view, std::u16string_view> members[] = {{u"alertId", u"alert"},
                                                                         {u"savedSearchId", u"savedSearch"},
                                                                         {u"metricSetId", u"metricSet"},
                                                                         {u"formatId", u"format"},
                                                                         {u"id", u"format"}};
  for (const auto& [member, kind] : members) {
    const std::u16string text = traceText(got, {member});
    addTraceRef(event, std::u16string(kind), text, text, u"changed");
  }
  addTraceResult(event, u"saved", traceText(got, {u"saved"}));
  addTraceResult(event, u"deleted", traceText(got, {u"deleted"}));
}

// The family's describer; false when the family adds nothing.
bool describeFamily(ToolTraceFamily family, const Document& args, const Document& answer,
                    std::string_view category, std::string_view details, TraceEvent& event) {
  // The first switch settles the families that must not lose their raw arguments here: search
  // calls, which have their own describer, and those that add nothing. The others fall through to
  // the clearing below.
  switch (family) {
    case ToolTraceFamily::Search:
    case ToolTraceFamily::SearchRead:
    case ToolTraceFamily::SearchCancel:
    case ToolTraceFamily::SearchPin:
    case ToolTraceFamily::Aggregate:
      // Category and details are passed on to this describer only; the others see a refusal merely
      // as an empty answer.
      describeSearchCall(family, args, answer, category, details, event);
      return true;
    case ToolTraceFamily::None:
    // Both callers send evidence families to describeEvidenceCall before they get here, so these
    // cases only complete the switch.
    case ToolTraceFamily::EvidenceSave:
    case ToolTraceFamily::EvidenceRead:
      return false;
    default:
      break;
  }
  // The arguments worth auditing replace the raw list the call's event started with.
  event.args.clear();
  // The clearing above has to come first, because the describers append to the same argument list
  // and their rows would be lost if it came later.
  switch (family) {
    case ToolTraceFamily::Record:
      describeRecordCall(args, answer, event);
      break;
    case ToolTraceFamily::Hash:
      describeHashCall(args, answer, event);
      break;
    case ToolTraceFamily::ProcessSample:
      describeProcessSample(args, answer, event);
      break;
    case ToolTraceFamily::MonitoringStart:
    case ToolTraceFamily::MonitoringStop:
      describeMetricMonitoring(family == ToolTraceFamily::MonitoringStart, args, answer, event);
      break;
    case ToolTraceFamily::EventLog:
      describeEventLogQuery(args, answer, event);
      break;
    case ToolTraceFamily::Metric:
      describeMetricCall(args, answer, event);
      break;
    case ToolTraceFamily::Occurrence:
      describeOccurrenceCall(args, answer, event);
      break;
    case ToolTraceFamily::AlertRead:
      describeAlertsRead(args, answer, event);
      break;
    case ToolTraceFamily::Activations:
      describeActivations(answer, event);
      break;
    case ToolTraceFamily::Knowledge:
      describeKnowledgeCall(args, answer, event);
      break;
    case ToolTraceFamily::Files:
      describeFilesCall(args, answer, event);
      break;
    case ToolTraceFamily::Configuration:
      describeConfiguration(answer, event);
      break;
    case ToolTraceFamily::Sources:
      // Written even when the count is zero, since an empty list is itself an answer; the same
      // holds for jobs.
      event.results.emplace_back(u"sources", countText(traceCount(answer, {u"sources"})));
      break;
    case ToolTraceFamily::Jobs:
      event.results.emplace_back(u"jobs", countText(traceCount(answer, {u"jobs"})));
      break;
    case ToolTraceFamily::Investigation:
      addTraceResult(event, u"investigation", traceText(answer, {u"investigationId"}));
      addTraceArg(event, u"title", traceText(args, {u"title"}));
      break;
    default:
      break;
  }
  return true;
}

// A tool that is not in the table is described as one whose family adds nothing.
ToolTraceFamily familyOf(std::u16string_view tool) {
  // The registrations are looked up by UTF-8 name, while the trace carries names in UTF-16.
  const ToolRegistration* registration = findToolRegistration(utf16ToUtf8(tool));
  return registration != nullptr ? registration->trace : ToolTraceFamily::None;
}

bool isEvidenceFamily(ToolTraceFamily family) {
  return family == ToolTraceFamily::EvidenceSave || family == ToolTraceFamily::EvidenceRead;
}

}  // namespace

// For callers that have only the texts of a call and no ToolOutcome. Category and details are
// passed empty, so a refusal's reason cannot be described this way.
void describeToolFamily(std::u16string_view tool, std::string_view arguments, std::string_view answer,
                        TraceEvent& event) {
  const ToolTraceFamily family = familyOf(tool);
  if (isEvidenceFamily(family))
    return describeEvidenceCall(family == ToolTraceFamily::EvidenceSave, arguments, answer, event);
  const Document args = traceDocument(arguments);
  describeFamily(family, args, traceDocument(answer), {}, {}, event);
}

// Adds to an event that already exists, and also covers refusals. The family's describer runs
// first, and the general steps after it fill or correct what it left.
void describeToolCall(std::u16string_view tool, std::string_view arguments, const ToolOutcome& outcome,
                      TraceEvent& event) {
  const Document args = traceDocument(arguments);
  // The answer of a failed call is not parsed at all; the describers get an empty document and
  // work from the arguments.
  const Document answer = outcome.isError() ? Document() : traceDocument(outcome.answer);
  const ToolTraceFamily family = familyOf(tool);
  if (isEvidenceFamily(family))
    describeEvidenceCall(family == ToolTraceFamily::EvidenceSave, arguments,
                         outcome.isError() ? std::string_view() : outcome.answer, event);
  else
    describeFamily(family, args, answer, outcome.category, outcome.details, event);
  // Only fills a gap, so a class that the family's describer has set is kept.
  if (event.resourceClass.empty()) event.resourceClass = traceText(answer, {u"resourceClass"});
  // Describers choose "start" from the arguments or the kind of tool without knowing of the
  // refusal. A refused call began nothing, so the phase is removed here, after they have run.
  if (outcome.isError() && event.phase == u"start") event.phase.clear();
}

TraceEvent buildTraceEvent(std::u16string_view tool, std::string_view arguments, const ToolOutcome& outcome) {
  const auto& kinds = toolActivityKind();
  const auto kind = kinds.find(utf16ToUtf8(tool));
  // A tool without an entry in the activity table gets kTraceOperationCount as its operation, and
  // the event is still built.
  TraceEvent event = callTraceEvent(tool, kind != kinds.end() ? kind->second : kTraceOperationCount,
                                    arguments, {outcome.isError(), outcome.category, outcome.message});
  describeToolCall(tool, arguments, outcome, event);
  // The decision is already on the event, and the outcome's details explain it: a permission
  // refusal names the permission that was required.
  if (event.decision == AiAccessOutcome::McpPermissionDenied) {
    event.decisionDetail = traceText(traceDocument(outcome.details), {u"requiredPermission"});
  } else if (event.decision == AiAccessOutcome::ResourceBudgetDenied && !outcome.details.empty()) {
    constexpr std::size_t kBudgetDetailBound = 200;
    // The budget details are kept as raw text, cut to 200 UTF-16 units so that a long explanation
    // cannot fill the event.
    event.decisionDetail = utf8ToUtf16(outcome.details).substr(0, kBudgetDetailBound);
  }
  // Stays last because the summary is worded from the event, whose references, results and status
  // must be complete by then.
  event.summary = describeToolActivity(tool, event, traceDocument(arguments));
  return event;
}

}  // namespace qv::mcp
