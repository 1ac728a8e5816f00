#include "formats/timereader/RecordTimeReader.h"

#include <algorithm>

#include "core/text/utf/AsciiRun.h"
#include "formats/record/RecordTimeOf.h"

namespace qv {

RecordTimeReader::RecordTimeReader(std::unique_ptr<ByteSource> source, const TextEncoding& encoding,
                                   std::uint64_t dataEnd, std::uint64_t maxLineLength,
                                   std::shared_ptr<const FormatContext> context)
    : source_(std::move(source)),
      cache_(source_.get(), kCacheBlockBytes, kCacheSlots),
      scanner_(cache_, maxLineLength),
      context_(std::move(context)),
      framing_(recordFramingLimits(*context_)),
      appLogLines_(context_->kind == kFormatAppLog && framing_.multiLine),
      asciiIsBytes_(encoding.kind == EncodingKind::Utf8) {
  scanner_.reset(encoding, dataEnd);
  position_ = scanner_.dataStart();
}

void RecordTimeReader::seek(std::uint64_t position) {
  havePrevious_ = false;
  previousUnterminated_ = false;
  previousText_.clear();
  position_ = std::max(position, scanner_.dataStart());
}

Status RecordTimeReader::takeAsPrevious(const LineExtent& extent) {
  if (auto read = scanner_.readBytes(extent.start, extent.contentEnd, lineBytes_); !read) return read;
  previousText_.clear();
  decodeLineBytes(scanner_.encoding(), lineBytes_, previousText_);
  havePrevious_ = true;
  previousUnterminated_ = extent.nextStart <= extent.contentEnd && extent.contentEnd < scanner_.dataEnd();
  return ok();
}

Status RecordTimeReader::seekToLineAfter(std::uint64_t position) {
  seek(position);
  if (position_ == scanner_.dataStart() || position_ >= scanner_.dataEnd()) return ok();
  auto start = scanner_.lineStartOf(position_);
  if (!start) return start.error();
  std::uint64_t previous = *start;
  if (*start == position_) {
    auto before = scanner_.prevLineStart(*start);
    if (!before) return before.error();
    previous = *before;
  }
  auto extent = scanner_.lineAt(previous);
  if (!extent) return extent.error();
  if (extent->nextStart < position_ && *start != position_) {
    return makeError(ErrorKind::Internal, "RecordTimeReader: the line does not reach the position");
  }
  if (auto taken = takeAsPrevious(*extent); !taken) return taken;
  position_ = extent->nextStart;
  return ok();
}

bool RecordTimeReader::startsRecord() {
  head_.complete = false;
  if (!havePrevious_) return true;
  if (previousUnterminated_) return false;  // a further segment of a line cut at the maximum length
  return !(framing_.multiLine && context_->continuesRecord(lineText_, previousText_, &head_));
}

RecordTime RecordTimeReader::recordTime() {
  switch (context_->kind) {
    case kFormatText:
      return {};
    case kFormatAppLog: {
      std::u16string_view text = lineText_;
      if (!text.empty() && text.back() == u'\r') text.remove_suffix(1);
      // The continuation test read the head already when it found it complete.
      const LineHead head = head_.complete ? head_ : context_->lineHead(text);
      if (!head.hasTimestamp || head.timestamp.empty()) return {};
      return context_->readTime(text.substr(head.timestamp.begin, head.timestamp.end - head.timestamp.begin));
    }
    default:
      break;
  }
  return parseRecordWithTime(*context_, lineText_, record_);
}

std::optional<RecordTime> RecordTimeReader::appLogRecordTime(std::span<const std::uint8_t> bytes) {
  if (asciiIsBytes_ && asciiRunLength(bytes.data(), bytes.size()) == bytes.size()) {
    const std::string_view ascii(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const AppLogLineTime line = appLogLineTime(*context_, ascii);
    if (line.continues) return std::nullopt;
    if (!line.hasTimestamp || line.timestamp.empty()) return RecordTime{};
    // Widened in place: the string keeps its room from line to line.
    stampText_.resize(line.timestamp.end - line.timestamp.begin);
    std::copy(ascii.begin() + line.timestamp.begin, ascii.begin() + line.timestamp.end, stampText_.begin());
    return context_->readTime(stampText_);
  }
  lineText_.clear();
  decodeLineBytes(scanner_.encoding(), bytes, lineText_);
  const AppLogLineTime line = appLogLineTime(*context_, lineText_);
  if (line.continues) return std::nullopt;
  if (!line.hasTimestamp || line.timestamp.empty()) return RecordTime{};
  return context_->readTime(
      std::u16string_view(lineText_).substr(line.timestamp.begin, line.timestamp.end - line.timestamp.begin));
}

Result<bool> RecordTimeReader::readTimes(std::uint64_t budget, std::uint64_t limit,
                                         std::vector<RecordTimeEntry>& entries) {
  const std::uint64_t end = std::min(limit, scanner_.dataEnd());
  if (budget == 0) return position_ >= end;
  std::uint64_t consumed = 0;
  // Most lines come a block's look at a time, with a view of the block's bytes from the first of them.
  lines_.clear();
  std::size_t nextLine = 0;
  std::span<const std::uint8_t> looked;
  std::uint64_t lookedFrom = 0;
  while (position_ < end) {
    if (nextLine == lines_.size()) {
      auto found = scanner_.linesWithinBlock(position_, end, kLinesPerLook, lines_);
      if (!found) return found.error();
      looked = *found;
      lookedFrom = position_;
      nextLine = 0;
    }
    LineExtent line;
    std::span<const std::uint8_t> bytes;
    if (nextLine < lines_.size()) {
      line = lines_[nextLine++];
      bytes = looked.subspan(line.start - lookedFrom, line.contentEnd - line.start);
    } else {
      // A line the block does not decide alone; the scanner's calls leave the look's view behind.
      auto one = scanner_.lineAt(position_);
      if (!one) return one.error();
      line = *one;
      // A view into the cache where the line lies in one block: most lines are never copied.
      auto view = scanner_.viewBytes(line.start, line.contentEnd, lineBytes_);
      if (!view) return view.error();
      bytes = *view;
    }
    if (line.nextStart <= position_) {
      return makeError(ErrorKind::Internal, "RecordTimeReader: line does not advance");
    }
    const bool terminated = line.nextStart > line.contentEnd;
    const bool open = framing_.multiLine && !terminated && line.contentEnd >= scanner_.dataEnd();
    if (appLogLines_ && havePrevious_ && !previousUnterminated_) {
      // Nearly every line of an application log: its head is read once, and only as far as its time.
      // The application log's continuation test never reads the line before, so it is not kept.
      if (const auto time = appLogRecordTime(bytes)) entries.push_back({line.start, *time, open});
    } else {
      lineText_.clear();
      decodeLineBytes(scanner_.encoding(), bytes, lineText_);
      if (startsRecord()) entries.push_back({line.start, recordTime(), open});
      std::swap(previousText_, lineText_);
    }
    previousUnterminated_ = !terminated && line.contentEnd < scanner_.dataEnd();
    position_ = line.nextStart;
    havePrevious_ = true;

    consumed += std::max(kMinLineCost, line.nextStart - line.start);
    if (consumed >= budget) return position_ >= end;
  }
  return true;
}

}  // namespace qv
