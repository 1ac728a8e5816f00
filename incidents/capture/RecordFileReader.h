#pragma once
// A capture's own reader of one log file: records framed with the file's format, stepped backwards
// and forwards, on a snapshot of the file's size that the capture moves as the file grows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "documents/records/RecordSpan.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"
#include "incidents/model/AlertOccurrence.h"
#include "sources/file/FileSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {

class RecordFileReader {
 public:
  // Captures read small windows far apart (a hit's records and those just before them): a block of
  // 64 KiB copied four times the bytes a window needs. The cache holds as much as before.
  static constexpr std::uint64_t kBlockBytes = 16'384;
  static constexpr std::uint64_t kBlocks = 32;
  static constexpr std::uint64_t kMaxLineLength = 16'384;
  // Text of one record, in UTF-16 units.
  static constexpr std::uint64_t kRecordTextBudget = 1'048'576;
  // Enough for every unit of any record the framing limits allow.
  static constexpr std::uint64_t kWholeRecordText = kMaxRecordBytes + kMaxLineLength;

  static Result<std::unique_ptr<RecordFileReader>> open(std::u16string_view path,
                                                        const TextEncoding& encoding,
                                                        std::shared_ptr<const FormatContext> format);
  // A reader on a source already opened; scans up to `size`.
  RecordFileReader(std::unique_ptr<FileSource> source, const TextEncoding& encoding,
                   std::shared_ptr<const FormatContext> format, std::uint64_t size);
  // A reader on the bytes of [dataStart, size) of the file `identity`, kept after the file lost them
  // (`dataStart` is a line start); they neither grow nor change.
  RecordFileReader(std::shared_ptr<ByteSource> kept, const FileIdentity& identity,
                   const TextEncoding& encoding, std::shared_ptr<const FormatContext> format,
                   std::uint64_t dataStart, std::uint64_t size);
  RecordFileReader(const RecordFileReader&) = delete;
  RecordFileReader& operator=(const RecordFileReader&) = delete;

  Result<std::uint64_t> fileSize() { return source_ ? source_->size() : Result<std::uint64_t>(keptEnd_); }
  Result<FileIdentity> identity() {
    return source_ ? source_->identity() : Result<FileIdentity>(keptIdentity_);
  }
  // Reads kept bytes, not a file: what follows them is in the file at its path again.
  bool readsKeptBytes() const { return source_ == nullptr; }
  const TextEncoding& encoding() const { return scanner_.encoding(); }
  const std::shared_ptr<const FormatContext>& format() const { return format_; }
  std::uint64_t dataStart() const { return scanner_.dataStart(); }
  std::uint64_t dataEnd() const { return scanner_.dataEnd(); }
  // Grows the scanned range; a smaller size starts over from the data start.
  void setDataEnd(std::uint64_t size);
  // Forgets every byte read and scans [data start, size) anew: the file was written again from its start.
  void startOver(std::uint64_t size);
  // Whether the file still holds the last bytes before the data end as they were read: false once it
  // was truncated and written again past them, so that growth is not taken for what follows them.
  bool endStillHeld();

  Result<RecordSpan> recordAt(std::uint64_t position);
  // The record (or the piece of one the limits cut) whose first line holds `start`, framed forward only:
  // a walk on from the end of the record before uses these, so that it never sees a cut record again.
  Result<RecordSpan> recordFrom(std::uint64_t start, std::uint64_t textBudget = kRecordTextBudget);
  // The record ending at `end` (a record's start), framed back and never past `end`: for walks back.
  Result<RecordSpan> recordBefore(std::uint64_t end);
  // The texts recordBefore gives walking back from `end`, nearest first, until `maxRecords` or `maxUnits`
  // units of text (see recordTextsBefore).
  std::vector<std::u16string> recordTextsBefore(std::uint64_t end, std::size_t maxRecords,
                                                std::uint64_t maxUnits);
  // The same spans' bounds, lines and status without their text: for walks that only count records.
  Result<RecordSpan> spanFrom(std::uint64_t start);
  Result<RecordSpan> spanBefore(std::uint64_t end);
  // The trigger's match as characters of the record's text: [begin, end) clipped to the text.
  Result<std::optional<MatchRange>> matchInRecord(std::uint64_t recordStart, std::uint64_t matchBegin,
                                                  std::uint64_t matchEnd);
  // The file's own bytes of [start, end), as read for the records.
  Status readBytes(std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& bytes) {
    return scanner_.readBytes(start, end, bytes);
  }
  // The time of a record from its first line; kind none when the format gives none.
  RecordTime timeOf(std::u16string_view recordText);

 private:
  std::unique_ptr<FileSource> source_;
  std::shared_ptr<ByteSource> kept_;
  FileIdentity keptIdentity_;
  std::uint64_t keptStart_ = 0;
  std::uint64_t keptEnd_ = 0;
  BlockCache cache_;
  LineScanner scanner_;
  std::shared_ptr<const FormatContext> format_;
  std::vector<std::uint8_t> scratch_;
  ParsedRecord parsed_;
  // The last bytes before the data end as they were read, at `endSignatureAt_`; taken when first needed
  // after the end was set.
  std::vector<std::uint8_t> endSignature_;
  std::uint64_t endSignatureAt_ = 0;
};

}  // namespace qv
