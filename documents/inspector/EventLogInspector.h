#pragma once
// The Inspector's content for an event-log tab: Source, Events and Event, from the event-log document's
// state and statistics and the view's selected row.

#include <cstdint>
#include <optional>
#include <string>

#include "documents/inspector/InspectorModel.h"
#include "documents/presentation/RecordPresenters.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv {

enum class EventLogState : std::uint8_t {
  Opening = 0,
  LoadingHistory = 1,
  Live = 2,
  Stopped = 3,
  History = 4,
  Reconnecting = 5,
  AccessDenied = 6,
  Error = 7,
};

enum class EventQueryMode : std::uint8_t { LiveOnly = 0, LastEvents = 1, Since = 2, AvailableHistory = 3 };

enum class FollowLoad : std::uint8_t { Normal = 0, CatchingUp = 1, Overloaded = 2 };

struct EventQueryOptions {
  EventQueryMode mode = EventQueryMode::LiveOnly;
  std::uint64_t lastEvents = 0;  // N of "Last N events"
  std::int64_t since = 0;        // ticks, UTC
  bool followLive = false;       // LIVE follows the history
  std::u16string filterDescription;
};

// A snapshot of the document's counters, taken for the current time.
struct EventLogInspectorStatistics {
  std::uint64_t liveReceived = 0;
  double eventsPerSecond = 0;
  bool hasLatency = false;
  double latencyP50Ms = 0;
  double latencyP95Ms = 0;
  double latencyP99Ms = 0;
  double newestLagMs = 0;
  double largestLagMs = 0;
  FollowLoad load = FollowLoad::Normal;
  std::uint64_t uiUpdates = 0;
  std::uint64_t largestBatch = 0;
  std::uint64_t messagesQueued = 0;
  std::uint64_t skippedEvents = 0;
  std::uint64_t skips = 0;
  std::uint64_t sourceGaps = 0;
  std::uint64_t duplicatesDropped = 0;
  std::uint64_t timesCleared = 0;
  std::uint64_t reconnects = 0;
  std::uint64_t droppedEvents = 0;
  std::uint64_t olderRowsLeft = 0;
  std::uint64_t historyRows = 0;
  std::uint64_t rowsToFormat = 0;
  std::uint64_t memoryBytes = 0;
};

struct EventLogDocumentState {
  EventLogSource source;
  bool liveChannel = false;  // followed LIVE: a channel or a folder of journal files
  EventQueryOptions options;
  EventLogState state = EventLogState::Opening;
  std::u16string detail;
  std::int64_t opened = 0;
  std::uint64_t rowCount = 0;
  std::uint64_t retainedRows = 0;
  std::uint64_t retainedBytes = 0;
  EventLogInspectorStatistics statistics;
};

// The row selected in the view: none, a marker (a skip or a gap), or an event.
struct SelectedEventRow {
  bool marker = false;
  std::u16string markerText;
  std::uint64_t recordId = 0;
  std::int64_t time = 0;
  std::uint32_t level = 0;
  std::u16string provider;
  std::uint32_t eventId = 0;
  std::optional<std::uint32_t> processId;
  bool reading = false;  // its text is still being read
  std::u16string text;
  const EventPresentation* presentation = nullptr;  // null until its fields are parsed
};

// What the Inspector shows of one event-log view (not its saved state, which is EventLogViewState).
struct EventInspectorView {
  std::uint32_t viewId = 0;
  bool paused = false;
  std::optional<std::uint64_t> rowsAfterPause;  // unknown when the pause row is not known
  std::uint64_t heldRowsLeft = 0;               // rows the paused view held that left the tab
  std::optional<SelectedEventRow> selected;
};

// "OPENING", "LIVE", "ACCESS DENIED" ...
std::u16string_view eventLogStateText(EventLogState state);

InspectorModel buildEventLogInspector(const EventLogDocumentState& document, const EventInspectorView& view,
                                      std::int64_t now);

}  // namespace qv
