/*
 * Reads the logical record around a caret once and packs it with the caller's key, line number,
 * parsed fields, summary and time into one shared object. readCurrentRecord copies the key and
 * reads the record's text, and only a record that is not truncated and has a non-text format goes
 * on to parseAndSummarize. A failed read still yields an object, so callers test `ok`, not the
 * pointer.
 */
#include "documents/current/CurrentRecord.h"

#include "documents/records/LogicalRecordReader.h"
#include "formats/record/RecordTimeOf.h"

namespace qv {

namespace {

constexpr std::u16string_view kCannotRead = u"Cannot read the record: ";

void parseAndSummarize(const CurrentRecordSource& source, CurrentRecord& current) {
  const FormatContext& format = *current.format;
  // The parsed fields point into `record.text`, so the text must be final before this call and
  // stay unchanged after it.
  current.format->parseLine(current.record.text, current.parsed);
  current.isParsed = true;
  auto summary = std::make_shared<RecordSummary>();
  if (summarizeRecord(format, current.parsed, *summary, source.presenters))
    current.summary = std::move(summary);
  current.time = recordTimeOf(format, current.parsed);
}

}  // namespace

std::shared_ptr<const CurrentRecord> readCurrentRecord(const CurrentRecordSource& source,
                                                       const CurrentRecordKey& key) {
  auto current = std::make_shared<CurrentRecord>();
  current->documentId = key.documentId;
  current->viewId = key.viewId;
  current->generation = key.generation;
  current->formatIdentity = key.formatIdentity;
  current->serial = key.serial;
  current->format = source.format;
  current->dataEnd = source.scanner.dataEnd();
  current->dataFinal = source.dataFinal;

  // Stands in when the source has no format, so the reader still gets a context; parsing is
  // skipped in that case.
  const FormatContext fallback;
  const FormatContext& format = current->format ? *current->format : fallback;
  auto read = readLogicalRecord(source.scanner, format, source.scratch, key.caret, kCurrentRecordBytes,
                                current->record);
  if (!read) {
    current->error = std::u16string(kCannotRead) + errorText(read.error());
    current->readAgain = read.error().kind == ErrorKind::ShareBusy;
    current->record.start = current->record.end = key.caret;
    return current;
  }
  current->ok = true;
  // With final data nothing can be appended, so a record still open at the end counts as closed.
  if (source.dataFinal && current->record.framingStatus == RecordSpanStatus::open)
    current->record.framingStatus = RecordSpanStatus::closed;
  const auto line = source.lineNumberAt ? source.lineNumberAt(current->record.start) : std::nullopt;
  current->lineNumber = line.value_or(0);
  current->lineNumberKnown = line.has_value();
  // A record cut by the budget keeps its text but is not parsed: its fields would describe a part.
  if (current->format && format.kind != kFormatText && !current->record.truncated)
    parseAndSummarize(source, *current);
  return current;
}

}  // namespace qv
