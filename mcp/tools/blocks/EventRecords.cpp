#include "mcp/tools/blocks/EventRecords.h"

#include <mutex>
#include <shared_mutex>

#include "core/base/Format.h"
#include "core/text/DisplayText.h"
#include "core/time/LocalTime.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

namespace {

std::optional<LoadedEvent> eventAt(const EventLogSession& document, std::optional<std::uint64_t> index) {
  if (!index) return std::nullopt;
  const EventRow& row = document.rows()->row(*index);
  if (!row.isEvent()) return std::nullopt;
  return LoadedEvent{row, std::u16string(document.providerName(row))};
}

}  // namespace

std::optional<LoadedEvent> loadedEvent(const EventLogSession& document, std::uint64_t sequence) {
  const EventRowsShared& rows = *document.rows();
  std::shared_lock lock(rows.lock);
  return eventAt(document, rows.slotOf(sequence));
}

std::optional<LoadedEvent> loadedEventByRecordId(const EventLogSession& document, std::uint64_t recordId) {
  const EventRowsShared& rows = *document.rows();
  std::shared_lock lock(rows.lock);
  return eventAt(document, findEventRow(rows, recordId));
}

RecordSnapshot eventRecordOf(const EventLogSession& document, const LoadedEvent& event) {
  RecordSnapshot record;
  record.isEvent = true;
  record.ok = true;
  record.generation = document.generation();
  record.eventRecordId = event.row.recordId;
  record.time = RecordTime{TimeKind::instant, event.row.timeCreated};
  addSnapshotField(record, u"TimeCreated", formatLocalTime(event.row.timeCreated, true, true), u"timestamp");
  addSnapshotField(record, u"Level", eventLevelText(event.row.level), u"severity");
  addSnapshotField(record, u"Provider", event.provider, u"logger");
  addSnapshotField(record, u"EventID", format(u"{}", event.row.eventId), u"");
  addSnapshotField(record, u"RecordID", format(u"{}", event.row.recordId), u"");
  addSnapshotField(record, u"Message", event.row.message, u"message");
  record.text = event.row.message;
  return record;
}

RecordSnapshot eventRecordOf(const EventLogSession& document, std::uint32_t /*documentId*/,
                             std::uint64_t sequence) {
  if (const std::optional<LoadedEvent> event = loadedEvent(document, sequence))
    return eventRecordOf(document, *event);
  RecordSnapshot record;
  record.isEvent = true;
  record.generation = document.generation();
  record.error = u"No event is selected";
  return record;
}

void writeEventRecord(JsonOut& out, const LoadedEvent& event, const RecordSnapshot& record,
                      const ContextLimits& limits) {
  const EventRow& row = event.row;
  out.numberMember("recordId", row.recordId).boolMember("stale", record.stale);
  out.key("time");
  writeTimeTarget(out, record.time);
  out.numberMember("eventId", row.eventId).numberMember("level", row.level);
  out.member("levelName", eventLevelText(row.level)).member("provider", event.provider);
  if ((row.flags & kEventProcessIdGiven) != 0)
    out.numberMember("processId", row.processId).numberMember("threadId", row.threadId);
  out.numberMember("task", row.task).numberMember("opcode", row.opcode);
  out.member("keywords", format(u"0x{:016x}", row.keywords));
  if ((row.flags & kEventQualifiersGiven) != 0) out.numberMember("qualifiers", row.qualifiers);
  out.boolMember("messagePending", row.messagePending());
  if (row.messageLength > row.message.size()) out.numberMember("messageLength", row.messageLength);
  writeFields(out, record.fields, limits);
  writeRecordText(out, record.text, record.textCut || row.messageLength > row.message.size(), limits);
}

}  // namespace qv::mcp::detail
