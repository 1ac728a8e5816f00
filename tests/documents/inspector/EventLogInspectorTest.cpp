/*
 * Feeds buildEventLogInspector with a document state and a view state and checks the rows,
 * summaries and actions of the model it returns. Tests start from liveChannel(), change the fields
 * they are about, build the model and look rows up by section and label. The cases cover a live
 * channel, a saved log file, lost or late events, and the selected row as a read event, an event
 * still being read or a marker.
 */
#include "documents/inspector/EventLogInspector.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Gives the first row with exactly this label, or null when the section or the row is absent. The
// pointer leads into the model and must not be used after the model is replaced.
const InspectorRow* eventRowOf(const InspectorModel& model, InspectorSectionId id,
                               std::u16string_view label) {
  const InspectorSection* section = model.section(id);
  if (!section) return nullptr;
  for (const auto& row : section->rows) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

// A missing row gives a text of its own, so it cannot be mistaken for a row with an empty value.
std::string eventValueOf(const InspectorModel& model, InspectorSectionId id, std::u16string_view label) {
  const InspectorRow* row = eventRowOf(model, id, label);
  return row ? toUtf8(row->value) : std::string("<no row>");
}

// The counts fit together: 500 history rows and 1000 received live make the 1500 rows. Tests that
// need another state change their own copy.
EventLogDocumentState liveChannel() {
  EventLogDocumentState document;
  document.source.channel = u"System";
  document.options.filterDescription = u"All events";
  document.state = EventLogState::Live;
  document.rowCount = 1500;
  document.retainedRows = 1500;
  document.retainedBytes = 2048;
  document.statistics.historyRows = 500;
  document.statistics.eventsPerSecond = 12.34;
  document.statistics.liveReceived = 1000;
  return document;
}

TEST(EventLogInspectorTest, LiveChannelHeaderAndModes) {
  struct Case {
    EventQueryMode mode;
    std::uint64_t lastEvents;
    bool followLive;
    const char* text;
  };
  // The live suffix depends on followLive: 500 events with it read "Last 500 events + LIVE", while
  // 1500 without it read "Last 1,500 events". LiveOnly has a text of its own and takes no suffix.
  const Case kCases[] = {
      {EventQueryMode::LiveOnly, 0, true, "LIVE only"},
      {EventQueryMode::LastEvents, 500, true, "Last 500 events + LIVE"},
      {EventQueryMode::LastEvents, 1500, false, "Last 1,500 events"},
      {EventQueryMode::AvailableHistory, 0, true, "Available history + LIVE"},
  };
  for (const auto& c : kCases) {
    EventLogDocumentState document = liveChannel();
    document.options.mode = c.mode;
    document.options.lastEvents = c.lastEvents;
    document.options.followLive = c.followLive;
    InspectorModel model = buildEventLogInspector(document, EventInspectorView{}, 0);
    EXPECT_EQ(eventValueOf(model, InspectorSectionId::File, u"Mode"), c.text);
  }

  EventLogDocumentState document = liveChannel();
  EventInspectorView view;
  view.viewId = 3;
  InspectorModel model = buildEventLogInspector(document, view, 0);
  EXPECT_EQ(model.name, u"System");
  EXPECT_EQ(model.folder, u"systemd journal \u00B7 Local Computer");
  EXPECT_EQ(model.path, u"eventlog://local/System");
  EXPECT_TRUE(model.findAvailable);
  EXPECT_FALSE(model.alertAvailable);
  EXPECT_TRUE(model.live);
  EXPECT_EQ(eventRowOf(model, InspectorSectionId::File, u"State")->action, InspectorAction::PauseOrGoLive);
  // The rate is shown with one decimal, so 12.34 becomes 12.3.
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::Live, u"Rate"), "12.3 events/s");
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::Live, u"Rows"), "1,500 (history 500)");
  EXPECT_EQ(model.section(InspectorSectionId::Live)->summary, u"1,500 rows");
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::Live, u"Messages"), "all formatted");
  // The view has no selection, yet the Record section is still present and says so in its first
  // row.
  EXPECT_EQ(model.section(InspectorSectionId::Record)->rows.at(0).value, u"No event selected.");
}

TEST(EventLogInspectorTest, SavedLogHasNoLiveRows) {
  EventLogDocumentState document = liveChannel();
  document.source.kind = EventLogSourceKind::LogFile;
  document.source.channel.clear();
  document.source.path = u"/cases/host1/System.evtx";
  document.options.mode = EventQueryMode::AvailableHistory;
  // Left on although the source is a file: the Mode text must still come out without "+ LIVE", so
  // the source kind outweighs this option.
  document.options.followLive = true;
  document.state = EventLogState::AccessDenied;
  document.detail = u"The file cannot be read.";
  EventInspectorView view;
  view.paused = true;
  InspectorModel model = buildEventLogInspector(document, view, 0);
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::File, u"File"), "/cases/host1/System.evtx");
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::File, u"Mode"), "Available history");
  // With a file as the source there is nothing to pause, so the State row carries no action.
  EXPECT_EQ(eventRowOf(model, InspectorSectionId::File, u"State")->action, InspectorAction::None);
  // These rows must be absent altogether, not present with empty values.
  for (std::u16string_view label :
       {u"Rate", u"LIVE received", u"Delivery", u"Keeping up", u"Batches", u"Look-ahead"}) {
    EXPECT_EQ(eventRowOf(model, InspectorSectionId::Live, label), nullptr) << toUtf8(label);
  }
  // The document's detail text becomes the warning of the whole model.
  EXPECT_EQ(model.warning, u"The file cannot be read.");
  EXPECT_FALSE(model.live);
  EXPECT_EQ(model.newWhilePaused, 0u);  // the pause row is not known
}

TEST(EventLogInspectorTest, LossesAndLoad) {
  EventLogDocumentState document = liveChannel();
  EventLogInspectorStatistics& stats = document.statistics;
  stats.skippedEvents = 1200;
  stats.skips = 1;
  stats.sourceGaps = 2;
  stats.load = FollowLoad::Overloaded;
  // Lags are given in milliseconds and shown in seconds with one decimal: 1500 becomes 1.5 s and
  // 4000 becomes 4.0 s.
  stats.newestLagMs = 1500;
  stats.largestLagMs = 4000;
  stats.hasLatency = true;
  stats.latencyP50Ms = 1;
  stats.latencyP95Ms = 2.5;
  stats.latencyP99Ms = 10;
  stats.droppedEvents = 3;
  stats.olderRowsLeft = 40;
  EventInspectorView view;
  view.paused = true;
  // The two pause counts go to different places: 77 becomes newWhilePaused, while the 5 held rows
  // that left are told in the "While paused" row.
  view.rowsAfterPause = 77;
  view.heldRowsLeft = 5;
  InspectorModel model = buildEventLogInspector(document, view, 0);
  using Id = InspectorSectionId;
  EXPECT_EQ(model.newWhilePaused, 77u);
  EXPECT_EQ(eventValueOf(model, Id::Live, u"Skipped"), "1,200 events in 1 skip(s)");
  EXPECT_TRUE(eventRowOf(model, Id::Live, u"Skipped")->error);
  EXPECT_EQ(eventValueOf(model, Id::Live, u"Source gaps"), "2");
  // The helper returns UTF-8, so the middle dot is written as its two bytes. The space after each
  // one also ends the hex escape, which would otherwise take in any hex digits that follow.
  EXPECT_EQ(eventValueOf(model, Id::Live, u"Delivery"),
            "p50 1.0 ms \xC2\xB7 p95 2.5 ms \xC2\xB7 p99 10.0 ms");
  EXPECT_EQ(eventValueOf(model, Id::Live, u"Keeping up"), "overloaded");
  EXPECT_EQ(toUtf8(eventRowOf(model, Id::Live, u"Keeping up")->detail),
            "newest event read 1.5 s old \xC2\xB7 most 4.0 s");
  EXPECT_TRUE(eventRowOf(model, Id::Live, u"Keeping up")->error);
  EXPECT_EQ(eventValueOf(model, Id::Live, u"While paused"), "5 rows the view held left the tab");
  EXPECT_EQ(eventValueOf(model, Id::Live, u"Dropped"), "3 events - please report");
  // Older rows that left the tab appear as the detail of the Retention row, apart from the skipped
  // and dropped events, which have rows of their own.
  EXPECT_EQ(toUtf8(eventRowOf(model, Id::Live, u"Retention")->detail),
            "40 older rows left the tab (still in the journal)");
}

TEST(EventLogInspectorTest, SelectedEventRows) {
  EventPresentation presentation;
  presentation.fields.addOwnedField(u"Level", u"Error", SemanticRole::Severity);
  presentation.fields.addOwnedField(u"Message", std::u16string(500, u'm'), SemanticRole::Message);
  SelectedEventRow event;
  event.recordId = 9001;
  event.level = 2;
  // The row only points to the presentation, which therefore has to live until the model has been
  // built.
  event.presentation = &presentation;
  EventInspectorView view;
  view.selected = event;
  InspectorModel model = buildEventLogInspector(liveChannel(), view, 0);
  const InspectorSection* section = model.section(InspectorSectionId::Record);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->summary, u"record 9001");
  // With a presentation the rows are exactly its two fields; the record id appears in the summary
  // only.
  ASSERT_EQ(section->rows.size(), 2u);
  EXPECT_TRUE(section->rows[0].error);
  EXPECT_TRUE(section->rows[0].isField);
  EXPECT_EQ(section->rows[1].value.size(), 401u);  // 400 characters and the ellipsis
  EXPECT_EQ(section->actions.at(0).label, u"Inspect Event (RECORD)");

  // Without a presentation the rows come from the event's own members: level 2 reads "Error" and
  // process id 4 gets a row. Because reading is set, the last row says that the event is still
  // being read.
  event.presentation = nullptr;
  event.reading = true;
  event.processId = 4;
  // The selection is assigned again after each change to the event, because the build reads it
  // from the view.
  view.selected = event;
  model = buildEventLogInspector(liveChannel(), view, 0);
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::Record, u"Level"), "Error");
  EXPECT_EQ(eventValueOf(model, InspectorSectionId::Record, u"Process ID"), "4");
  EXPECT_EQ(model.section(InspectorSectionId::Record)->rows.back().value, u"Reading the event\u2026");

  // A marker is no event: its text takes the first row, where an event would show its fields.
  SelectedEventRow marker;
  marker.marker = true;
  marker.markerText = u"Skipped 1,200 events";
  view.selected = marker;
  model = buildEventLogInspector(liveChannel(), view, 0);
  EXPECT_EQ(model.section(InspectorSectionId::Record)->rows.at(0).value, u"Skipped 1,200 events");
}

}  // namespace
}  // namespace qv
