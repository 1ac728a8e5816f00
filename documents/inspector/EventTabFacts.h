#pragma once
// What the Inspector of an event tab shows, in plain values: the event-log session's state enum and the
// Inspector's own enum of the same name cannot meet in one source file, so the frame fills these and
// the Inspector's side turns them into its model.

#include <cstdint>
#include <optional>
#include <string>

#include "documents/inspector/InspectorModel.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

struct EventTabFacts {
  std::uint32_t viewId = 0;
  EventLogSource source;
  std::uint8_t historyKind = 1;  // EventHistoryKind: 0 live only, 1 last N, 2 since, 3 all
  std::uint64_t historyCount = 0;
  std::int64_t since = 0;
  bool monitoring = false;
  bool liveChannel = false;  // followed LIVE: a channel or a folder of journal files
  std::u16string filterDescription;
  std::uint8_t state = 0;  // EventLogState
  std::u16string stateText;
  std::int64_t opened = 0;
  std::uint64_t rowCount = 0;
  std::uint64_t retainedBytes = 0;
  // The statistics that the Inspector shows.
  std::uint64_t liveReceived = 0;
  double eventsPerSecond = 0;
  bool hasLatency = false;
  double latencyP50Ms = 0, latencyP95Ms = 0, latencyP99Ms = 0;
  double newestLagMs = 0, largestLagMs = 0;
  std::uint8_t load = 0;
  std::uint64_t messagesQueued = 0, skippedEvents = 0, skips = 0, sourceGaps = 0, duplicatesDropped = 0;
  std::uint64_t timesCleared = 0, reconnects = 0, olderRowsLeft = 0, historyRows = 0, rowsToFormat = 0;
  std::uint64_t memoryBytes = 0;
  bool paused = false;
  std::optional<std::uint64_t> rowsAfterPause;
  // The selected row.
  bool hasSelection = false;
  bool marker = false;
  std::u16string markerText;
  std::uint64_t recordId = 0;
  std::int64_t time = 0;
  std::uint32_t level = 0;
  std::u16string provider;
  std::uint32_t eventId = 0;
  std::optional<std::uint32_t> processId;
  bool reading = false;
  std::u16string text;
};

InspectorModel eventTabInspector(const EventTabFacts& facts, std::int64_t now);

}  // namespace qv
