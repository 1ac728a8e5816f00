/*
 * Converts severities, capture states and times to the texts used in answers, and writes the
 * summary object of one alert occurrence from them. The name functions map every value to some
 * text, so an answer never lacks a severity or state, while the reverse lookup severityFromName
 * refuses unknown text. Trigger text is shortened by its UTF-8 size before it is written.
 */
#include "mcp/tools/alerts/AlertAnswers.h"

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/model/IncidentOrigin.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/alerts/IncidentMembers.h"

namespace qv {

std::optional<AlertSeverity> severityFromName(std::u16string_view name) {
  if (name == u"info") return AlertSeverity::info;
  if (name == u"warning") return AlertSeverity::warning;
  if (name == u"error") return AlertSeverity::error;
  if (name == u"critical") return AlertSeverity::critical;
  return std::nullopt;
}

// Zero ticks stand for "no time", so callers either test for 0 and leave the member out or accept
// an empty text.
std::u16string isoUtcOrEmpty(std::int64_t ticks) {
  return ticks == 0 ? std::u16string() : formatIsoUtcMillis(ticks);
}

}  // namespace qv

namespace qv::mcp::detail {

namespace {
// Counted in UTF-8 bytes: room for 600 ASCII characters, but only 200 that take three bytes each.
constexpr std::size_t kTriggerBytes = 600;
}  // namespace

std::string_view severityName(AlertSeverity severity) {
  // Switches on the number, so the order of the AlertSeverity enumerators matters here; 0 and
  // anything above 3 read as "info".
  switch (static_cast<std::uint8_t>(severity)) {
    case 1:
      return "warning";
    case 2:
      return "error";
    case 3:
      return "critical";
    default:
      return "info";
  }
}

std::string_view captureStateName(std::uint8_t state) {
  switch (state) {
    case 0:
      return "triggered";
    case 1:
      return "capturing";
    case 2:
      return "complete";
    case 3:
      return "partial";
    // 4 and every higher number read as "failed", so an unexpected state is never shown as
    // complete.
    default:
      return "failed";
  }
}

// The result is a view into the given text and is valid only as long as that text is. With a
// budget of 4, "aé€" gives "aé": 1 + 2 bytes fit, and the 3 bytes of the last character would make
// 6.
std::u16string_view cutToUtf8Bytes(std::u16string_view text, std::size_t budget) {
  std::size_t bytes = 0;
  std::size_t kept = 0;
  while (kept < text.size()) {
    const char16_t unit = text[kept];
    std::size_t units = 1;
    std::size_t size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    // A surrogate pair is two UTF-16 units but four UTF-8 bytes, so both units are kept or dropped
    // together. A high surrogate as the very last unit has no partner and counts as three bytes.
    if (unit >= 0xD800 && unit <= 0xDBFF && kept + 1 < text.size()) {
      units = 2;
      size = 4;
    }
    if (bytes + size > budget) break;
    bytes += size;
    kept += units;
  }
  return text.substr(0, kept);
}

void writeOccurrenceSummaryJson(JsonOut& out, const OccurrenceSummary& summary) {
  out.beginObject()
      .member("occurrenceId", summary.id)
      .member("alertId", summary.alertId)
      .numberMember("alertNumber", summary.alertNumber)
      .numberMember("alertVersion", summary.alertVersion)
      .member("alertName", summary.alertName)
      .textMember("severity", severityName(summary.severity))
      .textMember("state", captureStateName(static_cast<std::uint8_t>(summary.state)))
      .member("triggeredAt", isoUtcOrEmpty(summary.triggered));
  // With a single match the last match is the trigger itself, so the time is given from the second
  // match on.
  if (summary.matchCount > 1) out.member("lastMatchAt", isoUtcOrEmpty(summary.lastMatch));
  if (summary.completed != 0) out.member("completedAt", isoUtcOrEmpty(summary.completed));
  out.numberMember("matchCount", summary.matchCount)
      .boolMember("acknowledged", summary.acknowledged)
      .boolMember("pinned", summary.pinned)
      .member("trigger", cutToUtf8Bytes(summary.trigger, kTriggerBytes))
      .numberMember("evidenceItems", summary.items)
      .numberMember("evidenceComplete", summary.itemsComplete)
      .numberMember("bytes", summary.bytes);
  // Has to come before endObject(), as it adds its members to the summary object that is still
  // open.
  writeIncidentOrigin(out, {summary.node, summary.instance});
  out.endObject();
}

// Picks the text by whether a window answers at all: if one does, it is the wrong one for alerts;
// if not, nothing is running that could read them.
ToolOutcome alertsUnavailable(const InvestigationEnvironment& environment) {
  return makeToolError(
      ToolErrorCategory::Unavailable,
      environment.windowAvailable
          ? u"Alerts are kept by the main Varnek window (not this one, and not in safe mode)."
          : u"No Varnek window answers: alerts and incidents are read by the running Varnek.");
}

}  // namespace qv::mcp::detail
