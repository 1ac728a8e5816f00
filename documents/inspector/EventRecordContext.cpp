/*
 * Builds the snapshot that describes an event tab's current record. The source, the format id and
 * the row generation are filled first, so a snapshot that fails still tells which tab it came
 * from. A missing selection or a marker row ends the work early with an error text and `ok` left
 * unset here; otherwise the selected row is copied out as labelled fields plus its text.
 */
#include "documents/inspector/EventRecordContext.h"

#include <string>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"

namespace qv {

namespace {

constexpr std::u16string_view kEventFormatId = u"windows-event-log";

}  // namespace

RecordSnapshot buildEventRecordContext(const EventLogDocumentState& document, const EventInspectorView& view,
                                       std::uint64_t rowGeneration, std::uint64_t shownGeneration) {
  RecordSnapshot snapshot;
  snapshot.isEvent = true;
  snapshot.path = eventLogSourceUri(document.source);
  snapshot.fileName = eventChannelDisplayName(document.source);
  snapshot.formatId = std::u16string(kEventFormatId);
  snapshot.generation = rowGeneration;
  if (!view.selected) {
    snapshot.error = u"No event is selected";
    return snapshot;
  }
  const SelectedEventRow& row = *view.selected;
  if (row.marker) {
    snapshot.error = u"A marker row is selected, not an event";
    return snapshot;
  }
  snapshot.ok = true;
  // A stale snapshot is still a filled one: with row generation 7 and shown generation 6, `ok` and
  // `stale` are both true.
  snapshot.stale = rowGeneration != shownGeneration;
  snapshot.eventRecordId = row.recordId;
  snapshot.time = RecordTime{TimeKind::instant, row.time};
  addContextField(snapshot, u"TimeCreated", formatLocalTime(row.time, true, true), u"timestamp");
  addContextField(snapshot, u"Level", eventLevelText(static_cast<std::uint8_t>(row.level)), u"severity");
  addContextField(snapshot, u"Provider", row.provider, u"logger");
  addContextField(snapshot, u"EventID", format(u"{}", static_cast<std::int32_t>(row.eventId)), u"");
  addContextField(snapshot, u"RecordID", format(u"{}", row.recordId), u"");
  addContextField(snapshot, u"Message", row.text, u"message");
  // The clip applies to `text`, with `textCut` telling whether it happened; the Message field
  // above is handed the whole text.
  snapshot.text = clipToLength(row.text, kSnapshotTextUnits, &snapshot.textCut);
  return snapshot;
}

}  // namespace qv
