/*
 * Fills the status strip's state for tabs that are not file tabs. The active view's document id is
 * looked up first among the event log sessions, then among the metrics documents, and state.tab
 * records which one matched, or Other. Just the matching part of the state is written, so a reader
 * must check state.tab first.
 */
#include "app/tabfacts/OtherTabStatus.h"

#include <algorithm>

#include "app/framehost/reports/StatusStripState.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "eventlog/filter/EventFilterText.h"
#include "eventlog/rows/EventPauseCounts.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Turns a row's running sequence number into its index among the rows still held. With first
// sequence 100 and next 150, position 120 gives 20, while 99 and 150 give nothing. The negative
// test must come before the cast, which would turn -1 into a huge number.
std::optional<std::uint64_t> heldIndexOf(const EventRowsShared& rows, std::int64_t position) {
  if (position < 0) return std::nullopt;
  const auto sequence = static_cast<std::uint64_t>(position);
  if (sequence < rows.firstSequence() || sequence >= rows.nextSequence()) return std::nullopt;
  return sequence - rows.firstSequence();
}

void gatherEventLogTab(const ViewState& view, EventLogSession& session, EventLogTabStatus& tab) {
  const EventLogStatistics statistics = session.statistics();
  const EventRowsShared& rows = *session.rows();
  const EventLogOptions& options = session.options();
  tab.state = static_cast<int>(session.state());
  tab.paused = view.paused == FollowState::Paused;
  if (tab.paused) {
    // The comparison guards an unsigned subtraction; when nothing arrived after the pause point,
    // the field keeps its default.
    if (rows.nextSequence() > view.pausePoint) tab.receivedSincePause = rows.nextSequence() - view.pausePoint;
    tab.leftSincePause = eventLogRowsDroppedSincePause(
        EventPauseCounts{rows.nextSequence(), rows.count(), view.pausePoint, view.eventPauseFirst});
  }
  tab.retentionRows = options.maxRows;
  tab.retentionBytes = options.maxBytes;
  tab.memoryBytes = session.memoryEstimate();
  switch (statistics.liveHealth(preciseNow())) {
    case LiveHealth::CatchingUp:
      tab.load = FollowLoad::CatchingUp;
      break;
    case LiveHealth::Overloaded:
      tab.load = FollowLoad::Overloaded;
      break;
    case LiveHealth::Normal:
      tab.load = FollowLoad::Normal;
      break;
  }
  // Lags are kept in milliseconds and shown in seconds: 2500 becomes 2.5.
  tab.secondsBehind = static_cast<double>(statistics.lagMs) / 1000.0;
  tab.largestLagSeconds = static_cast<double>(statistics.maxLagMs) / 1000.0;
  tab.skippedEvents = statistics.skippedEvents;
  tab.skips = statistics.skipAheads;
  tab.gaps = statistics.gaps;
  tab.olderRowsLeft = statistics.rowsLeftTab;
  tab.unformattedMessages = statistics.rowsWithoutMessage;
  tab.stateDetail = session.stateText();
  const bool savedLog = session.source().kind == EventLogSourceKind::LogFile;
  tab.sourceTitle = savedLog ? u"Saved Event Log" : u"systemd journal";
  tab.liveChannel = !savedLog;
  tab.followsLive = options.monitoring;
  tab.eventsPerSecond = statistics.liveRate;
  tab.rows = rows.count();
  // The selected row may have been dropped from the held rows since it was chosen; the selection
  // fields are then left alone, and rows.row() is not called with a bad index.
  if (const std::optional<std::uint64_t> caret = heldIndexOf(rows, view.selectedRow)) {
    tab.selectedRow = *caret;
    const std::optional<std::uint64_t> anchor = heldIndexOf(rows, view.eventAnchor);
    // Both ends count, in either direction: caret 20 and anchor 25 make 6 rows. If the anchor is
    // no longer held, the caret's row counts alone.
    tab.selectedCount = anchor ? std::max(*caret, *anchor) - std::min(*caret, *anchor) + 1 : 1;
    const EventRow& row = rows.row(*caret);
    tab.selectedRecordId = row.recordId;
    tab.selectedTimeText = formatLocalTimestamp(row.timeCreated);
    tab.selectedProvider = std::u16string(session.providerName(row));
    tab.selectedEventId = row.eventId;
  }
  if (!options.filter.isEmpty()) tab.filterDescription = describeEventFilter(options.filter);
}

}  // namespace

void gatherOtherTabStatus(Workspace& workspace, const ViewState& active, StatusStripState& state) {
  if (EventLogSession* session = workspace.findEntry(active.documentId)) {
    state.tab = StatusTabKind::EventLog;
    gatherEventLogTab(active, *session, state.eventLog);
    return;
  }
  const MetricsDocument* document = workspace.documentById(active.documentId);
  if (document == nullptr) {
    state.tab = StatusTabKind::Other;
    return;
  }
  state.tab = StatusTabKind::Metrics;
  MetricsTabStatus& tab = state.metrics;
  const MetricsViewState& view = active.metrics;
  tab.followingNewest = view.live;
  // A selected range takes precedence over the cursor, so at most one of the two is filled.
  if (view.range) {
    tab.rangeTimes = std::make_pair(formatLocalTime(view.range->first, false, false),
                                    formatLocalTime(view.range->second, false, false));
  } else if (view.cursor) {
    tab.cursorTime = formatLocalTime(*view.cursor, false, true);
  }
  tab.metricCount = document->metrics().size();
  // Whole seconds, rounded down but at least 1: 2500 ms gives 2, and 500 ms gives 1 instead of 0.
  tab.intervalSeconds = std::max<std::uint64_t>(1, document->intervalMs() / 1000);
  const MetricService& service = workspace.metricService();
  const MetricServiceSummary summary = service.statusSummary();
  tab.totalMetrics = summary.activeSeries;
  tab.streamsKept = summary.series;
  tab.historyMinutes = service.retentionMinutes();
  tab.memoryBytes = summary.memoryBytes;
  // Microseconds become milliseconds with their fraction kept: 1500 gives 1.5.
  tab.lastCollectionMs = static_cast<double>(summary.lastCollectUs) / 1000.0;
}

}  // namespace qv::app
