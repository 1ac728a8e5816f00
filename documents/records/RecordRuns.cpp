/*
 * Picks a starting byte for the requested mode, frames the record there, then adds neighbours one
 * at a time until the record count, the text budget or an edge of the data stops it. A failure
 * before the first record becomes a message; a later one ends the run with what it has. Line
 * numbers come last, once the records stand in file order.
 */
#include "documents/records/RecordRuns.h"

#include <algorithm>

#include "core/base/Checked.h"
#include "core/base/Format.h"
#include "documents/records/RecordFraming.h"

namespace qv {

namespace {

constexpr std::u16string_view kLineNotKnown =
    u"Line {} is not known yet: Varnek has not indexed that far (or the file is shorter).";
constexpr std::u16string_view kUnreadable = u"The source could not be read now.";

ToolRecord toolRecord(RecordSpan&& span) {
  ToolRecord record;
  record.start = span.start;
  // A text cut inside its first line has no whole line to count, yet the record still holds one.
  record.lineCount = std::max<std::uint64_t>(span.lineCount, 1);
  record.text = std::move(span.text);
  record.textTruncated = span.textTruncated;
  record.status = span.status;
  return record;
}

Checked<std::uint64_t> firstPosition(DocumentRecords& document, RecordRunMode mode, std::uint64_t position) {
  const LineScanner& scanner = document.scanner;
  // The start of the last code unit: data ending at 100 with two-byte units gives 98. This needs
  // data that is not empty, which readLinesForTool checks first.
  const std::uint64_t lastByte = scanner.dataEnd() - scanner.unitSize();
  switch (mode) {
    case RecordRunMode::fromStart:
      return scanner.dataStart();
    case RecordRunMode::fromEnd:
      return lastByte;
    case RecordRunMode::fromLine: {
      auto offset = document.offsetOfLine ? document.offsetOfLine(position)
                                          : Result<std::optional<std::uint64_t>>(std::nullopt);
      // An absent lookup, a failed one and a line not indexed yet all end in the same refusal.
      if (offset && *offset) return **offset;
      return Refusal{format(kLineNotKnown, position)};
    }
    case RecordRunMode::fromOffset:
      return std::clamp(position, scanner.dataStart(), lastByte);
  }
  return Refusal{};
}

// Steps away from the run's first (backwards) or last record and frames the record there; false when the
// run ends (the flag tells whether it reached the first or last record).
bool extend(DocumentRecords& document, bool backwards, std::uint64_t recordBudget, ToolRecordRun& run,
            std::uint64_t& units) {
  // Refers into the vector, so it must not be used once a record is added below.
  const ToolRecord& from = backwards ? run.records.front() : run.records.back();
  auto step =
      adjacentRecordStart(document.scanner, document.format, from.start, !backwards, document.scratch);
  if (!step) return false;
  bool& edge = backwards ? run.atBeginning : run.atEnd;
  // A step that does not move strictly away counts as the edge; otherwise the run could take the
  // same record again. A failed step leaves the flag unset.
  const bool moved = backwards ? step->offset < from.start : step->offset > from.start;
  if (!step->found || !moved) {
    edge = true;
    return false;
  }
  auto span = recordAt(document.scanner, document.format, step->offset, recordBudget, document.scratch);
  if (!span) return false;
  units += span->text.size();
  if (backwards) {
    run.records.insert(run.records.begin(), toolRecord(std::move(*span)));
  } else {
    run.records.push_back(toolRecord(std::move(*span)));
  }
  return true;
}

// A record whose text the budget cut counts fewer lines than it has: the next number is looked up again.
void numberLines(DocumentRecords& document, ToolRecordRun& run, std::uint64_t recordBudget) {
  const std::uint64_t dataStart = document.scanner.dataStart();
  auto lookUp = [&](ToolRecord& record) {
    if (record.start <= dataStart) {
      record.lineNumber = 1;
      record.lineNumberKnown = true;
      return;
    }
    const auto number = document.lineNumberAt ? document.lineNumberAt(record.start) : std::nullopt;
    record.lineNumber = number.value_or(0);
    record.lineNumberKnown = number.has_value();
  };
  for (std::size_t i = 0; i < run.records.size(); ++i) {
    ToolRecord& record = run.records[i];
    const ToolRecord* previous = i > 0 ? &run.records[i - 1] : nullptr;
    if (previous == nullptr || previous->text.size() >= recordBudget) {
      lookUp(record);
    } else {
      record.lineNumberKnown = previous->lineNumberKnown;
      record.lineNumber = previous->lineNumberKnown ? previous->lineNumber + previous->lineCount : 0;
    }
  }
}

}  // namespace

ToolRecordRun readLinesForTool(DocumentRecords document, RecordRunMode mode, std::uint64_t position,
                               std::uint64_t maxRecords, std::uint64_t recordBudget,
                               std::uint64_t totalBudget) {
  ToolRecordRun run;
  if (document.scanner.dataStart() >= document.scanner.dataEnd()) {
    run.atBeginning = run.atEnd = true;
    return run;
  }
  const Checked<std::uint64_t> first = firstPosition(document, mode, position);
  if (!first) {
    run.message = first.problem();
    return run;
  }
  auto span = recordAt(document.scanner, document.format, *first, recordBudget, document.scratch);
  if (!span) {
    run.message = kUnreadable;
    return run;
  }
  std::uint64_t units = span->text.size();
  run.records.push_back(toolRecord(std::move(*span)));

  const bool backwards = mode == RecordRunMode::fromEnd;
  // Tested before each record, so the last one may pass the total: with a total of 1000 and 900
  // units held, a record of 300 still goes in.
  while (run.records.size() < maxRecords && units < totalBudget) {
    if (!extend(document, backwards, recordBudget, run, units)) break;
  }
  run.budgetReached = units >= totalBudget;
  // Extending forward sets only `atEnd`, and a backward run may stop on its count right at the
  // first record, so the beginning is tested here.
  if (run.records.front().start <= document.scanner.dataStart()) run.atBeginning = true;
  if (backwards) run.atEnd = true;
  numberLines(document, run, recordBudget);
  return run;
}

}  // namespace qv
