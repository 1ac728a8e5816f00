#include "search/filescan/LineNumbering.h"

#include <algorithm>

namespace qv::scan {

LineNumbering::LineNumbering(std::unique_ptr<ByteSource> inner, linebreaks::UnitOrder order)
    : inner_(std::move(inner)), order_(order), unit_(linebreaks::unitBytes(order)) {
  startAt(0);
}

void LineNumbering::startAt(std::uint64_t start) {
  origin_ = start;
  counted_ = start;
  lines_ = 0;
  lastWasCR_ = false;
  lastLineEndKnown_ = false;
  broken_ = false;
  marks_.assign(1, Mark{start, 0, false});
  asked_.reset();
}

void LineNumbering::count(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = offset + bytes.size();
  if (broken_ || offset > counted_ || end <= counted_) return;
  lastLineEndKnown_ = false;
  std::uint64_t at = counted_;
  while (at < end) {
    // Whole units only, and a mark at every kMarkBytes from the start.
    const std::uint64_t nextMark = origin_ + (at - origin_) / kMarkBytes * kMarkBytes + kMarkBytes;
    std::uint64_t stop = std::min(end, nextMark);
    stop -= (stop - at) % unit_;
    if (stop == at) break;
    lines_ += linebreaks::countLineEnds(bytes.data() + (at - offset), static_cast<std::size_t>(stop - at),
                                        order_, lastWasCR_);
    at = stop;
    if (at == nextMark) {
      addMark(at);
    }
  }
  counted_ = at;
}

void LineNumbering::addMark(std::uint64_t at) {
  marks_.push_back(Mark{at, lines_, lastWasCR_});
  if (marks_.size() > kMaxMarks) marks_.pop_front();
}

bool LineNumbering::countLines(std::uint64_t from, std::uint64_t end, std::uint64_t lineEnds) {
  // After a CR, an LF at `from` ends no line, though the reader took it for one.
  if (broken_ || unit_ != 1 || from != counted_ || lastWasCR_ || end < from) return false;
  const std::uint64_t nextMark = origin_ + (from - origin_) / kMarkBytes * kMarkBytes + kMarkBytes;
  lines_ += lineEnds;
  counted_ = end;
  lastLineEndKnown_ = false;
  // The mark falls at the run's end, not on the boundary it passed: still one for every kMarkBytes.
  if (end >= nextMark) addMark(end);
  return true;
}

bool LineNumbering::takeCount(const LineFinder::LineEndCount& count) {
  if (broken_ || unit_ != 1 || count.to < count.from) return false;
  if (count.from > counted_ && !countTo(count.from)) {
    broken_ = true;
    return false;
  }
  if (count.from != counted_ || count.afterCr != lastWasCR_) return false;
  const std::uint64_t nextMark = origin_ + (count.from - origin_) / kMarkBytes * kMarkBytes + kMarkBytes;
  lines_ += count.lineEnds;
  counted_ = count.to;
  lastWasCR_ = count.endsInCr;
  if (count.lastLineEnd != 0) {
    lastLineEnd_ = count.lastLineEnd;
    lastLineEndKnown_ = true;
  }
  if (count.to >= nextMark) addMark(count.to);
  return true;
}

bool LineNumbering::countTo(std::uint64_t end) {
  if (scratch_.size() < kMarkBytes) scratch_.resize(kMarkBytes);
  while (!broken_ && counted_ < end) {
    const std::uint64_t want = std::min<std::uint64_t>(kMarkBytes, end - counted_);
    const std::uint64_t from = counted_;
    std::span<const std::uint8_t> bytes = inner_->heldBytes(from, want);
    if (bytes.empty()) {
      auto got = inner_->readAt(from, std::span(scratch_.data(), static_cast<std::size_t>(want)));
      if (!got || *got == 0) return false;
      bytes = std::span<const std::uint8_t>(scratch_.data(), static_cast<std::size_t>(*got));
    }
    count(from, bytes);
    if (counted_ == from) return false;
  }
  return !broken_ && counted_ >= end;
}

Result<std::uint64_t> LineNumbering::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  // Bytes skipped over are counted first, in order; a failure there leaves the numbering, not the read.
  if (byReader_) return inner_->readAt(offset, buffer);
  if (!broken_ && offset > counted_ && !countTo(offset)) broken_ = true;
  auto got = inner_->readAt(offset, buffer);
  if (got) count(offset, std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(*got)));
  return got;
}

std::optional<std::uint64_t> LineNumbering::linesBefore(std::uint64_t end) {
  if (broken_ || end < marks_.front().offset) return std::nullopt;
  if (end >= counted_) {
    if (!countTo(end)) {
      broken_ = true;
      return std::nullopt;
    }
    if (counted_ == end) return lines_;
  }
  // A hit's line start, in the last line counted: nothing to read again.
  if (lastLineEndKnown_ && end >= lastLineEnd_) return lines_;
  // Behind the counted end: from the last mark at or before it.
  auto after = std::upper_bound(marks_.begin(), marks_.end(), end,
                                [](std::uint64_t at, const Mark& mark) { return at < mark.offset; });
  if (after == marks_.begin()) return std::nullopt;
  Mark mark = *(after - 1);
  // Hits come in order, mostly close together: on from the last one asked for when it is nearer.
  if (asked_ && asked_->offset <= end && asked_->offset >= mark.offset) mark = *asked_;
  std::uint64_t lines = mark.lines;
  bool lastWasCR = mark.lastWasCR;
  if (scratch_.size() < kMarkBytes) scratch_.resize(kMarkBytes);
  for (std::uint64_t at = mark.offset; at < end;) {
    const std::uint64_t want = std::min<std::uint64_t>(kMarkBytes, end - at);
    std::span<const std::uint8_t> bytes = inner_->heldBytes(at, want);
    if (bytes.empty()) {
      auto got = inner_->readAt(at, std::span(scratch_.data(), static_cast<std::size_t>(want)));
      if (!got || *got == 0) return std::nullopt;
      bytes = std::span<const std::uint8_t>(scratch_.data(), static_cast<std::size_t>(*got));
    }
    lines += linebreaks::countLineEnds(bytes.data(), bytes.size(), order_, lastWasCR);
    at += bytes.size();
  }
  asked_ = Mark{end, lines, lastWasCR};
  return lines;
}

std::optional<std::uint64_t> LineNumbering::lineAt(std::uint64_t lineStart) {
  const std::optional<std::uint64_t> before = linesBefore(lineStart);
  if (!before) return std::nullopt;
  return *before + 1;
}

}  // namespace qv::scan
