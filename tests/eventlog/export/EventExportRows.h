#pragma once
// A few rows of every kind the copy and export texts tell apart, in a store of their own.

#include <cstdint>
#include <memory>
#include <string>

#include "core/time/TimeValue.h"
#include "eventlog/rows/EventRowsShared.h"

namespace qv::test {

// 2024-03-01 10:00:00.250 UTC plus `seconds`.
inline std::int64_t eventExportTime(int seconds) {
  return *ticksFromParts(2024, 3, 1, 10, 0, seconds, 250);
}

inline EventRow eventExportRow(std::uint64_t recordId, std::uint8_t level, std::u16string message,
                               std::uint8_t flags = 0, std::uint32_t fullLength = 0) {
  EventRow row;
  row.recordId = recordId;
  row.timeCreated = eventExportTime(static_cast<int>(recordId % 60));
  row.level = level;
  row.eventId = 7036;
  row.task = 3;
  row.opcode = 1;
  row.keywords = 0x8080000000000000ull;
  row.flags = flags;
  row.messageLength = fullLength != 0 ? fullLength : static_cast<std::uint32_t>(message.size());
  row.message = std::move(message);
  return row;
}

// 1: an error of "Service Control Manager" with a three-line message and its process ids; 2: a
// marker; 3: an information event of "Disk" whose message is pending; 4: a LogAlways event of "Disk"
// held at 4 of 20,000 characters; 5: a warning the log no longer held.
inline std::shared_ptr<EventRowsShared> eventExportStore() {
  auto rows = std::make_shared<EventRowsShared>();
  EventRow first = eventExportRow(1, 2, u"The service entered\r\nthe running\nstate.", kEventProcessIdGiven);
  first.providerIndex = rows->providers.intern(u"Service Control Manager");
  first.processId = 612;
  first.threadId = 700;
  rows->append(std::move(first));
  EventRow marker = eventExportRow(0, 0, u"LIVE skipped ahead");
  marker.marker = static_cast<std::uint8_t>(EventMarkerKind::SkippedAhead);
  rows->append(std::move(marker));
  EventRow pending = eventExportRow(3, 4, u"", kEventMessagePending);
  pending.providerIndex = rows->providers.intern(u"Disk");
  rows->append(std::move(pending));
  EventRow cut = eventExportRow(4, 0, u"held", 0, 20'000);
  cut.providerIndex = rows->providers.intern(u"Disk");
  rows->append(std::move(cut));
  EventRow gone = eventExportRow(5, 3, u"", kEventMessageUnavailable);
  gone.providerIndex = rows->providers.intern(u"Disk");
  rows->append(std::move(gone));
  return rows;
}

}  // namespace qv::test
