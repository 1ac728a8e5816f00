/*
 * Reads the records of one log through a block cache and a line scanner, either from an open file
 * or from bytes kept after the file lost them. A null source_ marks the second case. Framing is
 * left to the free functions of the same names in qv, which work on the scanner up to its data
 * end. The caller moves that end with setDataEnd as the file grows, and asks endStillHeld
 * beforehand whether the growth really follows what was read. Match positions and record times are
 * worked out from the framed text.
 */
#include "incidents/capture/RecordFileReader.h"

#include <algorithm>
#include <span>
#include <vector>

#include "documents/records/LogicalRecordReader.h"
#include "documents/records/RecordFraming.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/families/AppLogHead.h"
#include "formats/record/RecordTimeOf.h"

namespace qv {

Result<std::unique_ptr<RecordFileReader>> RecordFileReader::open(
    std::u16string_view path, const TextEncoding& encoding, std::shared_ptr<const FormatContext> format) {
  auto source = FileSource::open(path);
  if (!source) return source.error();
  auto size = (*source)->size();
  if (!size) return size.error();
  return std::make_unique<RecordFileReader>(std::move(*source), encoding, std::move(format), *size);
}

// The cache takes a raw pointer from source_ and the scanner refers to the cache, so this relies
// on the header declaring the three in that order; declared later, source_ would not be set yet.
RecordFileReader::RecordFileReader(std::unique_ptr<FileSource> source, const TextEncoding& encoding,
                                   std::shared_ptr<const FormatContext> format, std::uint64_t size)
    : source_(std::move(source)),
      cache_(source_.get(), kBlockBytes, kBlocks),
      scanner_(cache_, kMaxLineLength),
      format_(std::move(format)) {
  scanner_.reset(encoding, size);
}

// source_ stays null here, and the header's accessors then answer with the kept identity and end.
RecordFileReader::RecordFileReader(std::shared_ptr<ByteSource> kept, const FileIdentity& identity,
                                   const TextEncoding& encoding, std::shared_ptr<const FormatContext> format,
                                   std::uint64_t dataStart, std::uint64_t size)
    : kept_(std::move(kept)),
      keptIdentity_(identity),
      keptStart_(dataStart),
      keptEnd_(size),
      cache_(kept_.get(), kBlockBytes, kBlocks),
      scanner_(cache_, kMaxLineLength),
      format_(std::move(format)) {
  scanner_.reset(encoding, size, dataStart);
}

namespace {

// As many bytes as a document keeps of its file's tail to tell growth from a rewrite.
constexpr std::uint64_t kEndSignatureBytes = 32;

// The bytes of [offset, offset + into.size()) as the file holds them now, past any cache.
bool readExactly(ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t filled = 0;
  while (filled < into.size()) {
    const Result<std::uint64_t> got = source.readAt(offset + filled, into.subspan(filled));
    // A read of zero bytes means the end of the file; without this check the loop would never
    // finish.
    if (!got || *got == 0) return false;
    filled += static_cast<std::size_t>(*got);
  }
  return true;
}

}  // namespace

// Growth keeps the cached blocks and moves the end; a smaller size means the contents changed, so
// everything is read anew. The signature belongs to the old end and is dropped, to be taken again
// at the new one.
void RecordFileReader::setDataEnd(std::uint64_t size) {
  if (size < scanner_.dataEnd()) return startOver(size);
  scanner_.setDataEnd(size);
  endSignature_.clear();
}

void RecordFileReader::startOver(std::uint64_t size) {
  // Cached blocks may hold bytes of the earlier contents, which a rescan would otherwise return as
  // current.
  cache_.invalidate();
  scanner_.reset(scanner_.encoding(), size, keptStart_);
  endSignature_.clear();
}

// Compares the bytes before the data end as the cache gave them with what the file gives now.
// Where no comparison is possible, the answer is true: only a seen difference counts as a rewrite.
bool RecordFileReader::endStillHeld() {
  if (!source_) return true;
  const std::uint64_t end = scanner_.dataEnd();
  // Never reaches back before the data start: with data from 100 to 110 the signature is 10 bytes,
  // not 32. The inner min keeps the subtraction from wrapping.
  const std::uint64_t length = std::min(kEndSignatureBytes, end - std::min(end, scanner_.dataStart()));
  if (length == 0) return true;
  if (endSignature_.empty()) {
    // The bytes as the records were read up to the end, through the cache that holds them.
    std::vector<std::uint8_t> read;
    if (!scanner_.readBytes(end - length, end, read) || read.size() != length) return true;
    endSignature_ = std::move(read);
    endSignatureAt_ = end - length;
  }
  std::vector<std::uint8_t> now(endSignature_.size());
  // A read that fails says nothing of the bytes: the reads that follow report it.
  if (!readExactly(*source_, endSignatureAt_, now)) return true;
  return now == endSignature_;
}

Result<RecordSpan> RecordFileReader::recordAt(std::uint64_t position) {
  // The qualifier is needed, as the member's name hides the free function. scratch_ is shared by
  // the framing calls, so one reader must not be used from two threads at once.
  return qv::recordAt(scanner_, *format_, position, kRecordTextBudget, scratch_);
}

Result<RecordSpan> RecordFileReader::recordFrom(std::uint64_t start, std::uint64_t textBudget) {
  return qv::recordFrom(scanner_, *format_, start, textBudget, scratch_);
}

Result<RecordSpan> RecordFileReader::spanFrom(std::uint64_t start) {
  // A text budget of 0 leaves the text out while the bounds are still framed.
  return qv::recordFrom(scanner_, *format_, start, 0, scratch_);
}

Result<RecordSpan> RecordFileReader::recordBefore(std::uint64_t end) {
  return qv::recordBefore(scanner_, *format_, end, kRecordTextBudget, scratch_);
}

std::vector<std::u16string> RecordFileReader::recordTextsBefore(std::uint64_t end, std::size_t maxRecords,
                                                                std::uint64_t maxUnits) {
  return qv::recordTextsBefore(scanner_, *format_, end, maxRecords, maxUnits, kRecordTextBudget, scratch_);
}

Result<RecordSpan> RecordFileReader::spanBefore(std::uint64_t end) {
  return qv::recordBefore(scanner_, *format_, end, 0, scratch_);
}

// Maps byte positions in the file to units of the record's text by searching its sorted byte
// offsets. With a record at 100 and offsets 0, 1, 3, 4, a match on bytes 103 to 104 becomes [2,
// 3).
Result<std::optional<MatchRange>> RecordFileReader::matchInRecord(std::uint64_t recordStart,
                                                                  std::uint64_t matchBegin,
                                                                  std::uint64_t matchEnd) {
  LogicalRecord record;
  if (Status read = readLogicalRecord(scanner_, *format_, scratch_, recordStart, kCurrentRecordBytes, record);
      !read)
    return read.error();
  // Units whose bytes lie before the match, then those inside it; a joining "\n" stands for its whole
  // terminator, so CR LF counts once.
  const auto unitsBefore = [&](std::uint64_t offset) {
    // A match that begins before the record counts from the record's first unit.
    const std::uint64_t relative = offset > record.start ? offset - record.start : 0;
    return static_cast<std::uint32_t>(
        std::lower_bound(record.byteOffsets.begin(), record.byteOffsets.end(),
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(relative, UINT32_MAX))) -
        record.byteOffsets.begin());
  };
  const std::uint32_t begin = unitsBefore(matchBegin);
  const std::uint32_t end = unitsBefore(std::min(matchEnd, record.end));
  // A match wholly past the text gives an empty result, not an error.
  if (begin >= record.text.size()) return std::optional<MatchRange>();
  return std::optional<MatchRange>(MatchRange{
      begin, std::min<std::uint32_t>(std::max(begin, end), static_cast<std::uint32_t>(record.text.size()))});
}

RecordTime RecordFileReader::timeOf(std::u16string_view recordText) {
  // Without a line feed, find returns npos and min turns that into the whole length.
  std::u16string_view line = recordText.substr(0, std::min(recordText.find(u'\n'), recordText.size()));
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  switch (format_->kind) {
    case kFormatText:
      return {};
    case kFormatAppLog: {
      // A line that starts a record has its time read without the rest of its head; any other line
      // takes the whole head's reading.
      if (const AppLogLineTime timed = appLogLineTime(*format_, line); !timed.continues) {
        if (!timed.hasTimestamp || timed.timestamp.empty()) return {};
        return format_->readTime(
            line.substr(timed.timestamp.begin, timed.timestamp.end - timed.timestamp.begin));
      }
      const LineHead head = format_->lineHead(line);
      if (!head.hasTimestamp || head.timestamp.empty()) return {};
      return format_->readTime(line.substr(head.timestamp.begin, head.timestamp.end - head.timestamp.begin));
    }
    default:
      break;
  }
  // Only the first line is parsed, so a time on a continuation line is not found.
  return parseRecordWithTime(*format_, line, parsed_);
}

}  // namespace qv
