/*
 * Feeds hand-filled snapshots of the window's state to composeStatusFields and checks the list of
 * fields that comes back. Nothing here needs a window or a clock, as the function works from the
 * state and the colours it is given. Most tests start from one plain state, change a few values
 * and compose again, so values set earlier in a test still count later on. That is how the tests
 * show which condition wins when several hold at once.
 */
#include "app/status/StatusComposition.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/text/numbers/SizeText.h"

namespace qv::app {
namespace {

// Three different colours, so that a field given the wrong one is noticed.
const StatusColours kColours{rgb(1, 1, 1), rgb(2, 2, 2), rgb(3, 3, 3)};

// Keeps the list's order, which is the order of the fields in the strip and not that of their ids.
std::vector<std::int32_t> idsOf(const std::vector<StatusField>& fields) {
  std::vector<std::int32_t> ids;
  for (const StatusField& field : fields) ids.push_back(field.id);
  return ids;
}

// The result points into the list passed in. When that list is a temporary, the reference lasts to
// the end of the full expression, so callers keep a copy of the field or read a member at once.
const StatusField& fieldOf(const std::vector<StatusField>& fields, std::int32_t id) {
  for (const StatusField& field : fields) {
    if (field.id == id) return field;
  }
  // gtest reports the exception as a failure of the test that asked for the field.
  throw std::runtime_error("no such field");
}

// A fully indexed file with the caret in its middle. Caret and anchor are equal, so nothing is
// selected, and no monitor, time range or line ending is set.
StatusStripState fileTab() {
  StatusStripState state;
  state.tab = StatusTabKind::File;
  FileTabStatus& file = state.file;
  file.line = 1234567;
  file.column = 12;
  file.caret = file.anchor = 500;
  file.fileSize = 1000;
  file.encodingName = u"UTF-8";
  file.formatShortName = u"JSON Lines";
  file.formatDisplayName = u"JSON Lines";
  file.fullIndexEnabled = true;
  file.indexComplete = true;
  return state;
}

TEST(StatusComposition, NoTabShowsMessageAndAlertsOnly) {
  StatusStripState state;
  auto fields = composeStatusFields(state, kColours);
  EXPECT_EQ(idsOf(fields), (std::vector<std::int32_t>{0, 10}));
  EXPECT_EQ(fields[0].text, u"Ready");
  EXPECT_EQ(fields[0].colour, kDefaultStatusColour);
  EXPECT_TRUE(fields[0].tooltip.empty());
  EXPECT_FALSE(fields[0].clickable);
  EXPECT_EQ(fields[1].text, u"No alerts");
  EXPECT_EQ(fields[1].colour, kDefaultStatusColour);

  state.message = u"Settings could not be saved: disk full";
  state.messageIsProblem = true;
  // The last value marks restricted output, which the compact text below spells out in place of
  // the mode's name.
  state.forensic = ForensicStatus{u"FORENSIC MODE", u"status", true};
  state.monitoringPaused = true;
  state.problemWarnings = 1;
  fields = composeStatusFields(state, kColours);
  // The forensic and paused fields come between the message and the alerts, and the problems come
  // last.
  EXPECT_EQ(idsOf(fields), (std::vector<std::int32_t>{0, 13, 1, 10, 11}));
  EXPECT_EQ(fields[0].colour, kColours.error);
  EXPECT_EQ(fields[1].compactText, u"FORENSIC — RESTRICTED OUTPUT");
  EXPECT_EQ(fields[2].colour, kColours.warning);
  EXPECT_EQ(fields[4].text, u"⚠ 1 problem");
  EXPECT_EQ(fields[4].tooltip, u"Warnings - click to show Problems");
  EXPECT_EQ(fields[4].colour, kColours.warning);
}

TEST(StatusComposition, ProblemsWithErrors) {
  StatusStripState state;
  state.problemErrors = 1;
  state.problemWarnings = 2;
  const StatusField problems = fieldOf(composeStatusFields(state, kColours), kFieldProblems);
  // Errors and warnings are added up, 1 + 2 = 3, while a single error is enough for the error
  // colour.
  EXPECT_EQ(problems.text, u"⚠ 3 problems");
  EXPECT_EQ(problems.tooltip, u"1 error, 2 warnings - click to show Problems");
  EXPECT_EQ(problems.colour, kColours.error);
}

TEST(StatusComposition, AlertTextPrecedenceAndIncidentBreakdown) {
  StatusStripState state;
  state.activeRules = 1;
  // The number of rules is shown as long as there is nothing new to report.
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldAlerts).text, u"Alerts: 1 rule");
  state.incidents = {2, 0, 0, 1};  // Info, Warning, Error, Critical
  StatusField alerts = fieldOf(composeStatusFields(state, kColours), kFieldAlerts);
  // The count is the sum 2 + 0 + 0 + 1 = 3, and the word is the most severe kind that has any.
  EXPECT_EQ(alerts.text, u"⚠ 3 new incidents · Critical");
  state.unreadAlerts = 1;
  alerts = fieldOf(composeStatusFields(state, kColours), kFieldAlerts);
  // Unread alerts take over the text, and the incidents move to the tooltip. Critical still comes
  // from the incidents.
  EXPECT_EQ(alerts.text, u"⚠ 1 new alert · Critical");
  // The breakdown runs from the most severe kind down and leaves out those with a count of 0.
  EXPECT_EQ(alerts.tooltip,
            u"Alerts - click for actions\nNew incidents: 3 (1 Critical, 2 Info) - the Incidents tab");
  EXPECT_EQ(alerts.colour, kColours.error);
  EXPECT_TRUE(alerts.chevron);
}

TEST(StatusComposition, FileTabFieldsInOrder) {
  StatusStripState state = fileTab();
  state.file.lineEndings = u"LF";
  // State 1 means the times have not been read yet, so the field offers to read them.
  state.file.timeIndexState = 1;
  auto fields = composeStatusFields(state, kColours);
  // The time field, 9, stands before the line index, 8.
  EXPECT_EQ(idsOf(fields), (std::vector<std::int32_t>{0, 2, 3, 4, 5, 6, 7, 9, 8, 10}));
  const StatusField& live = fields[1];
  EXPECT_EQ(live.text, u"● LIVE");
  EXPECT_EQ(live.colour, kColours.success);
  EXPECT_EQ(fields[7].text, u"TS not read");
  EXPECT_EQ(fields[7].tooltip,
            u"The record times of this large file are read when asked\n\nClick: read the file's times "
            u"(background)");
  EXPECT_EQ(fields[8].text, u"Indexed");
  EXPECT_FALSE(fields[8].clickable);

  // Without a line-ending text and a time-index state, fields 7 and 9 drop out.
  state.file.lineEndings.clear();
  state.file.timeIndexState = 0;
  EXPECT_EQ(idsOf(composeStatusFields(state, kColours)),
            (std::vector<std::int32_t>{0, 2, 3, 4, 5, 6, 8, 10}));
}

TEST(StatusComposition, PositionFieldTexts) {
  StatusStripState state = fileTab();
  StatusField position = fieldOf(composeStatusFields(state, kColours), kFieldPosition);
  // The line number is grouped by thousands. The byte offset of 500 in 1,000 bytes gives the
  // tooltip its 50%.
  EXPECT_EQ(position.text, u"Ln 1,234,567, Col 12");
  EXPECT_EQ(
      position.tooltip,
      u"Line: 1,234,567\nColumn: 12 (characters from the start of the line)\nByte offset: 500 (50% of the "
      u"file)\n\nClick: go to a line or offset (Ctrl+G)");
  EXPECT_TRUE(position.rightAligned);

  // A missing line or column shows as a question mark, and the tooltip gives a separate reason for
  // each.
  state.file.line.reset();
  state.file.column.reset();
  // The selection is the distance between caret and anchor, 500 - 200 = 300 bytes.
  state.file.anchor = 200;
  // The data start equals the file size, which leaves a length of 0 to take a share of; the
  // tooltip then says 100%.
  state.file.dataStart = 1000;  // no data past the start
  position = fieldOf(composeStatusFields(state, kColours), kFieldPosition);
  EXPECT_EQ(position.text, u"Ln ?, Col ?  ·  Sel " + formatByteSize(300));
  EXPECT_EQ(
      position.tooltip,
      u"Line: not known yet (the line index has not reached this part of the file)\nColumn: not counted "
      u"(more "
      u"than 4 MB of this line lie before the caret)\nByte offset: 500 (100% of the file)\nSelection: 300 "
      u"bytes\n\nClick: go to a line or offset (Ctrl+G)");
}

TEST(StatusComposition, GrowthBelowOneBytePerSecondIsNotGrowing) {
  StatusStripState state = fileTab();
  state.file.growthMeasured = true;
  // Below 1 byte per second both rates read 0, so the line rate of 0.1 is not shown either.
  state.file.bytesPerSecond = 0.9;
  state.file.linesPerSecond = 0.1;
  StatusField size = fieldOf(composeStatusFields(state, kColours), kFieldSize);
  EXPECT_EQ(size.text, formatByteSize(1000));
  EXPECT_NE(size.tooltip.find(u"\nData rate: 0 B/s (not growing)\nLine rate: 0 lines/s\n\n"),
            std::u16string::npos);

  state.file.bytesPerSecond = 2048.7;
  state.file.linesPerSecond = 12.34;
  size = fieldOf(composeStatusFields(state, kColours), kFieldSize);
  // Part bytes are dropped, so 2048.7 is written as 2048. The field has whole lines, 12.34 as 12,
  // and the tooltip keeps one decimal.
  EXPECT_EQ(size.text, formatByteSize(1000) + u"  +" + formatByteSize(2048) + u"/s · +12 lines/s");
  EXPECT_EQ(size.compactText, formatByteSize(1000) + u" +" + formatByteSize(2048) + u"/s · 12 ln/s");
  EXPECT_NE(size.tooltip.find(u"\nLine rate: 12.3 lines/s"), std::u16string::npos);

  // The measured rates are still set, but a pause hides them and the field falls back to the plain
  // size.
  state.monitoringPaused = true;
  size = fieldOf(composeStatusFields(state, kColours), kFieldSize);
  EXPECT_EQ(size.text, formatByteSize(1000));
  EXPECT_NE(size.tooltip.find(u"\nMonitoring is paused: no growth is measured"), std::u16string::npos);
}

TEST(StatusComposition, LiveFieldMonitorCases) {
  StatusStripState state = fileTab();
  // A reference into the state, so each change made through it is seen by the next composition.
  MonitorWatchState& monitor = state.file.monitor;
  monitor.valid = true;
  // An unreachable share is looked at before the monitor's mode, and shareState then picks between
  // the two texts.
  state.file.shareUnreachable = true;
  monitor.shareState = ShareState::Offline;
  monitor.failedChecks = 1;
  StatusField live = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(live.text, u"○ OFFLINE");
  EXPECT_NE(live.tooltip.find(u"(1 check failed)"), std::u16string::npos);
  EXPECT_EQ(live.colour, kColours.warning);
  monitor.failedChecks = 2;
  monitor.shareState = ShareState::Reconnecting;
  live = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(live.text, u"◌ RECONNECTING");
  EXPECT_NE(live.tooltip.find(u"(2 checks failed)"), std::u16string::npos);

  // shareState still says Reconnecting, yet it has no effect once this flag is off.
  state.file.shareUnreachable = false;
  monitor.mode = MonitorRefresh::Event;
  monitor.notificationsFailing = true;
  // Milliseconds become whole seconds in the tooltip, 30000 as 30 s.
  monitor.nextRetryMs = 30000;
  live = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(live.text, u"○ NO EVENTS");
  EXPECT_NE(live.tooltip.find(u" (next try in 30 s) and catches up"), std::u16string::npos);
  EXPECT_EQ(live.colour, kColours.warning);

  // notificationsFailing is still set from above. Polling does not rest on notifications, so the
  // field is back to the success colour.
  monitor.mode = MonitorRefresh::Poll;
  monitor.checkIntervalMs = 5000;
  state.file.datedSeriesPattern = u"app-{date}.log";
  live = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(live.text, u"● POLL 5 s · SERIES");
  // The sample for the minimum width carries the series mark as well, with a longer interval than
  // the 5 s shown.
  EXPECT_EQ(live.minWidthSample, u"● AUTO 30 min · SERIES");
  EXPECT_EQ(live.colour, kColours.success);

  monitor.mode = MonitorRefresh::Auto;
  monitor.networkLocation = false;  // a local file with notifications keeps the plain LIVE
  live = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(live.text, u"● LIVE · SERIES");
  monitor.networkLocation = true;
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldLive).text, u"● AUTO 5 s · SERIES");

  // A pause wins over the refresh mode, and the number of lines since then follows the series
  // mark.
  state.file.paused = true;
  state.file.linesSincePause = 12345;
  live = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(live.text, u"‖ PAUSED · SERIES  +12,345");
  EXPECT_EQ(live.colour, kColours.warning);
}

TEST(StatusComposition, CustomFormatNameCutAfter24Characters) {
  StatusStripState state = fileTab();
  // The display name is shown for a custom format; the short name is still JSON Lines here and is
  // not used.
  state.file.customFormat = true;
  state.file.formatChosen = true;
  state.file.formatDisplayName = u"ABCDEFGHIJKLMNOPQRSTUVWX";  // 24
  StatusField format = fieldOf(composeStatusFields(state, kColours), kFieldFormat);
  EXPECT_EQ(format.text, u"ABCDEFGHIJKLMNOPQRSTUVWX *");
  EXPECT_EQ(format.tooltip,
            u"ABCDEFGHIJKLMNOPQRSTUVWX - custom format (chosen) - click to view as another format");
  state.file.formatDisplayName += u"Y";  // 25
  format = fieldOf(composeStatusFields(state, kColours), kFieldFormat);
  // 23 letters and the ellipsis make 24 characters. The star is added after the cut and does not
  // count.
  EXPECT_EQ(format.text, u"ABCDEFGHIJKLMNOPQRSTUVW… *");
}

TEST(StatusComposition, TimeRangeAndLineIndexStates) {
  StatusStripState state = fileTab();
  // Start, end, span, the full text and the compact text, in that order.
  state.file.timeRange =
      TimeRangeText{u"10:00:00", u"11:00:00", u"1 h", u"10:00:00 → 11:00:00", u"10:00 → 11:00"};
  state.file.timeIndexState = 4;
  StatusField range = fieldOf(composeStatusFields(state, kColours), kFieldTimeRange);
  EXPECT_EQ(range.text, u"TS 10:00:00 → 11:00:00");
  EXPECT_EQ(range.compactText, u"TS 10:00 → 11:00");
  EXPECT_EQ(range.tooltip,
            u"File time range - every record\nFrom 10:00:00\nTo 11:00:00\nSpan 1 h\n\nClick: Go To Time "
            u"(Ctrl+Shift+G)");
  // While the times are being read the progress replaces the range, although one is still set.
  // 41.6 is rounded to 42.
  state.file.timeIndexState = 2;
  state.file.timeProgressPercent = 41.6;
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldTimeRange).text, u"TS reading 42 %");
  state.file.timeIndexState = 4;
  state.file.timeRange.reset();
  // A finished reading that found no range leaves out the time field altogether.
  EXPECT_EQ(idsOf(composeStatusFields(state, kColours)),
            (std::vector<std::int32_t>{0, 2, 3, 4, 5, 6, 8, 10}));

  state.file.indexComplete = false;
  state.file.indexedBytes = 88;
  state.file.bytesToIndex = 100;
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldLineIndex).text, u"Indexing 88%");
  // With nothing to index the share would be a division by 0, so 100% is shown.
  state.file.bytesToIndex = 0;
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldLineIndex).text, u"Indexing 100%");
  // Without a full index the progress no longer matters, though the index is still marked as
  // incomplete.
  state.file.fullIndexEnabled = false;
  const StatusField index = fieldOf(composeStatusFields(state, kColours), kFieldLineIndex);
  EXPECT_EQ(index.text, u"Index: tail");
  EXPECT_TRUE(index.clickable);
}

TEST(StatusComposition, EventLogTab) {
  StatusStripState state;
  state.tab = StatusTabKind::EventLog;
  EventLogTabStatus& log = state.eventLog;
  log.state = 2;
  log.rows = 1500;
  log.liveChannel = true;
  log.followsLive = true;
  log.eventsPerSecond = 3.26;
  log.sourceTitle = u"Windows Event Log";
  auto fields = composeStatusFields(state, kColours);
  // No event is selected, so the position field, 3, is missing.
  EXPECT_EQ(idsOf(fields), (std::vector<std::int32_t>{0, 2, 4, 6, 10}));
  EXPECT_EQ(fields[1].text, u"● LIVE");
  EXPECT_EQ(fields[1].colour, kColours.success);
  // The row count is written without grouping here, unlike in the position field further down. The
  // rate is rounded from 3.26 to 3.3.
  EXPECT_EQ(fields[2].text, u"1500 events  +3.3 events/s");
  EXPECT_EQ(fields[3].text, u"All events");
  EXPECT_EQ(fields[3].tooltip,
            u"Windows Event Log\nFilter: All events\n\nClick to change the filter (right-click an "
            u"event for quick filters and the history)");

  log.paused = true;
  log.receivedSincePause = 4;
  log.leftSincePause = 2;
  log.load = FollowLoad::Overloaded;
  log.skippedEvents = 9;
  // Rows count from 0, so the first one is a real selection and reads as Event 1.
  log.selectedRow = 0;
  log.selectedCount = 3;
  log.selectedRecordId = 12345;
  log.selectedTimeText = u"2024-01-02 03:04:05.006";
  log.selectedProvider = u"kernel";
  log.selectedEventId = 7;
  fields = composeStatusFields(state, kColours);
  EXPECT_EQ(idsOf(fields), (std::vector<std::int32_t>{0, 2, 3, 4, 6, 10}));
  // Each part is added when its count is set. Being overloaded outranks the pause, hence the error
  // colour and not the warning one.
  EXPECT_EQ(fields[1].text, u"‖ PAUSED  +4 events  ·  2 older left the tab  ·  overloaded, 9 skipped");
  EXPECT_EQ(fields[1].colour, kColours.error);
  EXPECT_EQ(fields[2].text, u"Event 1 / 1,500  ·  Sel 3");
  EXPECT_EQ(fields[2].tooltip,
            u"Record ID 12,345\nTime 2024-01-02 03:04:05.006\nProvider kernel\nEvent ID 7");
  EXPECT_FALSE(fields[2].clickable);

  // A failed state replaces the pause and the overload, both of which are still set, and its
  // detail becomes the tooltip.
  log.state = 6;
  log.stateDetail = u"Access is denied";
  const StatusField denied = fieldOf(composeStatusFields(state, kColours), kFieldLive);
  EXPECT_EQ(denied.text, u"ACCESS DENIED");
  EXPECT_EQ(denied.tooltip, u"Access is denied");
  EXPECT_EQ(denied.colour, kColours.error);
  log.state = 1;
  log.stateDetail.clear();
  // Without a detail the tooltip falls back to the title of the source.
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldLive).tooltip, u"Windows Event Log");
}

TEST(StatusComposition, MetricsTab) {
  StatusStripState state;
  state.tab = StatusTabKind::Metrics;
  state.metrics.metricCount = 1;
  state.metrics.intervalSeconds = 2;
  auto fields = composeStatusFields(state, kColours);
  EXPECT_EQ(idsOf(fields), (std::vector<std::int32_t>{0, 2, 4, 6, 10}));
  EXPECT_EQ(fields[2].text, u"1 metric · every 2 s");
  // Not following the newest values counts as a pause on this kind of tab.
  state.metrics.followingNewest = false;
  state.metrics.cursorTime = u"10:11:12.345";
  fields = composeStatusFields(state, kColours);
  EXPECT_EQ(fields[1].text, u"‖ PAUSED");
  EXPECT_EQ(fields[2].text, u"Cursor 10:11:12.345");
  state.metrics.rangeTimes = std::pair<std::u16string, std::u16string>{u"10:00:00", u"10:05:00"};
  // A chosen range takes the place of the cursor time, which is still set.
  EXPECT_EQ(fieldOf(composeStatusFields(state, kColours), kFieldPosition).text, u"10:00:00 - 10:05:00");
}

TEST(StatusComposition, EqualStateGivesEqualList) {
  const StatusStripState state = fileTab();
  // Two calls with the same input have to agree, so the result may not depend on a clock or on
  // anything kept between calls.
  EXPECT_EQ(composeStatusFields(state, kColours), composeStatusFields(state, kColours));
}

}  // namespace
}  // namespace qv::app
