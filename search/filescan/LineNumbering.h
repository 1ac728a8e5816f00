#pragma once
// The byte source of a file scan that numbers its lines as it goes: every byte read through it is
// counted for line ends once, in order from where the numbering starts, so that a hit learns its line
// number without the file being read again. A read that leaves bytes out (a finder jumping ahead, bytes
// the source hands out held) has them counted first, reading forward, which a stream still decoding can
// serve. A position behind the counted bytes is counted from the last mark before it.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "search/linefinder/LineFinder.h"
#include "sources/file/ByteSource.h"
#include "sources/lines/LineBreaks.h"

namespace qv::scan {

class LineNumbering final : public ByteSource {
 public:
  LineNumbering(std::unique_ptr<ByteSource> inner, linebreaks::UnitOrder order);

  // Numbers the lines from `start` on (a line start) as lines 1, 2 and on.
  void startAt(std::uint64_t start);

  // The reader hands its bytes over itself, in order, with count and countLines: reads are no longer
  // counted as they are made, so that lines the reader has counted already are not counted again. A
  // number asked past what was handed over reads those bytes again.
  void countByReader() { byReader_ = true; }
  // Counts the bytes of [offset, offset + bytes.size()) that lie beyond the counted end.
  void count(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Takes the lines of [from, end) as counted by the reader: `lineEnds` whole lines, each with its
  // terminator, the last not a CR that an LF at `end` follows. False, and nothing taken, unless `from`
  // is the counted end and a byte unit's line start.
  bool countLines(std::uint64_t from, std::uint64_t end, std::uint64_t lineEnds);
  // Takes a forward byte search's count of the same bytes (see LineFinder::handLineEnds). Bytes it
  // leaves out before `from` are read and counted first; false, and nothing taken, when the count does
  // not go on from the counted end with the same CR carried in.
  bool takeCount(const LineFinder::LineEndCount& count);
  std::uint64_t countedEnd() const { return counted_; }

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  bool readsConcurrently() const override { return false; }
  std::span<const std::uint8_t> heldBytes(std::uint64_t offset, std::uint64_t length) const override {
    return inner_->heldBytes(offset, length);
  }

  // The number of the line that starts at `lineStart`; none when it cannot be counted (a read failed, or
  // the position lies before the marks kept).
  std::optional<std::uint64_t> lineAt(std::uint64_t lineStart);
  // The lines ended before `end`.
  std::optional<std::uint64_t> linesBefore(std::uint64_t end);

  // Mappable only while the reader counts the lines: else this counts each byte read through readAt.
  int mappableHandle() const override { return byReader_ ? inner_->mappableHandle() : -1; }
  ByteSource& inner() { return *inner_; }
  std::unique_ptr<ByteSource> releaseInner() { return std::move(inner_); }

 private:
  static constexpr std::uint64_t kMarkBytes = 65'536;
  static constexpr std::size_t kMaxMarks = 16'384;  // 1 GiB behind the counted end

  struct Mark {
    std::uint64_t offset = 0;
    std::uint64_t lines = 0;
    bool lastWasCR = false;
  };

  void addMark(std::uint64_t at);
  // Reads on from the counted end to `end`; false on a failed read or an early end of the data.
  bool countTo(std::uint64_t end);

  std::unique_ptr<ByteSource> inner_;
  linebreaks::UnitOrder order_;
  std::size_t unit_ = 1;
  std::uint64_t origin_ = 0;   // where the numbering starts; marks fall every kMarkBytes from it
  std::uint64_t counted_ = 0;  // every byte before it is counted
  std::uint64_t lines_ = 0;
  bool lastWasCR_ = false;
  // Where the last line end counted ends, when every byte after it was taken from a count that held no
  // line end: a line start from there to the counted end has all the lines counted before it.
  std::uint64_t lastLineEnd_ = 0;
  bool lastLineEndKnown_ = false;
  bool broken_ = false;  // a read failed: no number is given any more
  bool byReader_ = false;
  std::deque<Mark> marks_;
  std::optional<Mark> asked_;  // where the last position behind the counted end was counted to
  std::vector<std::uint8_t> scratch_;
};

}  // namespace qv::scan
