// varnek_list_alerts and varnek_get_alert: the user's alerts, what each does now and what it kept.

#include <optional>
#include <vector>

#include "alerts/definitions/AlertDefinitionFile.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "core/text/utf/Utf.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertAnswers.h"
#include "mcp/tools/alerts/AlertBlocks.h"
#include "mcp/tools/alerts/IncidentMembers.h"
#include "search/definitionjson/SearchDefinitionJson.h"

namespace qv::mcp::detail {

namespace {

// Tested before an alert is written, so the answer may pass it by the length of the last alert.
constexpr std::size_t kListBytes = 245'760;
// These two bounds apply to each raw member by itself, not to their sum.
constexpr std::size_t kRawDefinitionBytes = 65'536;
constexpr std::size_t kRawCaptureBytes = 32'768;
constexpr std::size_t kRecentIncidents = 10;

// Without a provider the result is an empty list, so callers need no test of their own and
// statusOf simply finds nothing.
std::vector<AlertRuntimeStatus> runtimeStatuses(const InvestigationEnvironment& environment) {
  return environment.alertRuntimeStatuses ? environment.alertRuntimeStatuses()
                                          : std::vector<AlertRuntimeStatus>{};
}

// Returns a pointer into the given vector, or null when the alert has no status. The vector must
// outlive the pointer, which is why callers keep it in a local variable.
const AlertRuntimeStatus* statusOf(const std::vector<AlertRuntimeStatus>& statuses, std::uint32_t number) {
  for (const AlertRuntimeStatus& status : statuses)
    if (status.number == number) return &status;
  return nullptr;
}

// A member holding JSON the program wrote, left out when it is larger than the bound.
void rawMember(JsonOut& out, std::string_view name, std::u16string_view json, std::size_t maxBytes) {
  const std::string text = toUtf8(json);
  // Measured after conversion, so the bound counts UTF-8 bytes. Key and value are written together
  // or not at all: a key without a value would break the surrounding object, and JSON cut at the
  // bound would be unreadable.
  if (!text.empty() && text.size() <= maxBytes) out.key(name).raw(text);
}

}  // namespace

// Walks all definitions even after the answer is full, because the totals at the end need every
// entry counted.
ToolOutcome listAlerts(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"limit"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limit = arguments->integer("limit", 100, 1, 500);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  const AlertDefinitionStore* store = environment.alertDefinitions;
  if (!store) return alertsUnavailable(environment);
  // Fetched once before the loop, so the alerts in one answer are described from the same set of
  // statuses.
  const std::vector<AlertRuntimeStatus> statuses = runtimeStatuses(environment);
  const IncidentStore* incidents = environment.incidentStore.get();

  JsonOut out;
  out.beginObject().key("alerts").beginArray();
  std::uint64_t returned = 0, readable = 0, unreadable = 0;
  for (const AlertDefinitionEntry& entry : store->entries()) {
    // An entry that did not load has no definition to describe, so it is counted and skipped
    // before its definition is touched.
    if (!entry.loaded) {
      ++unreadable;
      continue;
    }
    ++readable;
    // Goes on instead of breaking, so that readable keeps counting and "totalCount" does not
    // shrink to what was returned.
    if (returned >= static_cast<std::uint64_t>(*limit) || out.text.size() > kListBytes) continue;
    out.beginObject();
    writeAlertJson(out, entry.definition, statusOf(statuses, entry.definition.number), false);
    writeIncidentsSummary(out, entry.definition.number, incidents);
    out.endObject();
    ++returned;
  }
  out.endArray().numberMember("returnedCount", returned).numberMember("totalCount", readable);
  // Unreadable entries are added back so that they alone do not make the list look cut. With 123
  // entries, 3 of them unreadable, a limit of 100 gives 100 + 3 < 123, so true; a limit of 500
  // gives 120 + 3 < 123, so false.
  out.boolMember("truncated", returned + unreadable < store->entries().size());
  if (unreadable > 0) out.numberMember("unreadable", unreadable);
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Answers with one alert in full. Bad arguments and an alert that does not exist are kept apart,
// as InvalidArguments and NotFound, so a client knows whether to correct the call or look the
// alert up again.
ToolOutcome getAlert(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"alertId", "alertNumber"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  if (!environment.alertDefinitions) return alertsUnavailable(environment);
  const auto found = arguments->findAlert(*environment.alertDefinitions);
  if (!found) return makeToolError(ToolErrorCategory::InvalidArguments, found.problem());
  // Refers into found, which therefore has to stay alive until the answer is written.
  const std::optional<AlertDefinition>& alert = *found;
  if (!alert)
    return makeToolError(ToolErrorCategory::NotFound, u"There is no such alert (varnek_list_alerts).");
  const std::vector<AlertRuntimeStatus> statuses = runtimeStatuses(environment);
  const IncidentStore* incidents = environment.incidentStore.get();

  JsonOut out;
  out.beginObject();
  writeAlertJson(out, *alert, statusOf(statuses, alert->number), true);
  // The three raw members overlap: "definition" and "capture" are parts of the alert, while
  // "alert" is the definition as a whole. Each is dropped on its own when too large, so a client
  // may still get the parts when the whole is left out.
  rawMember(out, "definition", writeSearchDefinitionJson(alert->condition), kRawDefinitionBytes);
  rawMember(out, "capture", writeCapturePolicyJson(alert->capture), kRawCaptureBytes);
  rawMember(out, "alert", writeAlertDefinitionJson(*alert), kRawDefinitionBytes);
  out.boolMember("madeByAi", alert->provenance.author == u"ai");
  out.key("behavior").beginObject().numberMember("intervalMs", alert->intervalMs);
  out.numberMember("cooldownMs", alert->cooldownMs).endObject();
  // An alert without a live status gets no "liveStatus" member at all.
  for (const MetricAlertStatus& live : environment.alertLiveStatuses) {
    if (live.number != alert->number) continue;
    out.key("liveStatus").beginObject();
    // Anything other than the two definite results reads as "unknown", so a condition that could
    // not be decided is not reported as false.
    out.textMember("conditionTrue", live.result == kConditionTrue    ? "true"
                                    : live.result == kConditionFalse ? "false"
                                                                     : "unknown");
    // A flag decides and not the value, because 0 is a valid observation.
    if (live.hasValue) out.key("observed").real(live.value);
    if (!live.reason.empty()) out.member("reason", live.reason);
    if (live.time != 0) out.member("evaluatedAt", isoUtcOrEmpty(live.time));
    out.endObject();
  }
  writeIncidentsSummary(out, alert->number, incidents);
  // writeIncidentsSummary copes with a null store itself, but the query below does not, so it is
  // tested here. With a store, an alert without incidents gets an empty array.
  if (incidents) {
    IncidentQuery query;
    query.alertNumber = alert->number;
    // Limits the list of incidents alone; the summary above runs its own query without this limit.
    query.limit = kRecentIncidents;
    out.key("recentIncidents").beginArray();
    for (const OccurrenceSummary& summary : incidents->summaries(query).summaries)
      writeOccurrenceSummaryJson(out, summary);
    out.endArray();
  }
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListAlertsTool = "varnek_list_alerts";
constexpr std::string_view kGetAlertTool = "varnek_get_alert";

const ToolRegistration& listAlertsTool() {
  // The limit's range and default appear here and in the integer() call of listAlerts, and have to
  // agree.
  static const ToolRegistration registration{
      toolRow(
          kListAlertsTool, "alerts", "List alerts", kAreaAlert,
          "Lists the alerts defined in Varnek with number, id, name, severity, whether enabled, what each "
          "watches "
          "and its current state, at most limit (default 100); read one whole with varnek_get_alert. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("limit":{"type":"integer","minimum":1,"maximum":500,"description":"Most alerts (default 100)."})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&listAlerts>, ToolTraceFamily::AlertRead, &areaActivityText};
  return registration;
}

const ToolRegistration& getAlertTool() {
  // The schema marks neither argument as required, since either will do; a call with none passes
  // the schema and is refused by findAlert.
  static const ToolRegistration registration{
      toolRow(
          kGetAlertTool, "alert", "Get an alert", kAreaAlert,
          "Reads one alert by alertId or alertNumber: its whole definition, version (the expectedVersion the "
          "changing tools take), its activation settings, its state and its last incidents with their ids. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("alertId":{"type":"string"},)"
          R"("alertNumber":{"type":"integer","minimum":0})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&getAlert>, ToolTraceFamily::AlertRead, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
