// varnek_list_activations: why each alert and monitor runs now or not, read from the window's
// activation service; nothing is started, extended or stopped here.

#include <fmt/format.h>

#include "ai/trace/TraceRecords.h"
#include "alerts/activation/ActivationsFile.h"
#include "alerts/activation/ScheduleText.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertAnswers.h"
#include "mcp/tools/alerts/AlertBlocks.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp::detail {

namespace {

// Bytes of answer text after which no further target is started. The text is measured before a
// target is written, not after, so the one that crosses the bound is still written whole and the
// answer can end somewhat above it.
constexpr std::size_t kTargetsBytes = 229'376;

// Shared by targets, leases and history entries, so the three lists name a kind the same way.
std::string_view targetName(ActivationTarget kind) {
  return kind == ActivationTarget::monitor ? "monitor" : "alert";
}

// A value without a case of its own reads as "always". A base added to the enum would be reported
// as that until it gets a case here; resourceName and leaseOriginName fall back in the same way.
std::string_view baseName(ActivationBase base) {
  switch (base) {
    case ActivationBase::scheduled:
      return "scheduled";
    case ActivationBase::whenActivated:
      return "whenActivated";
    default:
      return "always";
  }
}

std::string_view resourceName(ResourceClass resource) {
  switch (resource) {
    case ResourceClass::moderate:
      return "moderate";
    case ResourceClass::heavy:
      return "heavy";
    default:
      return "light";
  }
}

// LeaseOrigin::occurrence has no case and is named by the default branch, as "alertOccurrence".
std::string_view leaseOriginName(LeaseOrigin origin) {
  switch (origin) {
    case LeaseOrigin::user:
      return "user";
    case LeaseOrigin::aiClient:
      return "aiClient";
    default:
      return "alertOccurrence";
  }
}

// Takes minutes since midnight and pads both parts to two digits: 1350 gives 1350 / 60 = 22 and
// 1350 % 60 = 30, so "22:30", and 65 gives "01:05".
std::string clockText(std::uint16_t minutes) {
  return fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
}

// Writes one whole array element. Optional members are left out rather than written empty, so a
// client reads a missing "blocked" or "nextStart" as not applicable.
void writeTarget(JsonOut& out, const ActivationView::Target& target) {
  out.beginObject()
      .textMember("kind", targetName(target.kind))
      .member("id", target.id)
      .member("name", target.name)
      .textMember("base", baseName(target.base))
      .textMember("resourceClass", resourceName(target.resource))
      .boolMember("heavyApproved", target.heavyApproved)
      .boolMember("enabled", target.enabled)
      .boolMember("activeNow", target.activeNow);
  if (!target.blocked.empty()) out.member("blocked", target.blocked);
  // A schedule may hold weekly windows, one-off windows or both; either kind is enough to write
  // it.
  if (!target.schedule.windows.empty() || !target.schedule.absolute.empty())
    writeScheduleJson(out, target.schedule);
  writeActivationReasons(out, "reasons", target.reasons, true);
  // Zero stands for no such time here, so it must not reach the formatter as if it were a date.
  if (target.nextStart != 0) out.member("nextStart", isoUtcOrEmpty(target.nextStart));
  if (target.nextChange != 0) out.member("nextChange", isoUtcOrEmpty(target.nextChange));
  if (target.timeZoneUnknown) out.boolMember("timeZoneUnknown", true);
  out.endObject();
}

// Writes one lease as an array element. Which origin members appear depends on the origin: a
// client name for an AI client, the alert and its occurrence for a lease that an occurrence made,
// neither for a user.
void writeLease(JsonOut& out, const ActivationLease& lease) {
  out.beginObject()
      .member("leaseId", lease.id)
      .textMember("target", targetName(lease.target))
      .member("targetId", lease.targetId)
      .member("targetName", lease.targetName)
      .textMember("origin", leaseOriginName(lease.origin));
  if (lease.origin == LeaseOrigin::aiClient && !lease.client.empty())
    out.member("originClient", lease.client);
  if (lease.origin == LeaseOrigin::occurrence) {
    out.member("originAlertId", lease.originAlertId)
        .numberMember("originAlertNumber", lease.originAlertNumber)
        .member("originAlertName", lease.originAlertName)
        .member("originOccurrenceId", lease.originOccurrenceId);
  }
  out.member("activatedAt", isoUtcOrEmpty(lease.activated));
  // A lease without an end has zero here. The member is still written, with a word in place of a
  // time, so clients must not parse "expires" as a date without checking.
  if (lease.expires == 0)
    out.textMember("expires", "untilRevoked");
  else
    out.member("expires", isoUtcOrEmpty(lease.expires));
  out.textMember("state", toUtf8(leaseStateName(lease.state)))
      .textMember("resourceClass", resourceName(lease.resource));
  if (!lease.reason.empty()) out.member("reason", lease.reason);
  // A chain of a single step is left out; from two steps on it is written in stored order.
  if (lease.chain.size() >= 2) {
    out.key("chain").beginArray();
    for (const std::u16string& step : lease.chain) out.string(step);
    out.endArray();
  }
  out.endObject();
}

// Target kind and id, time and event are written for every entry. The rest depends on what the
// event recorded, with empty text or a zero time leaving the member out.
void writeHistoryEntry(JsonOut& out, const ActivationEvent& event) {
  out.beginObject()
      .member("time", isoUtcOrEmpty(event.time))
      .member("event", event.event)
      .textMember("target", targetName(event.target))
      .member("targetId", event.targetId);
  if (!event.targetName.empty()) out.member("targetName", event.targetName);
  if (!event.leaseId.empty()) out.member("leaseId", event.leaseId);
  if (!event.occurrenceId.empty()) out.member("originOccurrenceId", event.occurrenceId);
  if (event.until != 0) out.member("until", isoUtcOrEmpty(event.until));
  if (!event.note.empty()) out.member("note", event.note);
  out.endObject();
}

}  // namespace

// Writes its own "schedule" key, so the caller must have an object open and not have written a key
// just before. Both arrays are written even when empty, unlike the schedule itself, which
// writeTarget omits when neither has an entry.
void writeScheduleJson(JsonOut& out, const Schedule& schedule) {
  out.key("schedule")
      .beginObject()
      .member("timeZone", schedule.timeZone)
      .member("description", scheduleText(schedule));
  out.key("windows").beginArray();
  for (const ScheduleWindow& window : schedule.windows) {
    out.beginObject()
        .member("days", weekdaysText(window.days))
        .textMember("start", clockText(window.start))
        .textMember("end", clockText(window.end))
        .boolMember("overnight", window.start >= window.end)
        .endObject();
  }
  out.endArray().key("absolute").beginArray();
  for (const OneOffWindow& window : schedule.absolute)
    out.beginObject()
        .member("from", isoUtcOrEmpty(window.from))
        .member("to", isoUtcOrEmpty(window.to))
        .endObject();
  out.endArray().endObject();
}

// Arguments are checked before the service is looked for, so a wrong argument is reported as such
// even when no activation service is there. After that nothing fails: the answer is built in one
// pass from a single view.
ToolOutcome listActivations(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"history"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto history = arguments->integer("history", 50, 0, 500);
  if (!history) return makeToolError(ToolErrorCategory::InvalidArguments, history.problem());
  // The view is a callable that may be unset, so this test has to come before the call below.
  if (!environment.activationView) return alertsUnavailable(environment);
  // Called once, so targets, monitors, leases and history in one answer come from the same
  // reading.
  const ActivationView view = environment.activationView();

  JsonOut out;
  out.beginObject().key("targets").beginArray();
  for (const ActivationView::Target& target : view.targets) {
    if (out.text.size() > kTargetsBytes) break;
    writeTarget(out, target);
  }
  out.endArray().key("monitors").beginArray();
  for (const MonitorDefinition& monitor : view.monitors) {
    out.beginObject().member("id", monitor.id).member("name", monitor.name);
    if (monitor.kind == MonitorKind::source) {
      // Only the part after the last slash is given, so the folder is not disclosed:
      // "/var/log/app.log" becomes "app.log". A path without a slash is given whole.
      const std::size_t slash = monitor.path.find_last_of(u'/');
      out.textMember("kind", "source")
          .member("fileName", slash == std::u16string::npos
                                  ? std::u16string_view(monitor.path)
                                  : std::u16string_view(monitor.path).substr(slash + 1));
    } else {
      out.textMember("kind", "metricSet").member("metricSet", monitor.metricSet);
      out.numberMember("intervalMs", monitor.intervalMs);
    }
    out.endObject();
  }
  // These join the "monitors" array that is still open from the loop above. Clients tell them
  // apart by "temporary", which stored monitors do not carry.
  for (const ActivationView::TemporaryMonitor& monitor : view.temporaryMonitors) {
    out.beginObject()
        .member("id", monitor.id)
        .member("name", monitor.name)
        .textMember("kind", "metricSet")
        .member("metricSet", monitor.metricSet)
        .numberMember("intervalMs", monitor.intervalMs)
        .boolMember("temporary", true)
        .textMember("startedBy", "aiClient")
        .endObject();
  }
  out.endArray().key("leases").beginArray();
  for (const ActivationLease& lease : view.leases) writeLease(out, lease);
  out.endArray().key("history").beginArray();
  // Capped by the history's size because the start index below is an unsigned subtraction that
  // would wrap. With 80 entries and 50 asked for, the loop runs from 30 to 79; with 20 entries it
  // runs from 0; asking for 0 writes an empty array.
  const std::size_t shown = std::min(view.history.size(), static_cast<std::size_t>(*history));
  for (std::size_t i = view.history.size() - shown; i < view.history.size(); ++i)
    writeHistoryEntry(out, view.history[i]);
  out.endArray().endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListActivationsTool = "varnek_list_activations";

// The same sentence for any call, so the parameters stay unnamed; they are there to fit the
// signature that the registration takes.
std::u16string listActivationsActivity(std::u16string_view, const TraceEvent&,
                                       const std::optional<JsonNode>&) {
  return u"Read what monitoring is active and why";
}

const ToolRegistration& listActivationsTool() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The range and default of "history" in the schema text repeat those that listActivations
  // passes to integer(); change them together.
  static const ToolRegistration registration{
      toolRow(
          kListActivationsTool, "activations", "List conditional monitoring", kAreaActivation,
          "Lists what conditional monitoring does now: alerts with activation settings, monitors and AI "
          "metric "
          "monitorings, whether each is active, its schedule and leases, and the last history entries "
          "(history, "
          "default 50). Read-only.",
          R"({"type":"object","properties":{)"
          R"("history":{"type":"integer","minimum":0,"maximum":500,"description":"History entries (default 50)."})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&listActivations>, ToolTraceFamily::Activations, &listActivationsActivity};
  return registration;
}

}  // namespace qv::mcp::detail
