/*
 * Writes one event into an object the caller has already opened: identifiers and state come from
 * the event row, time, fields and text from the record snapshot.
 */
#include "mcp/tools/blocks/EventRecords.h"

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

void writeEventRecord(JsonOut& out, const LoadedEvent& event, const RecordSnapshot& record,
                      const ContextLimits& limits) {
  const EventRow& row = event.row;
  out.numberMember("recordId", row.recordId).boolMember("stale", record.stale);
  out.key("time");
  writeTimeTarget(out, record.time);
  out.numberMember("eventId", row.eventId).numberMember("level", row.level);
  out.member("levelName", eventLevelText(row.level)).member("provider", event.provider);
  // One flag covers both ids. Without it they are left out, so a plain zero is not shown as a real
  // process.
  if ((row.flags & kEventProcessIdGiven) != 0)
    out.numberMember("processId", row.processId).numberMember("threadId", row.threadId);
  out.numberMember("task", row.task).numberMember("opcode", row.opcode);
  // Written as text with 16 hex digits, since many JSON readers lose the low bits of numbers above
  // 2^53.
  out.member("keywords", format(u"0x{:016x}", row.keywords));
  if ((row.flags & kEventQualifiersGiven) != 0) out.numberMember("qualifiers", row.qualifiers);
  out.boolMember("messagePending", row.messagePending());
  // An event read again in vain says why, rather than passing for one without a message.
  if ((row.flags & kEventMessageUnreadable) != 0) out.member("messageError", row.message);
  if (row.messageLength > row.message.size()) out.numberMember("messageLength", row.messageLength);
  writeFields(out, record.fields, limits);
  // The text counts as cut if the snapshot says so or the row holds less than the full message,
  // for example 4,000 of 9,000 units.
  writeRecordText(out, record.text, record.textCut || row.messageLength > row.message.size(), limits);
}

}  // namespace qv::mcp::detail
