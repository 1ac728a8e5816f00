/*
 * Finds one event among the rows of an event log and copies it out, then builds a record from the
 * copy. Both lookups hold the rows' lock in shared mode while loadedEventInSlot copies the row.
 * eventRecordOf works on that copy and takes no lock itself.
 */
#include "workspace/viewrecord/LoadedEvent.h"

#include <mutex>
#include <shared_mutex>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"
#include "eventlog/session/EventLogSession.h"

namespace qv {

namespace {

// The caller must hold the rows' lock. Nothing is returned for an empty index or for a row that is
// not an event. The provider's name becomes a string of its own, so the result does not depend on
// the rows once the lock is released.
std::optional<LoadedEvent> loadedEventInSlot(const EventLogSession& document,
                                             std::optional<std::uint64_t> index) {
  if (!index) return std::nullopt;
  const EventRow& row = document.rows()->row(*index);
  if (!row.isEvent()) return std::nullopt;
  return LoadedEvent{row, std::u16string(document.providerName(row))};
}

}  // namespace

std::optional<LoadedEvent> loadedEvent(const EventLogSession& document, std::uint64_t sequence) {
  const EventRowsShared& rows = *document.rows();
  std::shared_lock lock(rows.lock);
  return loadedEventInSlot(document, rows.slotOf(sequence));
}

std::optional<LoadedEvent> loadedEventByRecordId(const EventLogSession& document, std::uint64_t recordId) {
  const EventRowsShared& rows = *document.rows();
  std::shared_lock lock(rows.lock);
  return loadedEventInSlot(document, findEventRow(rows, recordId));
}

RecordSnapshot eventRecordOf(const EventLogSession& document, const LoadedEvent& event) {
  RecordSnapshot record;
  record.isEvent = true;
  record.ok = true;
  // This is the document's generation at the time of the call, not at the time the event was
  // copied.
  record.generation = document.generation();
  record.eventRecordId = event.row.recordId;
  record.time = RecordTime{TimeKind::instant, event.row.timeCreated};
  addContextField(record, u"TimeCreated", formatLocalTime(event.row.timeCreated, true, true), u"timestamp");
  addContextField(record, u"Level", eventLevelText(event.row.level), u"severity");
  addContextField(record, u"Provider", event.provider, u"logger");
  addContextField(record, u"EventID", format(u"{}", event.row.eventId), u"");
  addContextField(record, u"RecordID", format(u"{}", event.row.recordId), u"");
  addContextField(record, u"Message", event.row.message, u"message");
  record.text = event.row.message;
  return record;
}

}  // namespace qv
