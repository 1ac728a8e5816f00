#pragma once
// The event logs this computer offers and the properties of one: on this system the live channel is
// the systemd journal ("Journal"); saved .evtx logs and journal folders are logs by path.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Error.h"
#include "core/base/Result.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

struct EventChannelInfo {
  std::u16string name;
  std::uint32_t type = 4;  // 0 Admin, 1 Operational, 2 Analytic, 3 Debug, 4 unknown
  bool enabled = true;
  bool configRead = false;
  bool classic = false;
};

struct EventChannelProperties {
  EventChannelInfo info;
  std::u16string isolation;
  std::u16string logFilePath;
  std::optional<std::uint64_t> maximumSize;
  std::optional<std::uint64_t> recordCount;
  std::optional<std::uint64_t> oldestRecord;
  std::optional<std::uint64_t> fileSize;
  std::optional<std::uint64_t> lastWriteTime;  // UTC ticks
  std::optional<Error> openError;
};

// Sorted by name, case ignored. A channel that cannot be read is listed with configRead false.
Result<std::vector<EventChannelInfo>> listEventChannels();
EventChannelProperties readChannelProperties(const EventLogSource& source);

// The Properties text of a tab: name, type and state for a channel, then the log's file, sizes, event
// count and last write, each on its own line, and the source's URI.
std::u16string eventPropertiesText(const EventChannelProperties& properties, const EventLogSource& source);

}  // namespace qv
