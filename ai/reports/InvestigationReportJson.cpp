/*
 * Streams an investigation as one JSON object: the head and summary are built in a single
 * JsonWriter and sent first, then the events follow one by one, so the timeline is not collected
 * in memory. The same event view feeds both the summary and the timeline. Commas depend on the
 * writer's `first` flag, which the helpers here set by hand around raw brackets.
 */
#include "ai/reports/InvestigationReportJson.h"

#include "ai/trace/InvestigationJournal.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::u16string_view kCompatibility =
    u"Members may be added within schemaVersion 1; a reader ignores members it does not know. A change of "
    u"meaning is a new schemaVersion.";
constexpr std::u16string_view kNotRecorded =
    u"The activity never holds the AI's reasoning, its prompts or its internal state, the raw tool requests, "
    u"secrets (masked by AI Data Protection), or anything that did not pass through Varnek.";

// Sets `first` so that the first member inside the new brace gets no comma. Each call needs a
// matching closeObject, or the braces do not balance.
void openObject(JsonWriter& writer, std::u16string_view name) {
  writer.key(name);
  writer.text.push_back(u'{');
  writer.first = true;
}

// The closed object is itself a member or an element, so `first` goes false and the next sibling
// gets its comma, even after an empty object.
void closeObject(JsonWriter& writer) {
  writer.text.push_back(u'}');
  writer.first = false;
}

// The map is sorted by key, so equal counts give the same text each time; an empty map still
// writes the name with {}.
void writeCounts(JsonWriter& writer, std::u16string_view name,
                 const std::map<std::u16string, std::uint64_t>& counts) {
  openObject(writer, name);
  for (const auto& [key, count] : counts) writer.numberMember(key, count);
  closeObject(writer);
}

void writeHeadInvestigation(JsonWriter& writer, const InvestigationInfo& info,
                            const InvestigationReportOptions& options,
                            const InvestigationReportContext& context) {
  openObject(writer, u"investigation");
  writer.member(u"id", info.id);
  writer.memberIfNotEmpty(u"title", info.title);
  writer.timeMember(u"started", info.started);
  writer.timeMember(u"ended", info.ended);
  writer.member(u"end", info.isOpen() ? u"open" : endReasonName(info.reason));
  // A copy, because `info` is const: the node and instance ids are blanked for this report alone,
  // while the rest of the origin is still written.
  TraceOrigin origin = info.origin;
  if (!options.nodeIds) {
    origin.nodeId.clear();
    origin.instanceId.clear();
  }
  writer.key(u"origin");
  writeTraceOrigin(writer, origin);
  writer.member(u"client", transportText(info.origin));
  writer.memberIfNotEmpty(u"accessPolicy", info.accessPolicy);
  writer.memberIfNotEmpty(u"accessPolicyNow", context.accessPolicyNow);
  writer.numberMember(u"events", info.events);
  writer.numberMember(u"dropped", info.dropped);
  closeObject(writer);
}

void writeHeadSummary(JsonWriter& writer, const ReportSummary& summary, bool traceReadWhole,
                      const InvestigationReportOptions& options) {
  openObject(writer, u"summary");
  writer.numberMember(u"toolCalls", summary.toolCalls);
  writer.numberMember(u"denied", summary.denied);
  writer.numberMember(u"failed", summary.failed);
  writer.numberMember(u"cancelled", summary.cancelled);
  writer.numberMember(u"timedOut", summary.timedOut);
  writer.numberMember(u"incomplete", summary.incomplete);
  writer.timeMember(u"firstActivity", summary.firstActivity);
  writer.timeMember(u"lastActivity", summary.lastActivity);
  writeCounts(writer, u"operations", summary.operations);
  writeCounts(writer, u"denials", summary.denials);
  writer.stringArrayMember(u"scopes", summary.scopes);
  writer.stringArrayMember(u"artifacts", summary.artifacts);
  if (options.includeProblems) writer.stringArrayMember(u"problems", summary.problems);
  writer.boolMemberText(u"traceReadWhole", traceReadWhole);
  closeObject(writer);
}

// Builds one event in its own writer, so its commas do not depend on the report's writer, and
// returns it as UTF-8 ready for the sink. The comma between events is left to the caller.
std::string eventObject(const TraceEvent& event, const InvestigationReportOptions& options,
                        const InvestigationReportContext& context) {
  JsonWriter writer;
  writer.text.push_back(u'{');
  writeInvestigationEvent(writer, event, &options);
  // True when at least one reference passes the job filter below. Without it, an event whose only
  // references are jobs would get an empty refsNow array when includeJobs is off.
  bool anyRef = false;
  for (const TraceRef& ref : event.refs) anyRef = anyRef || options.includeJobs || ref.kind != u"job";
  if (context.referenceStatus && anyRef) {
    writer.key(u"refsNow");
    writer.text.push_back(u'[');
    writer.first = true;
    for (const TraceRef& ref : event.refs) {
      if (!options.includeJobs && ref.kind == u"job") continue;
      writer.comma();
      writer.text.push_back(u'{');
      writer.first = true;
      writer.member(u"kind", ref.kind);
      writer.member(u"id", ref.id);
      writer.member(u"now", context.referenceStatus(event, ref));
      closeObject(writer);
    }
    writer.text.push_back(u']');
    writer.first = false;
  }
  writer.text.push_back(u'}');
  return utf16ToUtf8(writer.text);
}

}  // namespace

bool writeInvestigationReportJson(ReportSink& sink, const InvestigationInfo& info,
                                  const TraceEventSource& events, const InvestigationReportOptions& options,
                                  const InvestigationReportContext& context) {
  const TraceEventSource view = reportView(events, options);
  bool traceReadWhole = true;
  const ReportSummary summary = summarize(view, options, traceReadWhole);

  JsonWriter writer;
  writer.text.push_back(u'{');
  writer.member(u"kind", u"varnek.aiInvestigationReport");
  writer.numberMember(u"schemaVersion", 1);
  writer.member(u"compatibility", kCompatibility);
  writer.member(u"notRecorded", kNotRecorded);
  writer.timeMember(u"generated", context.generated);
  openObject(writer, u"product");
  writer.member(u"name", u"Varnek");
  writer.memberIfNotEmpty(u"version", context.version);
  writer.memberIfNotEmpty(u"commit", context.commit);
  closeObject(writer);
  writer.member(u"level", reportLevelName(options.level));
  openObject(writer, u"options");
  writer.boolMemberText(u"timeline", options.timeline);
  writer.boolMemberText(u"toolCalls", options.toolCalls);
  writer.boolMemberText(u"parameters", options.parameters);
  writer.boolMemberText(u"excerpts", options.excerpts);
  writer.boolMemberText(u"exactPaths", options.exactPaths);
  writer.boolMemberText(u"nodeIds", options.nodeIds);
  writer.boolMemberText(u"pollEvents", options.pollEvents);
  closeObject(writer);
  writeHeadInvestigation(writer, info, options, context);
  if (!context.runtimeMode.empty()) {
    openObject(writer, u"runtime");
    writer.member(u"runtimeMode", context.runtimeMode);
    writer.member(u"persistenceMode", context.persistenceMode);
    closeObject(writer);
  }
  writeHeadSummary(writer, summary, traceReadWhole, options);
  // The root object is still open here: each successful way out below adds the closing brace
  // itself, with or without the events.
  if (!sink.write(utf16ToUtf8(writer.text))) return false;
  if (!options.timeline) return sink.write("}\n");

  if (!sink.write(",\"events\":[")) return false;
  bool taken = true;
  bool firstEvent = true;
  const bool visitedAll = view([&](const TraceEvent& event) {
    // A hidden event returns true to keep the walk going; false would end the timeline at the
    // first event left out.
    if (!isEventShown(event, options)) return true;
    const std::string object = eventObject(event, options, context);
    // Two shown events a and b come out as a,b: the comma goes before b only, and a hidden event
    // adds none. If the comma is refused, the object is not tried.
    if (!firstEvent) taken = sink.write(",");
    firstEvent = false;
    taken = taken && sink.write(object);
    return taken;
  });
  // A refused write also ends the walk early, so `taken` is checked first. Past this line a false
  // `visitedAll` means the event source itself stopped, and the object is still closed properly,
  // with a member that says the timeline is partial.
  if (!taken || !sink.write("]")) return false;
  if (!visitedAll && !sink.write(",\"timelineComplete\":false")) return false;
  return sink.write("}\n");
}

}  // namespace qv
