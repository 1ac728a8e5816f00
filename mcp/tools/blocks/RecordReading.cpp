#include "mcp/tools/blocks/RecordReading.h"

#include <algorithm>
#include <vector>

#include "core/text/DisplayText.h"
#include "documents/current/CurrentRecord.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "documents/session/DocumentSession.h"

namespace qv::mcp::detail {

RecordSnapshot readRecordAt(DocumentSession& session, std::uint64_t position) {
  SnapshotDocument document;
  document.path = session.path();
  document.fileName = session.fileName();
  document.formatId = session.formatIdText();
  document.generation = session.generation();
  document.formatRevision = session.formatRevision();
  document.currentFormat = session.format().get();
  if (!session.isOpen() || !session.format()) {
    RecordSnapshot closed;
    closed.error = u"The record could not be read.";
    return closed;
  }
  std::vector<std::uint8_t> scratch;
  const CurrentRecordSource source{session.scanner(), session.format(), scratch,
                                   [&session](std::uint64_t at) { return session.lineNumberAt(at); },
                                   builtinRecordPresenters()};
  CurrentRecordKey key;
  key.documentId = session.id();
  key.generation = document.generation;
  key.formatIdentity = document.currentFormat;
  key.caret = position;
  const std::shared_ptr<const CurrentRecord> current = readCurrentRecord(source, key);
  SnapshotRequest request;
  request.position = position;
  RecordSnapshot record = snapshotRecord(document, request, *current);
  // The snapshot keeps less text than an answer may carry; the tools cut it to their own limits.
  if (record.ok) record.text = clipToLength(current->record.text, kToolRecordTextUnits, &record.textCut);
  record.textCut = record.textCut || current->record.truncated;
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
