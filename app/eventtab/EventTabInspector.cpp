// The Inspector of an event tab: the session's state, statistics and selected event, handed to the
// Inspector's builder.

#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "core/time/TimeValue.h"
#include "documents/inspector/EventTabFacts.h"
#include "eventlog/filter/EventFilterText.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Copies the state of the active event tab into plain facts and lets the builder lay them out.
// There is no model when no tab is active or when the active tab is not an event log. The method
// is not const because selectedEvent may ask the session for the event's details.
std::optional<InspectorModel> EventTabsComponent::eventTabInspectorModel() {
  const ViewState* view = activeView();
  EventLogSession* session =
      view != nullptr && workspace() ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return std::nullopt;
  // The clock is read once, so that the load and the texts the builder derives refer to the same
  // moment.
  const std::int64_t now = preciseNow();
  EventTabFacts facts;
  facts.viewId = view->viewId;
  facts.source = session->source();
  const EventLogOptions& options = session->options();
  facts.historyKind = options.history.kind;
  facts.historyCount = options.history.count;
  facts.since = options.history.since;
  // A saved log does not grow, so it is reported as not monitored even if its options say
  // otherwise.
  facts.monitoring = options.monitoring && !session->isSavedLog();
  facts.liveChannel = !session->isSavedLog();
  facts.filterDescription = describeEventFilter(options.filter);
  facts.state = static_cast<std::uint8_t>(session->state());
  facts.stateText = session->stateText();
  facts.opened = session->creationTime();
  facts.rowCount = session->rows()->count();
  facts.retainedBytes = session->rows()->bytes();
  const EventLogStatistics statistics = session->statistics();
  facts.liveReceived = statistics.liveAccepted;
  facts.eventsPerSecond = statistics.liveRate;
  // Without samples the percentiles below mean nothing; the builder is told so instead of being
  // left to guess from their values.
  facts.hasLatency = statistics.latencySamples > 0;
  facts.latencyP50Ms = statistics.latencyP50;
  facts.latencyP95Ms = statistics.latencyP95;
  facts.latencyP99Ms = statistics.latencyP99;
  facts.newestLagMs = static_cast<double>(statistics.lagMs);
  facts.largestLagMs = static_cast<double>(statistics.maxLagMs);
  facts.load = static_cast<std::uint8_t>(statistics.liveHealth(now));
  facts.messagesQueued = statistics.pendingMessages;
  facts.skippedEvents = statistics.skippedEvents;
  facts.skips = statistics.skipAheads;
  facts.sourceGaps = statistics.gaps;
  facts.duplicatesDropped = statistics.duplicatesDropped;
  facts.timesCleared = statistics.resets;
  facts.reconnects = statistics.disconnects;
  facts.olderRowsLeft = statistics.rowsLeftTab;
  facts.historyRows = statistics.historyRows;
  facts.rowsToFormat = statistics.rowsWithoutMessage;
  facts.memoryBytes = statistics.memoryEstimate;
  facts.paused = view->paused == FollowState::Paused;
  // With no caret on a held row this is the newest row, so a tab that holds rows always has a
  // selection here.
  const SelectedEvent selected = selectedEvent();
  if (selected.valid) {
    facts.hasSelection = true;
    // A row that is no event is a marker the log view shows between events; only its message has
    // meaning then.
    facts.marker = !selected.row.isEvent();
    facts.markerText = selected.row.message;
    facts.recordId = selected.row.recordId;
    facts.time = selected.row.timeCreated;
    facts.level = selected.row.level;
    facts.provider = selected.provider;
    facts.eventId = selected.row.eventId;
    // The number is passed on only if the event gave one, so that a missing process id is not
    // taken for a real one.
    if ((selected.row.flags & kEventProcessIdGiven) != 0) facts.processId = selected.row.processId;
    facts.reading = selected.reading;
    facts.text = selected.text;
  }
  return eventTabInspector(facts, now);
}

}  // namespace qv::app
