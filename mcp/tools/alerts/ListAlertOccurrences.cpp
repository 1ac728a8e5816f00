// varnek_list_alert_occurrences: the window's incidents, newest first, filtered and paged.

#include <limits>

#include "incidents/store/IncidentStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/alerts/AlertAnswers.h"

namespace qv::mcp::detail {

namespace {

// Compared with the size of UTF-16 text, so a character outside the basic plane counts as two. The
// refusal for "text" spells the number out and has to change with it.
constexpr std::size_t kMaxTextCharacters = 256;

// An empty result means there is nothing to refuse, not that a time was read. An absent argument
// leaves ticks as the caller set it, so the query keeps its own default for that end of the range.
std::optional<ToolOutcome> readTime(const Arguments& arguments, std::string_view name, std::int64_t& ticks) {
  const JsonNode* node = arguments.find(name);
  if (!node) return std::nullopt;
  if (node->kind == JsonKind::String) {
    // Text that parses but is not marked as UTC falls through to the refusal, since it would leave
    // open which moment is meant.
    if (const auto parsed = parseDateTimeText(node->text); parsed && parsed->utc) {
      ticks = parsed->ticks;
      return std::nullopt;
    }
  }
  return makeToolError(
      ToolErrorCategory::InvalidArguments,
      u"\"" + std::u16string(name.begin(), name.end()) + u"\" is a UTC time (\"2026-10-09T10:15:00Z\")");
}

// Adds to query.states and returns a refusal at the first bad element. The query may then be half
// filled, which does no harm because the caller returns at once.
std::optional<ToolOutcome> readStates(const Arguments& arguments, IncidentQuery& query) {
  const JsonNode* node = arguments.find("states");
  if (!node) return std::nullopt;
  if (node->kind != JsonKind::Array)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"states\" is a list: capturing, complete, partial, failed");
  for (const JsonNode& element : node->children) {
    std::optional<IncidentState> state;
    // The kind is tested in the loop condition, so an element that is not a string never enters
    // the loop, leaves state empty and is refused below like an unknown name.
    for (std::uint8_t code = 0; code <= 4 && element.kind == JsonKind::String; ++code) {
      const std::string_view name = captureStateName(code);
      if (element.text == std::u16string(name.begin(), name.end())) state = static_cast<IncidentState>(code);
    }
    if (!state)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"states\": capturing, complete, partial or failed");
    query.states.push_back(*state);
  }
  return std::nullopt;
}

// Both arguments end up in the same list, query.severities, so the store needs no notion of a
// minimum.
std::optional<ToolOutcome> readSeverities(const Arguments& arguments, IncidentQuery& query) {
  const JsonNode* list = arguments.find("severities");
  const JsonNode* minimum = arguments.find("minSeverity");
  // Tested before either is read: together they would add up to a union in the list, not a
  // narrower filter.
  if (list && minimum)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"Give \"severities\" or \"minSeverity\", not both.");
  if (list) {
    if (list->kind != JsonKind::Array)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"severities\" is a list: info, warning, error, critical");
    for (const JsonNode& element : list->children) {
      const auto severity = element.kind == JsonKind::String ? severityFromName(element.text) : std::nullopt;
      if (!severity)
        return makeToolError(ToolErrorCategory::InvalidArguments,
                             u"\"severities\": info, warning, error or critical");
      query.severities.push_back(*severity);
    }
  }
  if (minimum) {
    const auto severity = minimum->kind == JsonKind::String ? severityFromName(minimum->text) : std::nullopt;
    if (!severity)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"minSeverity\": info, warning, error or critical");
    // Turns the minimum into the list of severities from it upward: a severity with code 2 adds 2
    // and 3, and code 3 adds just itself. The bound is the highest code, so a severity added above
    // it must raise this 3.
    for (auto code = static_cast<std::uint8_t>(*severity); code <= 3; ++code)
      query.severities.push_back(static_cast<AlertSeverity>(code));
  }
  return std::nullopt;
}

}  // namespace

// Checks run in order: simple arguments, then the store, then the alert and the remaining filters.
// The store is queried once, after everything has been accepted.
ToolOutcome listAlertOccurrences(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"alertId", "alertNumber", "from", "to", "states", "severities",
                                               "minSeverity", "newOnly", "text", "offset", "limit"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limit = arguments->integer("limit", 20, 1, 100);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  const auto offset = arguments->integer("offset", 0, 0, 100'000);
  if (!offset) return makeToolError(ToolErrorCategory::InvalidArguments, offset.problem());
  const auto newOnly = arguments->boolean("newOnly", false);
  if (!newOnly) return makeToolError(ToolErrorCategory::InvalidArguments, newOnly.problem());
  const IncidentStore* store = environment.incidentStore.get();
  // A store that exists but is not open is answered in the same way as a missing one.
  if (!store || !store->isOpen()) return alertsUnavailable(environment);

  IncidentQuery query;
  // Set when the filter names a number that no alert can have, so that the answer is an empty list
  // and not an error.
  bool matchesNothing = false;
  // The definitions are needed just for this filter, so listing without an alert works even when
  // they are not available.
  if (arguments->find("alertId") || arguments->find("alertNumber")) {
    if (!environment.alertDefinitions) return alertsUnavailable(environment);
    // Three outcomes are possible: a refusal, an empty optional for an alert that is not defined,
    // and the alert itself. The branches below rely on their order, since a number must be tried
    // on its own before the refusal is reported.
    const auto alert = arguments->findAlert(*environment.alertDefinitions);
    if (alert && *alert) {
      query.alertNumber = (*alert)->number;
    } else if (const auto number =
                   arguments->find("alertId") ? std::nullopt : parseDigits(arguments->find("alertNumber"))) {
      // The incidents of a deleted alert stay listable by its number.
      if (*number > std::numeric_limits<std::uint32_t>::max())
        matchesNothing = true;
      else
        query.alertNumber = static_cast<std::uint32_t>(*number);
    } else if (!alert) {
      return makeToolError(ToolErrorCategory::InvalidArguments, alert.problem());
    } else {
      return makeToolError(ToolErrorCategory::NotFound, u"There is no such alert (varnek_list_alerts).");
    }
  }
  // The same pattern four times: a helper fills its part of the query and hands back an outcome
  // only when the call must stop.
  if (auto refused = readTime(*arguments, "from", query.from)) return std::move(*refused);
  if (auto refused = readTime(*arguments, "to", query.to)) return std::move(*refused);
  if (auto refused = readStates(*arguments, query)) return std::move(*refused);
  if (auto refused = readSeverities(*arguments, query)) return std::move(*refused);
  if (const JsonNode* node = arguments->find("text")) {
    if (node->kind != JsonKind::String || node->text.size() > kMaxTextCharacters)
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"text\" is a string of at most 256 characters");
    query.text = node->text;
  }
  query.newOnly = *newOnly;
  // The casts to unsigned are sound because integer() was given lower bounds of 0 and 1 above.
  query.offset = static_cast<std::uint64_t>(*offset);
  query.limit = static_cast<std::uint64_t>(*limit);

  // The store is not asked at all when nothing can match; leaving query.alertNumber unset and
  // asking would drop the alert filter.
  const IncidentPage page = matchesNothing ? IncidentPage{} : store->summaries(query);
  JsonOut out;
  out.beginObject().key("occurrences").beginArray();
  for (const OccurrenceSummary& summary : page.summaries) writeOccurrenceSummaryJson(out, summary);
  out.endArray();
  const std::uint64_t returned = page.summaries.size();
  // Where the next page starts, counted from what came back and not from the limit. With a total
  // of 45, offset 20 and 20 returned, next is 40, so "hasMore" is true and "nextOffset" is 40. The
  // page from 40 returns 5, next is 45 and the listing ends. An offset beyond the total also ends
  // it.
  const std::uint64_t next = query.offset + returned;
  out.numberMember("total", page.total)
      .numberMember("offset", query.offset)
      .numberMember("returned", returned);
  out.boolMember("hasMore", next < page.total);
  if (next < page.total) out.numberMember("nextOffset", next);
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListAlertOccurrencesTool = "varnek_list_alert_occurrences";

const ToolRegistration& listAlertOccurrencesTool() {
  // Argument names in this schema must match the list given to checkArguments, and the "limit"
  // range and default those given to integer(). The handler does its own checking, so a change
  // made in one place alone makes clients send calls that are refused.
  static const ToolRegistration registration{
      toolRow(
          kListAlertOccurrencesTool, "incidents", "List alert incidents", kAreaAlertOccurrence,
          "Lists incidents (occurrences of alerts), newest first: of one alert or all, filtered by time, "
          "state, "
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
          R"("examples":[{"minSeverity":"error","newOnly":true,"limit":20}]})"),
      &toolHandler<&listAlertOccurrences>, ToolTraceFamily::Occurrence, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
