#pragma once
// monitors.json: the user's conditional monitors, and the checks a monitor must pass.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/MonitorDefinition.h"
#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxMonitors = 64;

// Whether the monitor may be kept; a refusal names its first problem as a sentence for people.
Checked<void> validateMonitor(const MonitorDefinition& monitor);
// A file watch is light; a Metric Set is heavy below 1 s or above 32 metrics, moderate below 5 s or
// above 8 metrics.
ResourceClass monitorResourceClass(const MonitorDefinition& monitor, std::size_t metricCount);
std::u16string_view resourceClassName(ResourceClass value);
// The value of a wire name, exactly as written; nothing for an unknown name.
std::optional<ResourceClass> parseResourceClass(std::u16string_view name);
std::optional<MonitorKind> parseMonitorKind(std::u16string_view name);

// The monitors of a file text, or its first problem; nothing partial.
Checked<std::vector<MonitorDefinition>> readMonitorsFile(std::u16string_view text);
std::u16string writeMonitorsFile(const std::vector<MonitorDefinition>& monitors);

}  // namespace qv
