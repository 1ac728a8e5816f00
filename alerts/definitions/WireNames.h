#pragma once
// The wire names of the alert enumerations, one table each, read and written by the same table so that
// reader and writer cannot drift apart. Names compare exactly, case included.

#include <optional>
#include <span>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"

namespace qv {

template <typename Value>
struct WireName {
  Value value;
  std::u16string_view name;
};

template <typename Value>
std::optional<Value> wireValueOf(std::span<const WireName<Value>> table, std::u16string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

// The name of `value`, or `fallback` for a value outside the table.
template <typename Value>
std::u16string_view wireNameOf(std::span<const WireName<Value>> table, Value value,
                               std::u16string_view fallback) {
  for (const auto& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return fallback;
}

inline constexpr WireName<AlertSeverity> kSeverityNames[] = {{AlertSeverity::info, u"info"},
                                                             {AlertSeverity::warning, u"warning"},
                                                             {AlertSeverity::error, u"error"},
                                                             {AlertSeverity::critical, u"critical"}};
inline constexpr WireName<TriggerKind> kTriggerKindNames[] = {
    {TriggerKind::everyMatch, u"everyMatch"},
    {TriggerKind::firstMatch, u"firstMatch"},
    {TriggerKind::oncePerInterval, u"oncePerInterval"},
    {TriggerKind::aggregate, u"aggregate"}};
inline constexpr WireName<AlertActionKind> kActionNames[] = {{AlertActionKind::notify, u"notify"},
                                                             {AlertActionKind::tray, u"tray"},
                                                             {AlertActionKind::sound, u"sound"},
                                                             {AlertActionKind::foreground, u"foreground"}};
inline constexpr WireName<NotificationDetail> kDetailNames[] = {
    {NotificationDetail::matchingText, u"matchingText"}, {NotificationDetail::ruleNameOnly, u"ruleNameOnly"}};
inline constexpr WireName<CaptureKind> kCaptureKindNames[] = {
    {CaptureKind::file, u"file"}, {CaptureKind::eventLog, u"eventLog"}, {CaptureKind::metrics, u"metrics"}};
// In the order the writer lists them; the flag of event level n is 1 << n.
inline constexpr WireName<std::uint8_t> kCaptureLevelNames[] = {
    {2, u"critical"}, {4, u"error"}, {8, u"warning"}, {16, u"information"}, {32, u"verbose"}};

}  // namespace qv
