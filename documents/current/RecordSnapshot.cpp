/*
 * Flattens a CurrentRecord into a RecordSnapshot that holds its own strings, with long texts cut
 * to fixed lengths. snapshotRecord copies the document's identity, the request and the error
 * first, then, for a record that was read, its span, time, summary digest, fields and text.
 * snapshotRecordAt starts one step earlier and reads the record itself through readCurrentRecord.
 */
#include "documents/current/RecordSnapshot.h"

#include "core/text/display/DisplayText.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {

namespace {

// A value "404" with the meaning "Not Found" becomes "404 (Not Found)" when parenthesised, else
// "404 Not Found".
std::u16string withMeaning(const SummaryItem& item, bool parenthesised) {
  if (item.meaning.empty()) return item.value;
  return parenthesised ? item.value + u" (" + item.meaning + u")" : item.value + u" " + item.meaning;
}

}  // namespace

std::vector<RecordSnapshot::Field> snapshotFields(const ParsedRecord& parsed) {
  std::vector<RecordSnapshot::Field> fields;
  for (const RecordField& field : parsed.fields) {
    if (fields.size() >= kSnapshotMaxEntries) break;
    RecordSnapshot::Field out;
    out.name = clipToLength(field.name, kSnapshotNameUnits);
    // A cut value is marked in `valueCut`; a cut name leaves no mark.
    out.value = clipToLength(field.value, kSnapshotValueUnits, &out.valueCut);
    out.role = semanticRoleKey(field.role);
    fields.push_back(std::move(out));
  }
  return fields;
}

SummaryDigest summaryDigest(const RecordSummary& summary) {
  SummaryDigest digest;
  digest.title = clipToLength(summary.title, kSnapshotValueUnits);
  if (summary.statusItem) digest.status = withMeaning(*summary.statusItem, false);
  if (summary.messageItem) {
    const SummaryItem& message = *summary.messageItem;
    digest.message =
        clipToLength(message.fullText.empty() ? std::u16string_view(message.value) : message.fullText,
                     kSnapshotValueUnits);
  }
  for (const RecordSummary::Section& section : summary.sections) {
    for (const SummaryItem& item : section.items) {
      // The cap counts entries over all sections together: with 200 items in the first and 100 in
      // the second, 256 are kept and both loops end here.
      if (digest.entries.size() >= kSnapshotMaxEntries) return digest;
      digest.entries.push_back({clipToLength(item.label, kSnapshotValueUnits),
                                clipToLength(withMeaning(item, true), kSnapshotValueUnits)});
    }
  }
  return digest;
}

void addContextField(RecordSnapshot& snapshot, std::u16string_view name, std::u16string_view value,
                     std::u16string_view role) {
  RecordSnapshot::Field field;
  field.name = std::u16string(name);
  field.value = clipToLength(value, kSnapshotValueUnits, &field.valueCut);
  field.role = std::u16string(role);
  snapshot.fields.push_back(std::move(field));
}

RecordSnapshot snapshotRecord(const SnapshotDocument& document, const SnapshotRequest& request,
                              const CurrentRecord& current) {
  RecordSnapshot snapshot;
  snapshot.path = document.path;
  snapshot.fileName = document.fileName;
  snapshot.formatId = document.formatId;
  snapshot.generation = document.generation;
  snapshot.formatRevision = document.formatRevision;
  snapshot.request = request;
  snapshot.error = current.error;
  // A failed read stops here with `ok` false; the span, line and time keep their defaults.
  if (!current.ok) return snapshot;

  snapshot.ok = true;
  snapshot.rangeStart = current.record.start;
  snapshot.rangeEnd = current.record.end;
  snapshot.lineNumber = current.lineNumber;
  snapshot.lineNumberKnown = current.lineNumberKnown;
  snapshot.lineCount = current.record.lineCount;
  snapshot.time = current.time;
  snapshot.openAtEnd = current.record.framingStatus == RecordSpanStatus::open;
  snapshot.truncated = current.record.truncated;
  // The format is compared by address, so another context object counts as a change even when its
  // contents are equal.
  snapshot.stale =
      document.generation != current.generation || document.currentFormat != current.formatIdentity;
  if (current.summary) snapshot.summary = summaryDigest(*current.summary);
  if (current.isParsed) snapshot.fields = snapshotFields(current.parsed);
  // `textCut` tells of this cut alone, `truncated` of the reader's byte budget; both can be set.
  snapshot.text = clipToLength(current.record.text, kSnapshotTextUnits, &snapshot.textCut);
  return snapshot;
}

RecordSnapshot snapshotRecordAt(const CurrentRecordSource& source, const SnapshotDocument& document,
                                std::uint32_t documentId, const SnapshotRequest& request) {
  // `viewId` stays 0 because no view asks. Generation and format come from the same document that
  // snapshotRecord compares with, so this path never gives a stale snapshot.
  CurrentRecordKey key;
  key.documentId = documentId;
  key.generation = document.generation;
  key.formatIdentity = document.currentFormat;
  key.caret = request.position;
  const auto current = readCurrentRecord(source, key);
  return snapshotRecord(document, request, *current);
}

}  // namespace qv
