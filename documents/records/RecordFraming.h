#pragma once
// Framing the logical record that holds a byte position, and stepping to the record before or after it.
// Every view of a record frames it here, so that all of them see the same lines. The functions take the
// readers a document owns (its line scanner, its format context, a scratch buffer reused for reads) and
// are not re-entrant for one scanner.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "documents/records/RecordSpan.h"
#include "formats/profile/FormatContext.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// The record holding `position` with at most `textBudget` UTF-16 units of its text. Fails with
// "recordAt: empty document" when the scanner holds no data; a record that hits a limit is `split`.
Result<RecordSpan> recordAt(LineScanner& scanner, const FormatContext& format, std::uint64_t position,
                            std::uint64_t textBudget, std::vector<std::uint8_t>& scratch);

// The record whose first line holds `start`, framed forward only. A walk that goes on from the end of
// the record before uses it: framing back from inside a record the limits cut would find the record's
// start again, so the walk would see the cut record's lines over and over. Fails as recordAt does.
Result<RecordSpan> recordFrom(LineScanner& scanner, const FormatContext& format, std::uint64_t start,
                              std::uint64_t textBudget, std::vector<std::uint8_t>& scratch);

// The record that ends at `end` (a record's start or the data end), framed back from the line before it
// and not past `end`: a walk back from a record the limits cut gets each piece once, none overlapping the
// record it came from. Fails with "recordBefore: no record before the data start" at the data start.
Result<RecordSpan> recordBefore(LineScanner& scanner, const FormatContext& format, std::uint64_t end,
                                std::uint64_t textBudget, std::vector<std::uint8_t>& scratch);

// The texts of the records before `end`, nearest first, as recordBefore gives them one after another
// (each with at most `textBudget` units): until `maxRecords` are taken, `maxUnits` units of text are,
// the data start, or a record that cannot be read. For a reader that only follows what the lines before
// a place leave open; each line is located and decoded once.
std::vector<std::u16string> recordTextsBefore(LineScanner& scanner, const FormatContext& format,
                                              std::uint64_t end, std::size_t maxRecords,
                                              std::uint64_t maxUnits, std::uint64_t textBudget,
                                              std::vector<std::uint8_t>& scratch);

// The start of the next (`forward`) or previous record; not found at the last or the first record.
Result<RecordStep> adjacentRecordStart(LineScanner& scanner, const FormatContext& format,
                                       std::uint64_t position, bool forward,
                                       std::vector<std::uint8_t>& scratch);

}  // namespace qv
