/*
 * Builds the Inspector model of an event-log tab afresh on each call, from the document state, the
 * view and the time passed in; nothing is kept between calls. The entry point fills the header
 * fields and then appends three sections: the source, the event counters and the selected row.
 * Whether the document is a live channel steers the wording, the live rows and the pause action.
 * Rows about losses appear only when their counter is above zero.
 */
#include "documents/inspector/EventLogInspector.h"

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeUnits.h"
#include "documents/inspector/FileInspectorSections.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv {

namespace {

// Events of these two levels get their severity field marked as an error; other levels, 0
// included, stay plain.
constexpr std::uint32_t kCriticalLevel = 1;
constexpr std::uint32_t kErrorLevel = 2;

// Either sign is enough: a followed folder of journal files sets the flag although its source kind
// need not be a channel.
bool isLiveChannel(const EventLogDocumentState& document) {
  return document.liveChannel || document.source.kind == EventLogSourceKind::Channel;
}

// LiveOnly counts as following even when followLive is false, since that mode has no history for
// the flag to extend. A saved log never follows, whatever its options say.
bool followsLive(const EventLogDocumentState& document) {
  return isLiveChannel(document) &&
         (document.options.mode == EventQueryMode::LiveOnly || document.options.followLive);
}

std::u16string computerName(const EventLogDocumentState& document) {
  return document.source.computer.empty() ? std::u16string(u"Local Computer") : document.source.computer;
}

std::u16string modeText(const EventLogDocumentState& document) {
  const EventQueryOptions& options = document.options;
  std::u16string text;
  switch (options.mode) {
    case EventQueryMode::LiveOnly:
      // Returning here keeps the suffix below from giving "LIVE only + LIVE". The other modes
      // break and may take it, as in "Last 500 events + LIVE".
      return u"LIVE only";
    case EventQueryMode::LastEvents:
      text = qv::format(u"Last {} events", formatThousands(options.lastEvents));
      break;
    case EventQueryMode::Since:
      text = u"Since " + formatLocalTime(options.since, true, false);
      break;
    case EventQueryMode::AvailableHistory:
      text = u"Available history";
      break;
  }
  if (isLiveChannel(document) && options.followLive) text.append(u" + LIVE");
  return text;
}

// A saved log is a systemd journal file or an exported Windows log (.evtx).
constexpr std::u16string_view kJournalFileExtension = u".journal";

InspectorSection sourceSection(const EventLogDocumentState& document, std::int64_t now) {
  InspectorSection section;
  section.id = InspectorSectionId::File;
  section.title = u"Source";
  bool live = isLiveChannel(document);
  section.add(u"Source", live ? u"systemd journal"
                         : document.source.path.ends_with(kJournalFileExtension)
                             ? u"Saved journal file (.journal)"
                             : u"Saved event log (.evtx)");
  if (live) {
    section.add(u"Channel", document.source.channel);
  } else {
    section.add(u"File", document.source.path);
  }
  section.add(u"Computer", computerName(document));
  section.add(u"Mode", modeText(document));
  section.add(u"Filter", document.options.filterDescription);
  // Only a live source offers the pause action on its state row. The detail, such as the reason
  // for an error, wraps because it can be long; an empty one leaves the row on a single line.
  InspectorRow& state = section.add(u"State", std::u16string(eventLogStateText(document.state)),
                                    live ? InspectorAction::PauseOrGoLive : InspectorAction::None);
  state.detail = document.detail;
  state.wrap = !document.detail.empty();
  section.add(u"Opened", formatAge(document.opened, now));
  return section;
}

// The switch has no default, so a compiler can warn about a new enumerator; Normal and any value
// outside the enum reach the return at the end.
std::u16string_view loadText(FollowLoad load) {
  switch (load) {
    case FollowLoad::CatchingUp:
      return u"catching up";
    case FollowLoad::Overloaded:
      return u"overloaded";
    case FollowLoad::Normal:
      break;
  }
  return u"normal";
}

// Called only for a document that follows live, because a rate or a delivery time means nothing
// for a log that is merely read.
void addLiveRows(InspectorSection& section, const EventLogInspectorStatistics& stats) {
  section.add(u"Rate", qv::format(u"{:.1f} events/s", stats.eventsPerSecond));
  section.add(u"LIVE received", formatThousands(stats.liveReceived));
  // Without measured latencies the percentiles are just their initial zeros, which would read as
  // instant delivery, so the row is left out.
  if (stats.hasLatency) {
    section.add(u"Delivery", qv::format(u"p50 {:.1f} ms \u00B7 p95 {:.1f} ms \u00B7 p99 {:.1f} ms",
                                        stats.latencyP50Ms, stats.latencyP95Ms, stats.latencyP99Ms));
  }
  InspectorRow& load = section.add(u"Keeping up", std::u16string(loadText(stats.load)));
  // The lags are held in milliseconds and shown in seconds with one decimal: 2,500 ms reads as 2.5
  // s.
  load.detail = qv::format(u"newest event read {:.1f} s old \u00B7 most {:.1f} s",
                           stats.newestLagMs / kMillisPerSecond, stats.largestLagMs / kMillisPerSecond);
  // Catching up is still shown as a normal row; only an overload is marked as an error.
  load.error = stats.load == FollowLoad::Overloaded;
  section.add(u"Batches", qv::format(u"{} UI updates \u00B7 largest {} events",
                                     formatThousands(stats.uiUpdates), formatThousands(stats.largestBatch)));
  if (stats.messagesQueued > 0) {
    section.add(u"Look-ahead",
                qv::format(u"{} messages queued to format (bounded)", formatThousands(stats.messagesQueued)));
  }
}

InspectorRow& addWarningRow(InspectorSection& section, std::u16string label, std::u16string value,
                            std::u16string detail) {
  InspectorRow& row = section.add(std::move(label), std::move(value));
  row.detail = std::move(detail);
  row.wrap = true;
  row.error = true;
  return row;
}

// Skipped events and source gaps are warnings, because rows are absent from the tab: the first can
// still be found in the journal, the second cannot. Dropped duplicates, clears and reconnects are
// plain rows, as they cost the reader no event by themselves.
void addLossRows(InspectorSection& section, const EventLogInspectorStatistics& stats) {
  if (stats.skippedEvents > 0) {
    addWarningRow(
        section, u"Skipped",
        qv::format(u"{} events in {} skip(s)", formatThousands(stats.skippedEvents),
                   formatThousands(stats.skips)),
        u"Varnek could not keep up and continued from the present - the events are still in the journal "
        u"(the Skipped markers give the record IDs)");
  }
  if (stats.sourceGaps > 0) {
    addWarningRow(
        section, u"Source gaps", formatThousands(stats.sourceGaps),
        u"events the log itself no longer had (overwritten before they were read) or a cleared log - see "
        u"the markers");
  }
  if (stats.duplicatesDropped > 0) {
    section.add(u"Handoff", qv::format(u"{} duplicate(s) dropped by record ID",
                                       formatThousands(stats.duplicatesDropped)));
  }
  if (stats.timesCleared > 0) {
    section.add(u"Cleared",
                qv::format(u"{} time(s) - record IDs restarted", formatThousands(stats.timesCleared)));
  }
  if (stats.reconnects > 0) section.add(u"Reconnects", formatThousands(stats.reconnects));
}

InspectorSection eventsSection(const EventLogDocumentState& document, const EventInspectorView& view) {
  const EventLogInspectorStatistics& stats = document.statistics;
  InspectorSection section;
  section.id = InspectorSectionId::Live;
  section.title = u"Events";
  section.summary = qv::format(u"{} rows", formatThousands(document.rowCount));
  section.add(u"Rows", qv::format(u"{} (history {})", formatThousands(document.rowCount),
                                  formatThousands(stats.historyRows)));
  // The loss rows are not tied to following live, so counts gathered by a document that no longer
  // follows still show.
  if (followsLive(document)) addLiveRows(section, stats);
  addLossRows(section, stats);
  // Finish with this reference before the next row is added: a growing container may move its rows
  // and leave the reference dangling.
  InspectorRow& retention = section.add(
      u"Retention", qv::format(u"newest {} rows \u00B7 {}", formatThousands(document.retainedRows),
                               formatByteSize(document.retainedBytes)));
  if (stats.olderRowsLeft > 0) {
    retention.detail = qv::format(u"{} older rows left the tab (still in the journal)",
                                  formatThousands(stats.olderRowsLeft));
  }
  // Tied to the pause: once the view resumes, the warning goes even if the count is still above
  // zero.
  if (view.paused && view.heldRowsLeft > 0) {
    addWarningRow(section, u"While paused",
                  qv::format(u"{} rows the view held left the tab", formatThousands(view.heldRowsLeft)),
                  u"collection goes on while paused and the tab keeps only its newest rows - they are still "
                  u"in the journal");
  }
  if (stats.droppedEvents > 0) {
    section.add(u"Dropped", qv::format(u"{} events - please report", formatThousands(stats.droppedEvents)))
        .error = true;
  }
  section.add(u"Messages", stats.rowsToFormat > 0 ? qv::format(u"{} still to format (as they are shown)",
                                                               formatThousands(stats.rowsToFormat))
                                                  : std::u16string(u"all formatted"));
  section.add(u"Memory", formatByteSize(stats.memoryBytes));
  return section;
}

// Needs a presentation that is not null; eventSection checks this, and that it has fields, before
// calling.
void addEventFieldRows(InspectorSection& section, const SelectedEventRow& event) {
  const ParsedRecord& fields = event.presentation->fields;
  bool errorLevel = event.level == kCriticalLevel || event.level == kErrorLevel;
  for (std::size_t i = 0; i < fields.fields.size(); ++i) {
    InspectorRow row = inspector::recordFieldRow(fields.fields[i], static_cast<std::uint32_t>(i));
    // Assigned for each field, so it also overrides any error mark the row came with. The index
    // passed above is the field's position in the parsed record, so rows must keep the record's
    // order.
    row.error = errorLevel && fields.fields[i].role == SemanticRole::Severity;
    section.rows.push_back(std::move(row));
  }
  section.actions.push_back({u"Inspect Event (RECORD)", InspectorAction::InspectRecord});
}

// The fallback while the fields are not parsed yet, or when parsing gave none: it needs only the
// values held in the row itself.
void addEventSummaryRows(InspectorSection& section, const SelectedEventRow& event) {
  section.add(u"Record ID", qv::format(u"{}", event.recordId));  // an identifier: copied, not counted
  section.add(u"Time", formatLocalTimestamp(event.time));
  // Clamped before narrowing: a level of 258 would otherwise wrap to 2 and read as an error,
  // whereas now it becomes 255.
  section.add(u"Level", eventLevelText(static_cast<std::uint8_t>(std::min<std::uint32_t>(event.level, 255))));
  section.add(u"Provider", event.provider);
  section.add(u"Event ID", qv::format(u"{}", event.eventId));
  if (event.processId) section.add(u"Process ID", qv::format(u"{}", *event.processId));
  section.addNote(event.reading ? std::u16string(u"Reading the event\u2026") : event.text);
}

InspectorSection eventSection(const EventInspectorView& view) {
  InspectorSection section;
  section.id = InspectorSectionId::Record;
  section.title = u"Event";
  if (!view.selected) {
    section.addNote(u"No event selected.");
    return section;
  }
  const SelectedEventRow& event = *view.selected;
  // Tested before anything else is read, since a marker stands for a skip or a gap and its record
  // ID, time and level are only defaults.
  if (event.marker) {
    section.add({}, event.markerText).wrap = true;
    return section;
  }
  section.summary = qv::format(u"record {}", event.recordId);
  if (event.presentation && !event.presentation->fields.fields.empty()) {
    addEventFieldRows(section, event);
  } else {
    addEventSummaryRows(section, event);
  }
  return section;
}

}  // namespace

// A value outside the enum gives an empty text.
std::u16string_view eventLogStateText(EventLogState state) {
  switch (state) {
    case EventLogState::Opening:
      return u"OPENING";
    case EventLogState::LoadingHistory:
      return u"LOADING HISTORY";
    case EventLogState::Live:
      return u"LIVE";
    case EventLogState::Stopped:
      return u"STOPPED";
    case EventLogState::History:
      return u"HISTORY";
    case EventLogState::Reconnecting:
      return u"RECONNECTING";
    case EventLogState::AccessDenied:
      return u"ACCESS DENIED";
    case EventLogState::Error:
      return u"ERROR";
  }
  return {};
}

InspectorModel buildEventLogInspector(const EventLogDocumentState& document, const EventInspectorView& view,
                                      std::int64_t now) {
  InspectorModel model;
  model.hasDocument = 1;
  model.viewId = view.viewId;
  model.findAvailable = true;
  model.alertAvailable = false;
  model.name = eventChannelDisplayName(document.source);
  model.folder = (isLiveChannel(document) ? u"systemd journal" : u"Saved Event Log") +
                 std::u16string(u" \u00B7 ") + computerName(document);
  model.path = eventLogSourceUri(document.source);
  // A paused view is not live even while the document goes on collecting; it gets the count of
  // newer rows instead, with 0 when the pause row is not known.
  model.live = !view.paused && document.state == EventLogState::Live;
  if (view.paused) model.newWhilePaused = view.rowsAfterPause.value_or(0);
  // Other states may carry a detail too, but it then shows only in the state row of the Source
  // section.
  if (document.state == EventLogState::AccessDenied || document.state == EventLogState::Error) {
    model.warning = document.detail;
  }
  model.sections.push_back(sourceSection(document, now));
  model.sections.push_back(eventsSection(document, view));
  model.sections.push_back(eventSection(view));
  return model;
}

}  // namespace qv
