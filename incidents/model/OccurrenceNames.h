#pragma once
// The names of the incident enumerations: the wire names of stored files and the names shown to people.

#include <optional>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"
#include "core/time/TimeValue.h"
#include "incidents/model/AlertOccurrence.h"

namespace qv {

// Stored names; an unknown value writes the first entry's name.
std::u16string_view severityWireName(AlertSeverity severity);
std::optional<AlertSeverity> severityFromWireName(std::u16string_view name);
std::u16string_view incidentStateWireName(IncidentState state);
std::optional<IncidentState> incidentStateFromWireName(std::u16string_view name);
std::u16string_view itemStateWireName(ItemState state);
std::optional<ItemState> itemStateFromWireName(std::u16string_view name);
// "none", "utc", "local", "timeOfDay".
std::u16string_view recordTimeKindWireName(TimeKind kind);
std::optional<TimeKind> recordTimeKindFromWireName(std::u16string_view name);

// For people: "Triggered", "Capturing", "Complete", "Partial", "Failed".
std::u16string_view incidentStateName(IncidentState state);
// "Pending", "Capturing", "Complete", "Partial", "Unavailable", "Failed".
std::u16string_view evidenceItemStateName(ItemState state);
// "Info", "Warning", "Error", "Critical".
std::u16string_view severityDisplayName(AlertSeverity severity);

}  // namespace qv
