/*
 * Turns the status of an event log tab into status fields: its live state, the selected event, the
 * number of events and the filter. appendEventLogFields calls one builder per field and adds the
 * results to the caller's list in that order, leaving out the position when no row is selected.
 * The builders keep no state; their texts and tooltips start from a base and grow by a part for
 * each condition that holds.
 */
#include "app/status/StatusComposition.h"
#include "app/views/state/RateText.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"

namespace qv::app {

namespace {

// Compared with tab.state and passed on to liveStateText, so the numbers must agree with those
// used where the state is set.
enum LiveState { kOpening = 0, kLoadingHistory = 1, kLive = 2, kStopped = 3, kHistory = 4 };

// Warning is the starting colour, and paused, stopped, opening and history states keep it.
// Following live replaces it with success, while an overload or an unknown state replaces it with
// error.
StatusField stateField(const EventLogTabStatus& tab, const StatusColours& colours) {
  StatusField field;
  field.id = kFieldLive;
  field.colour = colours.warning;
  field.clickable = true;
  if (tab.state == kLive) {
    if (tab.paused) {
      field.text = u"‖ PAUSED";
      if (tab.receivedSincePause > 0) field.text += format(u"  +{} events", tab.receivedSincePause);
      field.tooltip = u"Paused - new events keep arriving; click to go live (F5)";
      // Counts rows that dropped out of the tab during the pause, apart from the events that
      // arrived; both can be shown at once.
      if (tab.leftSincePause > 0) {
        field.text += format(u"  ·  {} older left the tab", tab.leftSincePause);
        field.tooltip += format(
            u"\n{} rows the tab held when you paused have left it since (it keeps the newest {}) - they are "
            u"still in the journal",
            tab.leftSincePause, tab.retentionRows);
      }
    } else {
      field.text = u"● LIVE";
      field.colour = colours.success;
      field.tooltip = u"Following the newest event - click to pause (Shift+F5)";
    }
    // The load is added whether or not the tab is paused, so an overload turns even a paused field
    // to the error colour. The plain skipped count comes last and shows only when the tab is
    // neither catching up nor overloaded: 120 earlier skips then read "● LIVE  ·  120 skipped".
    if (tab.load == FollowLoad::CatchingUp) {
      field.text += format(u"  ·  catching up ({:.0f} s behind)", tab.secondsBehind);
      field.tooltip += u"\nThe newest event read is behind its time - Varnek is catching up";
    } else if (tab.load == FollowLoad::Overloaded) {
      field.text += format(u"  ·  overloaded, {} skipped", tab.skippedEvents);
      field.colour = colours.error;
      field.tooltip += format(
          u"\nVarnek could not keep up and continued from the present: {} events skipped so far (still in "
          u"the journal - see the markers)",
          tab.skippedEvents);
    } else if (tab.skippedEvents > 0) {
      field.text += format(u"  ·  {} skipped", tab.skippedEvents);
    }
  } else if (tab.state == kStopped) {
    field.text = u"■ STOPPED";
    field.tooltip =
        u"Monitoring stopped - no new events (the rows stay). Start Monitoring continues from the last event "
        u"shown";
  } else if (tab.state == kOpening || tab.state == kLoadingHistory || tab.state == kHistory) {
    field.text = liveStateText(tab.state);
    // The source title stands in when the state brings no detail of its own.
    field.tooltip = tab.stateDetail.empty() ? tab.sourceTitle : tab.stateDetail;
  } else {
    // A state outside the enum still gets a field, in the error colour, instead of vanishing from
    // the strip.
    field.text = liveStateText(tab.state);
    field.colour = colours.error;
    field.tooltip = tab.stateDetail;
  }
  return field;
}

// Reads selectedRow without a check, so the caller must make sure a row is selected. Rows count
// from 0 and the text from 1: row 41 reads as "Event 42".
StatusField eventPositionField(const EventLogTabStatus& tab) {
  StatusField field;
  field.id = kFieldPosition;
  field.text = format(u"Event {} / {}", formatThousands(*tab.selectedRow + 1), formatThousands(tab.rows));
  if (tab.selectedCount > 1) field.text += format(u"  ·  Sel {}", tab.selectedCount);
  field.tooltip =
      !tab.selectedSummary.empty()
          ? tab.selectedSummary
          : format(u"Record ID {}\nTime {}\nProvider {}\nEvent ID {}", formatThousands(tab.selectedRecordId),
                   tab.selectedTimeText, tab.selectedProvider, tab.selectedEventId);
  return field;
}

StatusField eventsField(const EventLogTabStatus& tab) {
  // The rate is shown only while all three hold; a stopped tab or one that is not following shows
  // just its count.
  const bool followingLive = tab.state == kLive && tab.liveChannel && tab.followsLive;
  StatusField field;
  field.id = kFieldSize;
  field.text = format(u"{} events", tab.rows);
  if (followingLive) field.text += format(u"  +{:.1f} events/s", tab.eventsPerSecond);
  field.tooltip =
      format(u"Events in this tab: {}\nRetention: the newest {} rows, about {}\nMemory: {}", tab.rows,
             tab.retentionRows, formatByteSize(tab.retentionBytes), formatByteSize(tab.memoryBytes));
  if (tab.olderRowsLeft != 0)
    field.tooltip += format(u"\n{} older rows left the tab (still in the journal)", tab.olderRowsLeft);
  if (tab.unformattedMessages != 0)
    field.tooltip +=
        format(u"\nMessages still to format: {} (formatted as they are shown)", tab.unformattedMessages);
  if (tab.skippedEvents != 0)
    field.tooltip +=
        format(u"\nSkipped to stay current: {} events in {} skip(s) (still in the journal - see the markers)",
               tab.skippedEvents, tab.skips);
  if (tab.gaps != 0)
    field.tooltip +=
        format(u"\nGaps in the source: {} (events the log no longer had, or a cleared log - see the markers)",
               tab.gaps);
  // A lag below one second is not mentioned: 0.9 adds no line, 1.0 does.
  if (followingLive && tab.secondsBehind >= 1)
    field.tooltip += format(u"\nBehind: the newest event read is {:.1f} s old (most {:.1f} s)",
                            tab.secondsBehind, tab.largestLagSeconds);
  field.tooltip += u"\n\nEvents/s: events received LIVE (not lines). Details in the Inspector";
  field.clickable = true;
  return field;
}

// The filter uses kFieldFormat, the id under which a file tab shows its format, so the id alone
// does not tell a click handler which of the two was clicked.
void appendFilterField(std::vector<StatusField>& fields, const EventLogTabStatus& tab) {
  const std::u16string description = tab.filterDescription.empty() ? u"All events" : tab.filterDescription;
  appendStatusField(
      fields, kFieldFormat, description,
      tab.sourceTitle + u"\nFilter: " + description +
          u"\n\nClick to change the filter (right-click an event for quick filters and the history)",
      true, true, kDefaultStatusColour);
}

}  // namespace

void appendEventLogFields(std::vector<StatusField>& fields, const EventLogTabStatus& tab,
                          const StatusColours& colours) {
  fields.push_back(stateField(tab, colours));
  // The check eventPositionField depends on.
  if (tab.selectedRow) fields.push_back(eventPositionField(tab));
  fields.push_back(eventsField(tab));
  appendFilterField(fields, tab);
}

}  // namespace qv::app
