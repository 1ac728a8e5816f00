/*
 * Answers a client's event-log query without blocking the caller on the read. queryEventLog checks
 * the arguments, the window and the access, fills an EventQueryJob and posts it to the executor.
 * The worker runs the job once, stores the result under the job's mutex and calls wake;
 * PendingEventQuery::poll then finds done set and renders the JSON. The job is shared by worker
 * and pending call, so either may finish first, and cancelRequested is the way to ask a running
 * read to stop.
 */
#include "mcp/tools/eventlog/EventQuery.h"

#include <chrono>
#include <cmath>
#include <span>
#include <string>
#include <variant>

#include "ai/trace/TraceRecords.h"
#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "eventlog/filter/EventFilterText.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/blocks/TimePair.h"
#include "mcp/tools/eventlog/EventFilterArguments.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kEventAnswerBytes = 245'760;
// 31 days is 44,640 minutes, the upper limit of "lastMinutes", so the largest value allowed there
// still passes the window check.
constexpr std::int64_t kMaxEventWindowTicks = 31LL * 24 * 3600 * kTicksPerSecond;
constexpr std::u16string_view kQueryChannelMessage =
    u"\"channel\" is an event-log channel: \"Journal\" (the systemd journal), or the absolute path of a "
    u"saved .evtx or .journal file or of a folder of journal files.";

// The time bounds of the query: "from" (and "to"), or the last minutes up to now.
struct EventQueryWindow {
  std::int64_t from = 0;
  std::int64_t to = 0;
};

// Settles the end first and the start after it, since a start that is not given is counted back
// from the end. Either bound that cannot be read as a date refuses the whole query.
std::variant<EventQueryWindow, ToolOutcome> eventWindowOf(const Arguments& arguments,
                                                          std::int64_t lastMinutes, std::int64_t now) {
  const JsonNode* fromNode = arguments.find("from");
  const JsonNode* toNode = arguments.find("to");
  // "lastMinutes" together with "to" alone is refused as well, although the default of lastMinutes
  // does apply when only "to" is given.
  if (arguments.find("lastMinutes") != nullptr && (fromNode != nullptr || toNode != nullptr)) {
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"Give the window one way: \"from\" (and \"to\"), or \"lastMinutes\".");
  }
  EventQueryWindow window;
  window.to = now;
  if (toNode != nullptr) {
    const auto to = dateArgument(toNode, "to");
    if (!to) return makeToolError(ToolErrorCategory::InvalidArguments, to.problem());
    window.to = *to;
  }
  if (fromNode != nullptr) {
    const auto from = dateArgument(fromNode, "from");
    if (!from) return makeToolError(ToolErrorCategory::InvalidArguments, from.problem());
    window.from = *from;
  } else {
    // With "to" at 12:00 and no "from", the default of 60 minutes gives 11:00 to 12:00.
    window.from = window.to - lastMinutes * 60 * kTicksPerSecond;
  }
  // Equal bounds pass and cover a single tick. A "from" later than now without a "to" is refused
  // here, because the end is then now.
  if (window.to < window.from || window.to - window.from > kMaxEventWindowTicks) {
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"The window must not end before it starts, and spans at most 31 days.");
  }
  return window;
}

void writeQueriedEvent(JsonOut& out, const CapturedEvent& event, std::uint32_t maxMessageBytes) {
  out.beginObject().numberMember("recordId", event.recordId);
  writeTimePair(out, "time", event.time);
  out.member("level", eventLevelText(event.level)).numberMember("levelValue", event.level);
  out.numberMember("eventId", event.eventId).member("provider", event.provider);
  if (event.task != 0) out.numberMember("task", event.task);
  bool shortened = false;
  // protectedPrefix reports through `shortened` whether it cut the text at maxMessageBytes;
  // event.cut tells it that the message was already cut when it arrived.
  out.member("message", protectedPrefix(event.message, maxMessageBytes, shortened, event.cut));
  // Either cut counts, so a message that fits the limit is still marked when it was shortened
  // earlier.
  if (shortened || event.cut) out.boolMember("messageTruncated", true);
  if (!event.messageError.empty()) out.member("messageError", event.messageError);
  out.endObject();
}

// Echoes the query as it was really run, with the window resolved to fixed times. Filter parts
// that were not set are left out, so a missing member means no restriction.
void writeEventQuery(JsonOut& out, const EventQueryJob& job) {
  const EventFilter& filter = job.filter;
  out.key("query").beginObject().member("id", eventQueryId(job.access.channel, filter, job.from, job.to));
  writeTimePair(out, "from", job.from);
  writeTimePair(out, "to", job.to);
  if (filter.levels != 0) out.member("levels", eventLevelName(filter.levels));
  if (!filter.providers.empty()) out.member("providers", joinProviders(filter.providers));
  if (!filter.eventIds.empty()) out.member("eventIds", filter.eventIds);
  if (!filter.text.empty()) out.member("text", filter.text);
  out.numberMember("maxEvents", job.maxEvents).endObject();
}

void writeQueryTexts(JsonOut& out, std::string_view key, const std::vector<std::u16string>& texts) {
  out.key(key).beginArray();
  for (const std::u16string& text : texts) out.string(text);
  out.endArray();
}

}  // namespace

std::u16string_view eventLevelText(std::uint32_t level) {
  switch (level) {
    case 1:
      return u"critical";
    case 2:
      return u"error";
    case 3:
      return u"warning";
    case 0:
    case 4:
      return u"information";
    case 5:
      return u"verbose";
    default:
      return u"other";
  }
}

std::u16string eventQueryId(std::u16string_view channel, const EventFilter& filter, std::int64_t from,
                            std::int64_t to) {
  // The window enters as absolute ticks, so the same "lastMinutes" query asked later gets another
  // id, while a repeat with the same "from" and "to" keeps it. Changing the order or form of these
  // fields changes every id.
  const std::string text =
      toUtf8(format(u"{}|{}|{}|{}|{}|{}|{}", channel, filter.levels, joinProviders(filter.providers),
                    filter.eventIds, filter.text, from, to));
  const std::u16string hex =
      sha256Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return u"evq-" + hex.substr(0, 12);
}

// Runs on the worker. The read happens without the lock, so a poll in the meantime returns at once
// instead of waiting for the log. The fields it reads were set before the job was posted and must
// not change afterwards.
bool EventQueryJob::run() {
  const auto started = std::chrono::steady_clock::now();
  EventQueryResult read =
      readEventWindow(factory, access.channel, filter, from, to, true, maxEvents, cancelRequested.get());
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // wake is copied under the lock but called after it is released, because poll takes the same
  // mutex and a wake that led straight to it would block.
  std::function<void()> wakeNow;
  {
    std::lock_guard lock(mutex);
    result = std::move(read);
    readMs = elapsed;
    // Set in the same locked section as result and readMs, so whoever sees done also sees both of
    // them complete.
    done = true;
    wakeNow = wake;
  }
  if (wakeNow) wakeNow();
  return false;
}

// An empty return means "still reading, ask again"; any outcome ends the call. The lock is held to
// the end because the answer is built from references into the job.
std::optional<ToolOutcome> PendingEventQuery::poll(Workspace*, bool deadlinePassed) {
  std::lock_guard lock(job_->mutex);
  if (!job_->done) {
    // The deadline matters only while the read is unfinished: a result that is ready when the
    // deadline passes is still answered.
    if (!deadlinePassed) return std::nullopt;
    // This only asks the worker to stop. Its own reference keeps the job alive until the read
    // returns.
    job_->cancelRequested->store(true);
    return makeToolError(
        ToolErrorCategory::Busy,
        u"Reading the event log took too long - narrow the window (from / to), the levels or "
        u"the providers and ask again.");
  }
  const EventQueryResult& result = job_->result;
  // A filter can pass the argument checks and still be rejected by the read. It is reported as an
  // argument error, apart from a log that cannot be read.
  if (!result.invalidFilter.empty())
    return makeToolError(ToolErrorCategory::InvalidArguments, result.invalidFilter);
  if (!result.readError.empty())
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"The event log cannot be read: " + result.readError);

  const EventLogAccess& access = job_->access;
  JsonOut out;
  out.beginObject().member("channel", access.channel);
  out.key("access").beginObject();
  // documentId tells the two grounds for access apart: 0 means a rule allowed it and rootId names
  // that rule, anything else is the open tab.
  if (access.documentId == 0) {
    out.textMember("via", "rule").member("allowedBy", access.rootId);
  } else {
    out.textMember("via", "open").member("sourceId", sourceIdOf(environment_, access.documentId));
  }
  out.endObject();
  writeEventQuery(out, *job_);
  out.key("events").beginArray();
  std::size_t returned = 0;
  for (const CapturedEvent& event : result.events) {
    // Each event is rendered on its own first, so its size is known before it joins the answer;
    // the 1 added below leaves room for a separator. At 245,000 bytes an event of 800 gives
    // 245,801, over 245,760, and the loop stops.
    JsonOut one;
    writeQueriedEvent(one, event, maxMessageBytes_);
    // The answer stays within its bound: an event that would cross it and every later one are left out.
    if (out.text.size() + one.text.size() + 1 > kEventAnswerBytes) break;
    out.raw(one.text);
    ++returned;
  }
  out.endArray().numberMember("returnedCount", returned).textMember("order", "oldestFirst");
  // True in two cases: the window held more than maxEvents, or the size bound left out events that
  // had been read.
  out.boolMember("more", result.more || returned < result.events.size());
  // returned > 0 also ensures that events.front() exists. Events run oldest first, so the front is
  // where older ones continue; as "to" is inclusive, that event can appear again, and others of
  // the same tick are not missed.
  if (result.more && returned > 0) {
    out.member("next",
               u"More events in the window than maxEvents: the newest were kept. Older ones: ask "
               u"again with \"to\" = " +
                   isoUtcText(result.events.front().time) + u" (the oldest returned), or narrow the filter.");
  }
  // Problems mark the answer as incomplete; notes, written below, do not.
  if (!result.problems.empty()) {
    out.boolMember("incomplete", true);
    writeQueryTexts(out, "problems", result.problems);
  }
  if (!result.notes.empty()) writeQueryTexts(out, "notes", result.notes);
  out.numberMember("readMs", static_cast<std::uint64_t>(std::llround(job_->readMs))).endObject();
  return setToolResult(std::move(out.text));
}

// Checks run from cheap to costly: the argument forms, then the window, then access, and only then
// is a job made. Each failure returns its refusal directly, so nothing has been posted when a
// refusal goes out.
ToolStart queryEventLog(std::string_view text, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  const auto arguments = checkArguments(text, {"channel", "providers", "eventIds", "levels", "text", "from",
                                               "to", "lastMinutes", "maxEvents", "maxMessageBytes"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto maxEvents = arguments->integer("maxEvents", 100, 1, 500);
  if (!maxEvents) return makeToolError(ToolErrorCategory::InvalidArguments, maxEvents.problem());
  const auto maxMessageBytes = arguments->integer("maxMessageBytes", 1'024, 64, 8'192);
  if (!maxMessageBytes) return makeToolError(ToolErrorCategory::InvalidArguments, maxMessageBytes.problem());
  auto filter = parseEventFilterArguments(*arguments);
  if (!filter) return makeToolError(ToolErrorCategory::InvalidArguments, filter.problem());
  const auto lastMinutes = arguments->integer("lastMinutes", 60, 1, 44'640);
  if (!lastMinutes) return makeToolError(ToolErrorCategory::InvalidArguments, lastMinutes.problem());

  if (workspace == nullptr) {
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: event logs are read by the Varnek window.");
  }
  // The clock is read once, so both bounds of a "lastMinutes" window rest on the same moment.
  auto window = eventWindowOf(*arguments, *lastMinutes, preciseNow());
  if (auto* refused = std::get_if<ToolOutcome>(&window)) return std::move(*refused);

  const JsonNode* channel = arguments->find("channel");
  if (channel == nullptr || channel->kind != JsonKind::String)
    return makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(kQueryChannelMessage));
  std::optional<EventLogAccess> access;
  // A path (absolute, relative, or a saved log's name) is decided by the file rules, which say that they
  // take absolute paths; never a channel name.
  if (namesEventLogPath(environment, workspace, channel->text)) {
    auto checked = checkSavedEventLogAccess(environment, workspace, channel->text);
    if (auto* refused = std::get_if<ToolOutcome>(&checked)) return std::move(*refused);
    access = std::move(std::get<EventLogAccess>(checked));
  } else {
    ToolError refusal;
    access = checkEventLogAccess(environment, workspace, channel->text, refusal);
    if (!access) return toolErrorFromError(refusal);
  }
  // Tested after access, so a client without permission gets the access refusal rather than this
  // one. The workspace is known to be non-null by now.
  if (environment.executor == nullptr || !workspace->eventChannelFactory())
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot read event logs now.");

  // Everything the worker reads is filled in before post; from then on done, result and readMs
  // belong to the mutex.
  auto job = std::make_shared<EventQueryJob>();
  job->factory = workspace->eventChannelFactory();
  job->access = std::move(*access);
  job->filter = std::move(*filter);
  job->from = std::get<EventQueryWindow>(window).from;
  job->to = std::get<EventQueryWindow>(window).to;
  job->maxEvents = static_cast<std::uint32_t>(*maxEvents);
  job->wake = environment.wakePendingTools;
  // The lambda holds its own shared_ptr, so the job outlives a pending call that is dropped early.
  // That copy is taken before job is moved into the pending call below.
  environment.executor->post([job] { return job->run(); }, "mcp event log query");
  return ToolStart(std::make_unique<PendingEventQuery>(environment, std::move(job),
                                                       static_cast<std::uint32_t>(*maxMessageBytes)));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

// Gives the trace line for a call: the recorded scope if there is one, otherwise a general
// wording.
std::u16string queryEventLogActivity(std::u16string_view, const TraceEvent& event,
                                     const std::optional<JsonNode>&) {
  return u"Read events of " + (event.scope.empty() ? std::u16string(u"an event log") : event.scope);
}

const ToolRegistration& queryEventLogTool() {
  // Built once on first use and returned by reference from then on. The limits in the schema
  // repeat those checked in queryEventLog, such as 500 events and 44,640 minutes, so both must be
  // changed together.
  static const ToolRegistration registration{
      toolRow(
          kQueryEventLogTool, "eventlog_query",
          "Read event-log events (the systemd journal, saved .evtx and .journal files)", kAreaEventLog,
          "Reads events of an event-log channel the AI access rules allow (the system journal, or a saved "
          ".evtx "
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
          R"("examples":[{"channel":"Journal","levels":["error","critical"],"lastMinutes":60}]})"),
      &queryEventLog, ToolTraceFamily::EventLog, &queryEventLogActivity};
  return registration;
}

}  // namespace qv::mcp::detail
