#pragma once
// The record under the caret, read once and shared read-only by every view that shows it (status strip,
// Record pane, Inspector, AI tools): the logical record, its parsed form, its summary, time and line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/time/TimeValue.h"
#include "documents/current/RecordPresenters.h"
#include "documents/records/RecordRuns.h"
#include "documents/records/RecordSpan.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// What a reading is for; the main frame compares it to decide whether its cached record still holds.
struct CurrentRecordKey {
  std::uint32_t documentId = 0;
  std::uint32_t viewId = 0;  // 0 when no view asked
  std::uint64_t generation = 0;
  const FormatContext* formatIdentity = nullptr;  // compared, never dereferenced
  std::uint64_t serial = 0;
  std::uint64_t caret = 0;
};

struct CurrentRecord {
  std::uint32_t documentId = 0;
  std::uint32_t viewId = 0;
  std::uint64_t generation = 0;
  const FormatContext* formatIdentity = nullptr;
  std::uint64_t serial = 0;
  std::shared_ptr<const FormatContext> format;  // keeps the context alive for the record's life
  bool ok = false;
  std::u16string error;    // "Cannot read the record: " and the error's text, when not `ok`
  bool readAgain = false;  // not `ok` for now only (its block still on its way): asked again, not kept
  LogicalRecord record;    // when not `ok`, start and end are both the caret
  std::uint64_t lineNumber = 0;
  bool lineNumberKnown = false;
  std::uint64_t dataEnd = 0;
  bool dataFinal = false;  // read when the data ended there for good
  ParsedRecord parsed;     // its fields point into `record.text`
  bool isParsed = false;
  std::shared_ptr<const RecordSummary> summary;  // empty when no presenter made one
  RecordTime time;

  CurrentRecord() = default;
  CurrentRecord(const CurrentRecord&) = delete;
  CurrentRecord& operator=(const CurrentRecord&) = delete;
};

// The document's readers as they are when the caret asks.
struct CurrentRecordSource {
  LineScanner& scanner;
  std::shared_ptr<const FormatContext> format;
  std::vector<std::uint8_t>& scratch;
  LineNumberLookup lineNumberAt;
  const RecordPresenters& presenters;
  // The data ends here for good (an archive entry or compressed log decoded to its end): a record that
  // reaches the end is whole.
  bool dataFinal = false;
};

// A read failure is no error to the caller: the record then has `ok` false and the error text.
std::shared_ptr<const CurrentRecord> readCurrentRecord(const CurrentRecordSource& source,
                                                       const CurrentRecordKey& key);

}  // namespace qv
