/*
 * Turns the incident enumerations into text and back by looking them up in constant tables. The
 * stored names have a function in each direction, while the names for display are only written.
 * The public functions choose a table and hand it to nameIn or valueIn, so the handling of
 * unmatched input sits in those two templates. No state is kept.
 */
#include "incidents/model/OccurrenceNames.h"

#include <span>

#include "alerts/definitions/WireNames.h"

namespace qv {
namespace {

// These strings go into stored files, so rewording one leaves incidents already written with a
// name that no longer matches an entry. The first entry doubles as the fallback of nameIn, which
// makes its position matter.
constexpr WireName<IncidentState> kIncidentStateWire[] = {{IncidentState::triggered, u"triggered"},
                                                          {IncidentState::capturing, u"capturing"},
                                                          {IncidentState::complete, u"complete"},
                                                          {IncidentState::partial, u"partial"},
                                                          {IncidentState::failed, u"failed"}};
constexpr WireName<ItemState> kItemStateWire[] = {
    {ItemState::pending, u"pending"},         {ItemState::capturing, u"capturing"},
    {ItemState::complete, u"complete"},       {ItemState::partial, u"partial"},
    {ItemState::unavailable, u"unavailable"}, {ItemState::failed, u"failed"}};
// TimeKind::instant is stored as "utc", the one entry here whose text differs from its enumerator,
// so renaming the enumerator must not touch the text.
constexpr WireName<TimeKind> kTimeKindWire[] = {{TimeKind::none, u"none"},
                                                {TimeKind::instant, u"utc"},
                                                {TimeKind::local, u"local"},
                                                {TimeKind::timeOfDay, u"timeOfDay"}};
constexpr WireName<IncidentState> kIncidentStateShown[] = {{IncidentState::triggered, u"Triggered"},
                                                           {IncidentState::capturing, u"Capturing"},
                                                           {IncidentState::complete, u"Complete"},
                                                           {IncidentState::partial, u"Partial"},
                                                           {IncidentState::failed, u"Failed"}};
// Covers the same states as kItemStateWire. A state added there but not here would be stored
// correctly yet shown as "Pending".
constexpr WireName<ItemState> kItemStateShown[] = {
    {ItemState::pending, u"Pending"},         {ItemState::capturing, u"Capturing"},
    {ItemState::complete, u"Complete"},       {ItemState::partial, u"Partial"},
    {ItemState::unavailable, u"Unavailable"}, {ItemState::failed, u"Failed"}};
constexpr WireName<AlertSeverity> kSeverityShown[] = {{AlertSeverity::info, u"Info"},
                                                      {AlertSeverity::warning, u"Warning"},
                                                      {AlertSeverity::error, u"Error"},
                                                      {AlertSeverity::critical, u"Critical"}};

// The array size is deduced, and since an array has at least one element, table[0] can be used as
// the fallback. An ItemState with no entry, say one cast from 9, comes out of kItemStateWire as
// "pending".
template <typename Value, std::size_t N>
std::u16string_view nameIn(const WireName<Value> (&table)[N], Value value) {
  return wireNameOf(std::span<const WireName<Value>>(table), value, table[0].name);
}

// Unlike nameIn this has no fallback: the optional is passed on as it is, so the caller decides
// what an unmatched name means.
template <typename Value, std::size_t N>
std::optional<Value> valueIn(const WireName<Value> (&table)[N], std::u16string_view name) {
  return wireValueOf(std::span<const WireName<Value>>(table), name);
}

}  // namespace

// kSeverityNames is not one of the tables above, so a change to it also changes how incident
// severities are stored.
std::u16string_view severityWireName(AlertSeverity severity) {
  return nameIn(kSeverityNames, severity);
}
std::optional<AlertSeverity> severityFromWireName(std::u16string_view name) {
  return valueIn(kSeverityNames, name);
}
std::u16string_view incidentStateWireName(IncidentState state) {
  return nameIn(kIncidentStateWire, state);
}
std::optional<IncidentState> incidentStateFromWireName(std::u16string_view name) {
  return valueIn(kIncidentStateWire, name);
}
std::u16string_view itemStateWireName(ItemState state) {
  return nameIn(kItemStateWire, state);
}
std::optional<ItemState> itemStateFromWireName(std::u16string_view name) {
  return valueIn(kItemStateWire, name);
}
std::u16string_view recordTimeKindWireName(TimeKind kind) {
  return nameIn(kTimeKindWire, kind);
}
std::optional<TimeKind> recordTimeKindFromWireName(std::u16string_view name) {
  return valueIn(kTimeKindWire, name);
}
// Nothing here maps the shown text back to a state, so it must not be stored in place of the wire
// name.
std::u16string_view incidentStateName(IncidentState state) {
  return nameIn(kIncidentStateShown, state);
}
std::u16string_view evidenceItemStateName(ItemState state) {
  return nameIn(kItemStateShown, state);
}
std::u16string_view severityDisplayName(AlertSeverity severity) {
  return nameIn(kSeverityShown, severity);
}

}  // namespace qv
