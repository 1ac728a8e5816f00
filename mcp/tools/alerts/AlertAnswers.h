#pragma once
// The JSON blocks the alert and incident tools answer with, and the refusals they share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"

namespace qv {

struct OccurrenceSummary;

// "info", "warning", "error" or "critical", exactly; nothing for any other text.
std::optional<AlertSeverity> severityFromName(std::u16string_view name);
// An empty text for 0, else the time as an ISO 8601 UTC text with milliseconds.
std::u16string isoUtcOrEmpty(std::int64_t ticks);

}  // namespace qv

namespace qv::mcp {

struct JsonOut;
struct InvestigationEnvironment;
struct ToolOutcome;

namespace detail {

std::string_view severityName(AlertSeverity severity);
std::string_view captureStateName(std::uint8_t state);
// The longest prefix whose UTF-8 form fits the budget, never splitting a surrogate pair.
std::u16string_view cutToUtf8Bytes(std::u16string_view text, std::size_t budget);
void writeOccurrenceSummaryJson(JsonOut& out, const OccurrenceSummary& summary);
ToolOutcome alertsUnavailable(const InvestigationEnvironment& environment);

}  // namespace detail
}  // namespace qv::mcp
