// varnek_start_investigation and varnek_get_investigation: an AI client begins a new investigation of its
// own or reads its own record - never another client's.

#include <fmt/format.h>

#include "ai/trace/InvestigationJournal.h"
#include "ai/trace/InvestigationTraceService.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"

namespace qv::mcp::detail {

namespace {

// Starts an investigation for the calling client, or writes out the one its calls are recorded
// under. The id to read comes from the environment and not from an argument, which is what
// confines a client to its own record. Both handlers need the window's trace service and answer
// Unavailable without it, while recording that is switched off is a normal result. An
// investigation's answer first says how it is recorded and then warns if its journal has gaps;
// events are written one object at a time by writeTraceEventJson.
constexpr std::size_t kTitleCharacters = 120;
constexpr std::size_t kInvestigationAnswerBytes = 258'048;
// Ticks are steps of 100 nanoseconds, so 10,000 make one millisecond.
constexpr std::int64_t kInvestigationTicksPerMs = 10'000;

constexpr std::u16string_view kNoWindow =
    u"No Varnek window is running here: the AI investigation activity is the window's record.";

// Asks about this one investigation and not about the general setting, so an investigation whose
// journal failed is given as "memoryOnly" even when the user wants records on disk.
std::string_view recordingOf(const InvestigationTraceService& service, std::u16string_view id) {
  return service.keepsOnDisk(id) ? "kept" : "memoryOnly";
}

// Said when the user asked for a record on disk and its journal could not be written: beside
// "memoryOnly" when its first line failed, beside "kept" when it could not take some events.
void writeJournalProblem(JsonOut& out, const InvestigationTraceService& service, std::u16string_view id) {
  // keepsOnDisk() is the user's setting, keepsOnDisk(id) the state of this record. Setting on and
  // record not on disk gives the first warning; otherwise a count of lost events above 0 gives the
  // second. With the setting off and nothing lost, no "warning" is written.
  if (service.keepsOnDisk() && !service.keepsOnDisk(id)) {
    out.textMember("warning",
                   "Varnek could not write this investigation's journal (Output > Application says why): "
                   "it is kept in memory only, until Varnek closes.");
  } else if (const std::uint64_t missing = service.eventsNotWritten(id); missing > 0) {
    out.textMember("warning",
                   fmt::format("Varnek could not write {} to this investigation's journal (Output > "
                               "Application says why): the journal does not hold {}.",
                               missing == 1 ? std::string("1 event") : fmt::format("{} events", missing),
                               missing == 1 ? "it" : "them"));
  }
}

// Answers with a successful result and a null id, so a client can tell that nothing is recorded
// and carry on with its work.
ToolOutcome recordingOff(std::string_view note) {
  JsonOut out;
  out.beginObject().textMember("recording", "off").key("investigationId").null();
  out.textMember("note", note).endObject();
  return setToolResult(std::move(out.text));
}

// A time of 0 or less counts as not set. The member is still written, as an empty string, so
// "started" is present in each event.
std::u16string isoOrEmpty(std::int64_t ticks) {
  return ticks > 0 ? formatTicksIso(ticks) : std::u16string();
}

}  // namespace

// Writes one complete object, so the result can stand alone or be put into an array. Most texts
// are left out when empty, which keeps the answer short.
void writeTraceEventJson(JsonOut& out, const TraceEvent& event) {
  out.beginObject().numberMember("seq", event.seq);
  // The event's number is unique only within its investigation, so the id joins both:
  // investigation "abc" and number 7 give "abc/7".
  out.member("eventId", event.investigationId + u"/" + asciiToUtf16(std::to_string(event.seq)));
  out.member("started", isoOrEmpty(event.started));
  // The order test keeps the difference from going negative, which the unsigned cast would turn
  // into a huge number. An event without an end time gets no duration; 25,000 ticks are written as
  // 2 ms.
  if (event.started != 0 && event.finished >= event.started)
    out.numberMember("durationMs",
                     static_cast<std::uint64_t>((event.finished - event.started) / kInvestigationTicksPerMs));
  out.member("tool", event.tool).member("operation", activityKindName(event.operation));
  if (!event.activity.empty()) out.member("activity", event.activity);
  if (!event.phase.empty()) out.member("phase", event.phase);
  out.member("status", investigationOutcomeName(event.status));
  // A client never learns from its own record that one of the user's Deny rules refused it.
  const bool denyRule = event.decision == AiAccessOutcome::ExplicitDeny;
  // The refusal is shown under the key of a general lack of access. The detail has to be held back
  // with it, as the next line does, because it could give away the rule.
  out.member("decision",
             aiAccessOutcomeKey(denyRule ? AiAccessOutcome::OutsideInvestigationAccess : event.decision));
  if (!event.decisionDetail.empty() && !denyRule) out.member("decisionDetail", event.decisionDetail);
  if (!event.resourceClass.empty()) out.member("resourceClass", event.resourceClass);
  if (!event.summary.empty()) out.member("summary", event.summary);
  if (!event.scope.empty()) out.member("scope", event.scope);
  // The object is opened at the first result that passes the filter, so an event whose results are
  // all filtered out gets no empty "results".
  bool resultsOpen = false;
  for (const auto& [name, value] : event.results) {
    // Access policy entries stay in the trace but are not shown to the client.
    if (name.starts_with(u"access policy ")) continue;
    if (!resultsOpen) out.key("results").beginObject();
    resultsOpen = true;
    out.member(toUtf8(name), value);
  }
  if (resultsOpen) out.endObject();
  if (!event.refs.empty()) {
    out.key("refs").beginArray();
    for (const TraceRef& ref : event.refs) {
      out.beginObject().member("kind", ref.kind).member("id", ref.id).member("label", ref.label);
      out.member("role", ref.role).endObject();
    }
    out.endArray();
  }
  if (!event.warnings.empty()) {
    out.key("warnings").beginArray();
    for (const std::u16string& warning : event.warnings) out.string(warning);
    out.endArray();
  }
  if (!event.error.empty()) out.member("error", event.error);
  out.endObject();
}

// Checks the title, lets the environment's callback begin the investigation, and then asks the
// trace service how the new id is recorded. Nothing is begun when an argument is refused.
ToolOutcome startInvestigation(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"title"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  std::u16string title;
  // The title is optional and stays empty when absent, but an empty string that was given is
  // refused. Length is counted in UTF-16 units, so a character outside the basic plane counts as
  // two.
  if (const JsonNode* given = arguments->find("title")) {
    if (given->kind != JsonKind::String || given->text.empty() || given->text.size() > kTitleCharacters)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"title\": 1-120 characters - what the investigation is about.");
    title = given->text;
  }
  // The callback begins the investigation and the service reports on it; with either one missing
  // the call cannot be answered, so both are tested before anything starts.
  if (!environment.traceService || !environment.startInvestigation)
    return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoWindow));
  // An empty id is the callback's sign that recording is off. It has to be handled before the id
  // is used to query the service.
  const std::u16string id = environment.startInvestigation(title);
  if (id.empty())
    return recordingOff(
        "The user has turned off recording of AI investigation activity (Settings > AI Access): nothing was "
        "begun.");
  JsonOut out;
  out.beginObject()
      .textMember("recording", recordingOf(*environment.traceService, id))
      .member("investigationId", id);
  writeJournalProblem(out, *environment.traceService, id);
  // The environment's id is the one this call came in under. It is left out when there was none or
  // when it equals the new id, so "previous" names a different investigation.
  if (!environment.investigationId.empty() && environment.investigationId != id)
    out.member("previous", environment.investigationId);
  out.textMember(
      "note",
      "Your next calls belong to this investigation; the previous one of this client session ended "
      "(startedNew).");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Looks up the client's current investigation, writes its totals and then as many recent events as
// fit the answer.
ToolOutcome getInvestigation(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"maxEvents"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto maxEvents = arguments->integer("maxEvents", 50, 1, 200);
  if (!maxEvents) return makeToolError(ToolErrorCategory::InvalidArguments, maxEvents.problem());
  InvestigationTraceService* service = environment.traceService;
  if (!service) return makeToolError(ToolErrorCategory::Unavailable, std::u16string(kNoWindow));
  // Tested before the lookup, so an empty id does not reach the service and switched-off recording
  // is not mistaken for an expired investigation.
  if (environment.investigationId.empty() || !service->isEnabled())
    return recordingOff(
        "The user has turned off recording of AI investigation activity (Settings > AI Access): Varnek keeps "
        "no "
        "record of your calls now.");
  // An id can outlast its record: the environment still holds it after the service has let the
  // investigation go, and that is answered as NotFound.
  const std::optional<InvestigationInfo> found = service->investigation(environment.investigationId);
  if (!found)
    return makeToolError(ToolErrorCategory::NotFound,
                         u"The investigation is no longer kept (its retention ended).");
  // Refers into found, which must therefore stay alive and unchanged until the answer is complete.
  const InvestigationInfo& info = *found;
  JsonOut out;
  out.beginObject()
      .textMember("recording", recordingOf(*service, info.id))
      .member("investigationId", info.id);
  writeJournalProblem(out, *service, info.id);
  if (!info.title.empty()) out.member("title", info.title);
  out.member("started", isoOrEmpty(info.started)).member("lastActivity", isoOrEmpty(info.lastActivity));
  out.member("origin", transportText(info.origin));
  out.textMember("transport", info.origin.transport == TraceOrigin::Http ? "http" : "stdio");
  if (!info.accessPolicy.empty()) out.member("accessPolicy", info.accessPolicy);
  out.numberMember("events", info.events)
      .numberMember("denied", info.denied)
      .numberMember("failed", info.failed);
  // Written only when events were dropped, so a client that sees no "notKept" can take it as 0.
  if (info.dropped != 0) out.numberMember("notKept", info.dropped);
  out.key("recent").beginArray();
  std::uint64_t returned = 0;
  for (const TraceEvent& event : service->recentEvents(info.id, static_cast<std::size_t>(*maxEvents))) {
    // Each event is built in its own buffer so that its size is known before it joins the answer.
    // An event is thus added whole or not at all, and the JSON stays well formed.
    JsonOut one;
    writeTraceEventJson(one, event);
    // Stops at the first event that does not fit, even if a later one is smaller, so the events
    // returned have no gap between them. The closing members are not counted and come on top of
    // the limit.
    if (out.text.size() + one.text.size() > kInvestigationAnswerBytes) break;
    out.raw(one.text);
    ++returned;
  }
  // Counts the events written, which can be fewer than maxEvents when the record is short or the
  // size limit ended the loop.
  out.endArray().numberMember("returned", returned);
  out.textMember(
      "note",
      "Your own calls through Varnek, oldest first (this call is recorded after it answers). Observable "
      "activity only - never prompts, reasoning or model state; texts are protected by the user's AI "
      "Data Protection rules. refs name Varnek's artifacts (a search, a job uid, an evidence package) - "
      "read them with their own tools.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetInvestigationTool = "varnek_get_investigation";
constexpr std::string_view kStartInvestigationTool = "varnek_start_investigation";

// These handlers take no workspace, unlike the format tools; toolHandler accepts both shapes. The
// range of maxEvents must stay equal to the one getInvestigation reads.
const ToolRegistration& getInvestigationTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetInvestigationTool, "investigation_get", "Read your own investigation activity",
          kAreaInvestigation,
          "Reads the investigation this client's calls are recorded under: its id, title, times and the last "
          "maxEvents calls (default 50) with what each read and decided, as the user sees them in Varnek's "
          "Investigation Activity. Read-only.",
          R"({"type":"object","properties":{)"
          R"("maxEvents":{"type":"integer","minimum":1,"maximum":200})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&getInvestigation>, ToolTraceFamily::Investigation, &areaActivityText};
  return registration;
}

// The title limits stand in three places that must agree: this schema, kTitleCharacters, and the
// text of the error message in startInvestigation.
const ToolRegistration& startInvestigationTool() {
  static const ToolRegistration registration{
      toolRow(kStartInvestigationTool, "investigation_start", "Begin a new investigation", kAreaInvestigation,
              "Ends this client's current investigation and begins a new one with the given title, so that "
              "the user "
              "sees the next calls as a separate investigation in Varnek's Investigation Activity. Changes "
              "only the "
              "record of AI activity.",
              R"({"type":"object","properties":{)"
              R"("title":{"type":"string","minLength":1,"maxLength":120})"
              R"(},"additionalProperties":false})"),
      &toolHandler<&startInvestigation>, ToolTraceFamily::Investigation, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
