#pragma once
// A framed record: where it starts and ends in the document's bytes, its text and how it was ended.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum class RecordSpanStatus : std::uint8_t {
  closed = 0,  // another record follows (a one-line record: it has its terminator)
  open = 1,    // it reaches the end of the data and may still grow
  split = 2,   // a line or byte limit cut it
};

struct RecordSpan {
  std::uint64_t start = 0;  // the first line's start
  std::uint64_t end = 0;    // the start of the line after the record
  std::u16string text;      // lines joined by "\n", at most the caller's text budget
  bool textTruncated = false;
  std::uint64_t lineCount = 0;  // lines whose text was taken whole
  RecordSpanStatus status = RecordSpanStatus::closed;
};

// A record read for people and parsers; filled into a record the caller owns and reuses.
struct LogicalRecord {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // after the last character; the final terminator is not part of it
  std::u16string text;    // lines joined by one "\n" whatever their terminators
  // Per unit of `text`, its byte offset from `start`; a joining "\n" maps to its terminator's offset.
  std::vector<std::uint32_t> byteOffsets;
  std::uint64_t lineCount = 1;
  bool multiLine = false;
  bool truncated = false;  // the byte budget cut the record
  RecordSpanStatus framingStatus = RecordSpanStatus::closed;
};

struct RecordStep {
  std::uint64_t offset = 0;  // the adjacent record's start
  bool found = false;        // false at the first or the last record
};

}  // namespace qv
