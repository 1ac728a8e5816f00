#pragma once
// Walks the lines of one source in order and gives the time of every record that starts in them, in
// bounded steps: each call stops once it has consumed its byte budget, so the time job can run it in
// slices. It has its own cache and scanner; it shares only the format context (read-only).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/time/TimeValue.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"
#include "sources/file/ByteSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct RecordTimeEntry {
  std::uint64_t lineStart = 0;  // where the record's first line starts
  RecordTime time;              // kind none when the record has no time
  bool open = false;            // the unterminated last line of a multi-line format: more may come
};

class RecordTimeReader {
 public:
  // The time job's step.
  static constexpr std::uint64_t kStepBudget = 8'388'608;
  // Every line costs at least this much budget, so very short lines still yield.
  static constexpr std::uint64_t kMinLineCost = 64;
  static constexpr std::uint64_t kCacheBlockBytes = 1'048'576;
  static constexpr std::uint64_t kCacheSlots = 4;
  // Lines found at one look into the cache.
  static constexpr std::size_t kLinesPerLook = 256;

  RecordTimeReader(std::unique_ptr<ByteSource> source, const TextEncoding& encoding, std::uint64_t dataEnd,
                   std::uint64_t maxLineLength, std::shared_ptr<const FormatContext> context);
  RecordTimeReader(const RecordTimeReader&) = delete;
  RecordTimeReader& operator=(const RecordTimeReader&) = delete;

  // Forgets the previous line and goes to `position` (never before the data start).
  void seek(std::uint64_t position);
  // Goes to the first line that starts at or after `position`, with the line before it read as a reader
  // going through the data in order would have read it: the records found from there on are the ones
  // that reader finds, wherever `position` falls (inside a line, a record or a multi-line record).
  Status seekToLineAfter(std::uint64_t position);
  // Appends the entries of the records starting in the lines read, until the budget is consumed or
  // min(limit, data end) is reached; gives whether that end was reached. On an error `position` stays
  // at the line that failed.
  Result<bool> readTimes(std::uint64_t budget, std::uint64_t limit, std::vector<RecordTimeEntry>& entries);

  std::uint64_t position() const { return position_; }

 private:
  bool startsRecord();
  // Reads the line at `extent` as the previous one.
  Status takeAsPrevious(const LineExtent& extent);
  RecordTime recordTime();
  // The record time of an application-log line that follows another: nothing when the line continues
  // a record. An ASCII line is read as its bytes, others decoded into lineText_.
  std::optional<RecordTime> appLogRecordTime(std::span<const std::uint8_t> bytes);

  std::unique_ptr<ByteSource> source_;
  BlockCache cache_;
  LineScanner scanner_;
  std::shared_ptr<const FormatContext> context_;
  FramingLimits framing_;
  bool appLogLines_;   // an application log, whose lines are tested by appLogLineTime
  bool asciiIsBytes_;  // the encoding decodes an ASCII byte to the unit of the same value
  std::uint64_t position_ = 0;
  bool havePrevious_ = false;
  bool previousUnterminated_ = false;
  std::vector<std::uint8_t> lineBytes_;
  std::u16string lineText_;
  std::u16string previousText_;
  std::u16string stampText_;
  std::vector<LineExtent> lines_;  // found at the last look, during readTimes
  ParsedRecord record_;
  LineHead head_;  // of the line read, when the continuation test read it complete
};

}  // namespace qv
