/*
 * Reads the record at a position and makes its secrets known to the answer before handing it back,
 * so that callers can derive strings from it afterwards. readRecordAt notes the record itself,
 * then has the record before it read as well and joins the two sides of the boundary into one text
 * for the secret rules. A record at byte 0 or without text skips that second read.
 */
#include "mcp/tools/blocks/RecordReading.h"

#include <algorithm>
#include <string>

#include "documents/session/DocumentSession.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "workspace/viewrecord/SessionRecord.h"

namespace qv::mcp::detail {

namespace {

// How much of each side of a record boundary is read together: a name and its value, with room.
constexpr std::size_t kBoundaryUnits = 512;

}  // namespace

void noteValueLeftBefore(DocumentSession& session, std::uint64_t recordStart, std::u16string_view text) {
  if (recordStart == 0 || text.empty()) return;
  // The byte just before this record belongs to the one before, so its position is enough to find
  // that record.
  const RecordSnapshot before = readSessionRecord(session, recordStart - 1, kToolRecordTextUnits);
  if (!before.ok || before.text.empty() || before.rangeEnd > recordStart) return;
  noteValueLeftBefore(before.text, text);
}

void noteValueLeftBefore(std::u16string_view before, std::u16string_view text) {
  if (before.empty() || text.empty()) return;
  std::u16string_view tail = before;
  // Only the end next to the boundary matters: of 2,000 units the first 1,488 are dropped and 512
  // stay.
  if (tail.size() > kBoundaryUnits) tail.remove_prefix(tail.size() - kBoundaryUnits);
  std::u16string joined(tail);
  joined += u'\n';
  joined += text.substr(0, kBoundaryUnits);
  noteSourceText(joined);
}

RecordSnapshot readRecordAt(DocumentSession& session, std::uint64_t position) {
  RecordSnapshot record = readSessionRecord(session, position, kToolRecordTextUnits);
  // Whatever the tool derives from the record, its secrets are known first.
  noteRecordSecrets(record);
  if (record.ok) noteValueLeftBefore(session, record.rangeStart, record.text);
  return record;
}

std::uint64_t lineStartAtCaret(DocumentSession& session, std::uint64_t position,
                               const RecordSnapshot& record) {
  const std::uint64_t at = std::min(position, session.scanner().dataEnd());
  const Result<std::uint64_t> start = session.scanner().lineStartOf(at);
  if (start && *start >= record.rangeStart && *start <= record.rangeEnd) return *start;
  return record.rangeStart;
}

}  // namespace qv::mcp::detail
