/*
 * Reads the record around a position in two stages: first its byte bounds, from record framing for
 * multi-line formats or from the physical line otherwise, then its text, line by line within the
 * budget. Each decoded unit gets a byte offset relative to the record's start, so text and
 * byteOffsets must grow together. The scratch buffer is the caller's and is overwritten along the
 * way. A separate function finds the offset of a line number by reading on from a known line.
 */
#include "documents/records/LogicalRecordReader.h"

#include <algorithm>
#include <optional>

#include "documents/records/LineAround.h"
#include "documents/records/RecordFraming.h"
#include "formats/record/MultiLineRecord.h"

namespace qv {

namespace {

struct Bounds {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  RecordSpanStatus status = RecordSpanStatus::closed;
};

// The record's bytes without its final terminator.
Result<Bounds> multiLineBounds(LineScanner& scanner, const FormatContext& format,
                               std::vector<std::uint8_t>& scratch, std::uint64_t position) {
  // A text budget of one unit: framing decodes no more than it needs to decide.
  auto span = recordAt(scanner, format, position, 1, scratch);
  if (!span) return span.error();
  Bounds bounds{span->start, span->end, span->status};
  // An empty span keeps its bounds, and the subtraction below needs at least one unit before the
  // end.
  if (span->end > span->start) {
    // Steps back one unit because the span's end is already the start of the next line. For
    // "a\r\nb\r\n" in single bytes the span is 0 to 6; unit 5 lies in the line starting at 3,
    // whose content ends at 4, so the end becomes 4.
    auto lastStart = scanner.lineStartOf(span->end - scanner.unitSize());
    if (!lastStart) return lastStart.error();
    auto last = scanner.lineAt(*lastStart);
    if (!last) return last.error();
    // The end moves only when the line finishes exactly where the span does; otherwise the span's
    // own end stands.
    if (last->nextStart == span->end) bounds.end = last->contentEnd;
  }
  return bounds;
}

Result<Bounds> oneLineBounds(LineScanner& scanner, std::uint64_t position) {
  auto line = findLineAround(scanner, position, kLineAroundLimit);
  if (!line) return line.error();
  if (!*line) return makeError(ErrorKind::InvalidArgument, "the line is longer than 16 MB in one direction");
  return Bounds{(*line)->start, (*line)->contentEnd, RecordSpanStatus::closed};
}

// Appends the record's lines (pieces of one physical line without a break) until the end or the budget.
Status readLines(LineScanner& scanner, std::vector<std::uint8_t>& scratch, const Bounds& bounds,
                 std::uint64_t byteBudget, LogicalRecord& record) {
  // Taking the smaller length before adding keeps a huge budget from overflowing. A record from
  // 100 to 150 with budget 20 is read up to 120, with budget 1000 up to 150.
  const std::uint64_t budgetEnd = bounds.start + std::min(byteBudget, bounds.end - bounds.start);
  std::vector<std::uint32_t> offsets;
  for (std::uint64_t at = bounds.start; at < bounds.end;) {
    auto line = scanner.lineAt(at);
    if (!line) return line.error();
    const std::uint64_t partStart = std::max(line->start, bounds.start);
    std::uint64_t partEnd = std::min(line->contentEnd, bounds.end);
    const bool cut = partEnd > budgetEnd;
    if (cut) {
      partEnd = budgetEnd;
      record.truncated = true;
    }
    if (auto read = scanner.readBytes(partStart, partEnd, scratch); !read) return read;
    std::size_t length = scratch.size();
    const bool unterminatedAtEnd = !hasTerminator(*line) && line->contentEnd >= scanner.dataEnd();
    // A budget cut, or data that stops without a terminator, can fall inside a character. Its
    // incomplete bytes are left out of the decoding: two bytes of a three-byte UTF-8 character
    // shorten the length by 2.
    if (cut || unterminatedAtEnd) length -= incompleteTailLength(scanner.encoding(), scratch);
    offsets.clear();
    decodeLineBytes(scanner.encoding(), std::span<const std::uint8_t>(scratch.data(), length), record.text,
                    &offsets);
    // The decoder counts from the start of this part, so its offsets are shifted to the record's
    // start: unit 3 of a part that begins 40 bytes in gets 43.
    const auto partOffset = static_cast<std::uint32_t>(partStart - bounds.start);
    for (std::uint32_t offset : offsets) record.byteOffsets.push_back(partOffset + offset);
    if (cut) break;
    const bool more = line->nextStart < bounds.end;
    // Whatever its bytes, a terminator between two lines becomes one newline unit, with the offset
    // of the terminator's first byte. Pieces of one long line have no terminator and join without
    // a break or a new line count.
    if (hasTerminator(*line) && more) {
      record.text.push_back(u'\n');
      record.byteOffsets.push_back(static_cast<std::uint32_t>(line->contentEnd - bounds.start));
      ++record.lineCount;
    }
    // The second test ends the loop if the scanner does not advance, which would otherwise repeat
    // the same piece forever.
    if (!more || line->nextStart <= at) break;
    at = line->nextStart;
  }
  return ok();
}

}  // namespace

Status readLogicalRecord(LineScanner& scanner, const FormatContext& format,
                         std::vector<std::uint8_t>& scratch, std::uint64_t position, std::uint64_t byteBudget,
                         LogicalRecord& record) {
  // Everything is reset before the first return, so a reused record carries nothing over. An empty
  // document therefore reports a line count of 1 with no text.
  record.text.clear();
  record.byteOffsets.clear();
  record.truncated = false;
  record.lineCount = 1;
  record.framingStatus = RecordSpanStatus::closed;
  const FramingLimits limits = recordFramingLimits(format);
  record.multiLine = limits.multiLine;

  const std::uint64_t clamped = std::clamp(position, scanner.dataStart(), scanner.dataEnd());
  if (scanner.dataStart() >= scanner.dataEnd()) {
    record.start = record.end = scanner.dataStart();
    return ok();
  }
  auto bounds =
      limits.multiLine ? multiLineBounds(scanner, format, scratch, clamped) : oneLineBounds(scanner, clamped);
  if (!bounds) return bounds.error();
  record.start = bounds->start;
  record.end = bounds->end;
  record.framingStatus = bounds->status;
  return readLines(scanner, scratch, *bounds, byteBudget, record);
}

Result<std::optional<std::uint64_t>> offsetOfLineFrom(LineScanner& scanner, std::uint64_t checkpointOffset,
                                                      std::uint64_t checkpointLine, std::uint64_t line) {
  // Lines count from 1, and reading forward cannot reach a line before the checkpoint.
  if (line == 0 || line < checkpointLine) return std::optional<std::uint64_t>();
  std::uint64_t at = std::max(checkpointOffset, scanner.dataStart());
  for (std::uint64_t number = checkpointLine; number < line;) {
    if (at >= scanner.dataEnd()) return std::optional<std::uint64_t>();
    auto extent = scanner.lineAt(at);
    if (!extent) return extent.error();
    if (hasTerminator(*extent)) ++number;
    at = extent->nextStart;
  }
  if (at >= scanner.dataEnd()) return std::optional<std::uint64_t>();
  return std::optional<std::uint64_t>(at);
}

}  // namespace qv
