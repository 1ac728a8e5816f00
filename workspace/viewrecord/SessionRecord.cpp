/*
 * Reads the record at a position of an open session and returns it as a snapshot with its own
 * limit on the text. The session's path, format and generation go into both the snapshot's
 * description and the key of the read.
 */
#include "workspace/viewrecord/SessionRecord.h"

#include <vector>

#include "core/text/display/DisplayText.h"
#include "documents/current/CurrentRecord.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "documents/session/DocumentSession.h"

namespace qv {

RecordSnapshot readSessionRecord(DocumentSession& session, std::uint64_t position, std::size_t maxTextUnits) {
  SnapshotDocument document;
  document.path = session.path();
  document.fileName = session.fileName();
  document.formatId = session.formatIdText();
  document.generation = session.generation();
  document.formatRevision = session.formatRevision();
  // May be null here; the test below returns before it is used.
  document.currentFormat = session.format().get();
  if (!session.isOpen() || !session.format()) {
    RecordSnapshot closed;
    closed.error = u"The record could not be read.";
    return closed;
  }
  std::vector<std::uint8_t> scratch;
  // The lambda refers to the session and `scratch` is a local buffer, so `source` is for use
  // within this call.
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
  // The snapshot keeps less text than a reader may ask for; it takes the whole text up to its bound.
  if (record.ok) record.text = clipToLength(current->record.text, maxTextUnits, &record.textCut);
  // The text counts as cut in two cases: it was longer than maxTextUnits, or the reader had
  // already truncated the record.
  record.textCut = record.textCut || current->record.truncated;
  return record;
}

}  // namespace qv
