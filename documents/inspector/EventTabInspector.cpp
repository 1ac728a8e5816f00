/*
 * Turns the flat facts of an event tab into the document state and view that
 * buildEventLogInspector takes, then returns the model it builds. Enums travel as plain numbers
 * and get their Inspector type back here. Nothing is kept between calls, and `now` is passed on
 * untouched.
 */
#include "documents/inspector/EventLogInspector.h"
#include "documents/inspector/EventTabFacts.h"

namespace qv {

InspectorModel eventTabInspector(const EventTabFacts& facts, std::int64_t now) {
  EventLogDocumentState document;
  document.source = facts.source;
  document.liveChannel = facts.liveChannel;
  EventQueryOptions& options = document.options;
  // The numbers are matched one by one, so 2 gives Since, while 3 and any larger value give
  // AvailableHistory.
  options.mode = facts.historyKind == 0   ? EventQueryMode::LiveOnly
                 : facts.historyKind == 1 ? EventQueryMode::LastEvents
                 : facts.historyKind == 2 ? EventQueryMode::Since
                                          : EventQueryMode::AvailableHistory;
  options.lastEvents = facts.historyCount;
  options.since = facts.since;
  options.followLive = facts.monitoring;
  options.filterDescription = facts.filterDescription;
  // A bare cast without a range check: the number must already follow the Inspector's own
  // EventLogState order. The same holds for `load` below.
  document.state = static_cast<EventLogState>(facts.state);
  document.detail = facts.stateText;
  document.opened = facts.opened;
  document.rowCount = facts.rowCount;
  // One fact feeds both counts, so the Inspector sees as many retained rows as rows.
  document.retainedRows = facts.rowCount;
  document.retainedBytes = facts.retainedBytes;
  EventLogInspectorStatistics& s = document.statistics;
  s.liveReceived = facts.liveReceived;
  s.eventsPerSecond = facts.eventsPerSecond;
  s.hasLatency = facts.hasLatency;
  s.latencyP50Ms = facts.latencyP50Ms;
  s.latencyP95Ms = facts.latencyP95Ms;
  s.latencyP99Ms = facts.latencyP99Ms;
  s.newestLagMs = facts.newestLagMs;
  s.largestLagMs = facts.largestLagMs;
  s.load = static_cast<FollowLoad>(facts.load);
  s.messagesQueued = facts.messagesQueued;
  s.skippedEvents = facts.skippedEvents;
  s.skips = facts.skips;
  s.sourceGaps = facts.sourceGaps;
  s.duplicatesDropped = facts.duplicatesDropped;
  s.timesCleared = facts.timesCleared;
  s.reconnects = facts.reconnects;
  s.olderRowsLeft = facts.olderRowsLeft;
  s.historyRows = facts.historyRows;
  s.rowsToFormat = facts.rowsToFormat;
  s.memoryBytes = facts.memoryBytes;

  EventInspectorView view;
  view.viewId = facts.viewId;
  view.paused = facts.paused;
  view.rowsAfterPause = facts.rowsAfterPause;
  // Without a selection `view.selected` stays empty and the row facts are ignored, whatever they
  // hold. A marker takes this path too, told apart by its flag.
  if (facts.hasSelection) {
    SelectedEventRow row;
    row.marker = facts.marker;
    row.markerText = facts.markerText;
    row.recordId = facts.recordId;
    row.time = facts.time;
    row.level = facts.level;
    row.provider = facts.provider;
    row.eventId = facts.eventId;
    row.processId = facts.processId;
    row.reading = facts.reading;
    row.text = facts.text;
    view.selected = std::move(row);
  }
  return buildEventLogInspector(document, view, now);
}

}  // namespace qv
