#include "mcp/tools/blocks/RecordReading.h"

#include <algorithm>

#include "documents/session/DocumentSession.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "workspace/viewrecord/SessionRecord.h"

namespace qv::mcp::detail {

RecordSnapshot readRecordAt(DocumentSession& session, std::uint64_t position) {
  RecordSnapshot record = readSessionRecord(session, position, kToolRecordTextUnits);
  // Whatever the tool derives from the record, its secrets are known first.
  noteRecordSecrets(record);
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
