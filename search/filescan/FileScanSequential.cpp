// The sequential path: lines read in order from large buffers of the source's bytes, where a UTF-8
// line can be rejected and a record framed by its raw bytes alone.

#include "search/filescan/FileScan.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/families/AppLogHead.h"
#include "formats/families/LineRecognisers.h"
#include "search/filescan/AsciiLineContinues.h"
#include "search/filescan/LineMasks.h"
#include "search/filescan/LineRun.h"

namespace qv::scan {

namespace {

constexpr std::size_t kNoLine = ~std::size_t{0};

bool isAsciiBytes(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Most lines are ASCII: their high bits are gathered 64 bytes at a time, and the last 16 bytes of a
  // line of 16 or more are read once, overlapping what was read before them.
  const auto load = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
  };
  for (; i + 64 <= bytes.size(); i += 64) {
    const __m128i high =
        _mm_or_si128(_mm_or_si128(load(i), load(i + 16)), _mm_or_si128(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(high) != 0) return false;
  }
  for (; i + 16 <= bytes.size(); i += 16) {
    if (_mm_movemask_epi8(load(i)) != 0) return false;
  }
  if (i < bytes.size() && bytes.size() >= 16) return _mm_movemask_epi8(load(bytes.size() - 16)) == 0;
#endif
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return false;
  }
  for (; i < bytes.size(); ++i) {
    if (bytes[i] >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Keeps the bytes from `position_` on that the buffer holds and reads on after them, so that every byte
// is read once; a buffer full of one unfinished line grows to hold the line limit.
Status FileScan::fillBuffer() {
  // The bytes before the position are dropped: the numbering has them first.
  numberHeldTo(position_);
  const std::uint64_t heldEnd = bufferStart_ + bufferLength_;
  std::uint64_t kept = 0;
  if (position_ >= bufferStart_ && position_ < heldEnd) kept = heldEnd - position_;
  // The bytes kept move to where their file offset places them, so that the read after them is placed so.
  const std::uint8_t* const keptAt = kept > 0 ? bufferData_ + (position_ - bufferStart_) : nullptr;
  if (kept == buffer_.capacity()) {
    const std::uint64_t capacity =
        std::max<std::uint64_t>(buffer_.capacity(), lineLimit_ + 2) + kSequentialReadBytes;
    PageMatchedBuffer grown;
    grown.reserve(capacity);
    if (kept > 0) std::memcpy(grown.placeFor(position_), keptAt, kept);
    buffer_ = std::move(grown);
  } else if (kept > 0) {
    std::memmove(buffer_.placeFor(position_), keptAt, kept);
  }
  bufferData_ = buffer_.placeFor(position_);
  bufferStart_ = position_;
  const std::uint64_t want = std::min(buffer_.capacity() - kept, dataEnd_ - (position_ + kept));
  std::uint64_t got = 0;
  std::optional<Error> failed;
  while (got < want) {
    auto n = source_->readAt(position_ + kept + got, std::span(bufferData_ + kept + got, want - got));
    if (!n) {
      failed = n.error();
      break;
    }
    if (*n == 0) break;
    got += *n;
  }
  // What was read is held even when a read failed: a busy source is read on from there next time.
  bufferLength_ = kept + got;
  const std::span<const std::uint8_t> held(bufferData_, bufferLength_);
  if (lookahead_) lookahead_->reset(held);
  if (startLookahead_) startLookahead_->reset(held);
  lineMasks_.reset(bufferData_, bufferLength_);
  if (lineLookahead_) lineLookahead_->reset(held);
  if (failed) return *failed;
  if (got < want) return makeError(ErrorKind::FileChanged, "FileScan: short read");
  return ok();
}

void FileScan::numberHeldTo(std::uint64_t end) {
  if (!numbersHeld_) return;
  // Bytes read past the buffer (the line scanner's, of a line cut at the limit) are read again.
  if (numbering_->countedEnd() < bufferStart_) numbering_->linesBefore(bufferStart_);
  const std::uint64_t from = numbering_->countedEnd();
  const std::uint64_t stop = std::min(end, bufferStart_ + bufferLength_);
  if (from < bufferStart_ || from >= stop) return;
  numbering_->count(from, std::span<const std::uint8_t>(bufferData_ + (from - bufferStart_), stop - from));
}

void FileScan::numberRun(std::uint64_t end, std::uint64_t lines) {
  if (!numbersHeld_) return;
  numberHeldTo(position_);
  // Refused, the run's bytes are counted when they are next handed over.
  numbering_->countLines(position_, end, lines);
}

Result<std::optional<LineExtent>> FileScan::bufferedLine() {
  // A line ends within the line limit and its terminator; a CR at the end of the bytes held needs the
  // byte after it as well.
  const std::uint64_t reach = std::min(lineLimit_ + 1, dataEnd_ - position_);
  for (;;) {
    const std::uint64_t heldEnd = bufferStart_ + bufferLength_;
    if (position_ >= bufferStart_ && position_ < heldEnd) {
      const std::uint64_t available = heldEnd - position_;
      const std::uint8_t* at = bufferData_ + (position_ - bufferStart_);
      const std::uint64_t look = std::min(reach, available);
      const std::size_t found = findByteTerminator(at, look);
      LineExtent line;
      line.start = position_;
      if (found < look) {
        line.contentEnd = position_ + found;
        line.nextStart = line.contentEnd + 1;
        if (at[found] == '\r' && line.nextStart < dataEnd_) {
          if (found + 1 >= available) {
            if (Status filled = fillBuffer(); !filled) return filled.error();
            continue;
          }
          if (at[found + 1] == '\n') ++line.nextStart;
        }
        return line;
      }
      // No end within the reach: the last line of the data, or a line cut at the limit.
      if (available >= reach) {
        if (dataEnd_ - position_ > lineLimit_) return std::optional<LineExtent>();
        line.contentEnd = line.nextStart = dataEnd_;
        return line;
      }
    }
    if (Status filled = fillBuffer(); !filled) return filled.error();
  }
}

ScanOutcome FileScan::sequentialStep(ScanContext& context) {
  std::uint64_t budget = kSliceBudget;
  while (position_ < dataEnd_) {
    if (streamOpen() && position_ + 2 * lineLimit_ >= dataEnd_) return ScanOutcome::more;
    if (context.stopRequested()) return ScanOutcome::more;
    // The rest of a line cut at the limit is cut where the line scanner cuts it.
    if (previousCut_) {
      const LineResult result = lineThroughScanner(context, budget);
      if (result.stop) return result.outcome;
      if (budget == 0) return ScanOutcome::more;
      continue;
    }
    // Runs of lines are taken whole: past those that lack a regular expression's literals, or framed on
    // their bytes for a field condition (the two never both apply).
    if (framesOnBytes_) {
      // The line that ended the run, when it holds the start needles, is found already: it is tested
      // from there rather than sought again.
      std::optional<LineExtent> candidate;
      const bool framed = frameRunOnBytes(context, budget, candidate);
      if (candidate) {
        const LineResult result = takeHeldLine(context, *candidate, true, budget);
        if (result.stop) return result.outcome;
      }
      if (framed || candidate) {
        if (budget == 0) return ScanOutcome::more;
        continue;
      }
    }
    if ((skipsRuns_ && skipLinesWithoutPrefixes(context, budget)) ||
        (framesRuledOutLines_ && frameRuledOutRun(context, budget))) {
      if (budget == 0) return ScanOutcome::more;
      continue;
    }
    auto located = bufferedLine();
    if (!located) return failRead(located.error());
    if (!*located) {
      const LineResult result = lineThroughScanner(context, budget);
      if (result.stop) return result.outcome;
      if (budget == 0) return ScanOutcome::more;
      continue;
    }
    const LineExtent line = **located;
    const std::uint64_t offset = position_ - bufferStart_;
    const std::uint8_t* at = bufferData_ + offset;
    const std::uint64_t length = line.nextStart - line.start;
    const std::span<const std::uint8_t> content(at, line.contentEnd - line.start);
    using Occurrence = NeedleLookahead::Occurrence;
    const Occurrence occurrence =
        byteFilter_ ? lookahead_->check(offset, offset + content.size()) : Occurrence::all;
    const bool rejected =
        byteFilter_ && (occurrence == Occurrence::needleMissing || byteFilter_->columnsReject(content));
    // A line without a regular expression's prefix is counted as the evaluation would count it: searched,
    // not matched, but not prefiltered either.
    if (framesOnBytes_ && !rejected && frameOnBytes(context, line, content, offset, budget)) {
      // Counted and framed.
    } else if (rejected || occurrence == Occurrence::prefixMissing) {
      ++context.counters[Counter::linesSearched];
      ++context.counters[Counter::recordsSearched];
      if (rejected) ++context.counters[Counter::linesPrefiltered];
      context.counters[Counter::bytesSearched] += length;
      context.regexLimit.noteTested();
      budget -= std::min(budget, std::max(length, kMinLineCost));
      position_ = line.nextStart;
    } else {
      const LineResult result = takeHeldLine(context, line, false, budget);
      if (result.stop) return result.outcome;
    }
    if (budget == 0) return ScanOutcome::more;
  }
  return endOfScan(context);
}

FileScan::LineResult FileScan::takeHeldLine(ScanContext& context, const LineExtent& line,
                                            bool holdsStartNeedles, std::uint64_t& budget) {
  using Occurrence = NeedleLookahead::Occurrence;
  const std::size_t offset = line.start - bufferStart_;
  const std::size_t length = line.contentEnd - line.start;
  const std::uint8_t* at = bufferData_ + offset;
  lineBytes_.assign(at, at + length);
  if (holdsStartNeedles) {
    startNeedlesInLine_ = true;
  } else if (startLookahead_) {
    startNeedlesInLine_ = startLookahead_->check(offset, offset + length) == Occurrence::all;
  }
  lineRuledOut_ = lineLookahead_ && lineLookahead_->check(offset, offset + length) != Occurrence::all;
  const LineResult result = nextRecord(context, line, budget);
  startNeedlesInLine_.reset();
  lineRuledOut_ = false;
  // A line ended by an LF is one line for the numbering, which need not look for it among its bytes.
  // A record held back may still store hits on its earlier lines, which must not lie behind the count.
  const std::size_t next = line.nextStart - bufferStart_;
  if (!result.stop && numbersHeld_ && !recordScope_ && next > offset + length &&
      bufferData_[next - 1] == '\n') {
    numberHeldTo(line.start);
    numbering_->countLines(line.start, line.nextStart, 1);
  }
  return result;
}

bool FileScan::skipLinesWithoutPrefixes(ScanContext& context, std::uint64_t& budget) {
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) return false;
  const std::size_t offset = position_ - bufferStart_;
  const std::size_t reach = lookahead_->reach(offset);
  LineRunLimits limits;
  limits.before = reach == NeedleLookahead::kNowhere ? reach : reach - offset;
  limits.maxContent = lineLimit_;
  limits.minCost = kMinLineCost;
  limits.budget = budget;
  const LineRun run = wholeLinesBefore(bufferData_ + offset, bufferLength_ - offset, limits);
  if (run.lines == 0) return false;
  // As the line-by-line test counts each: searched, neither matched nor prefiltered.
  context.counters[Counter::linesSearched] += run.lines;
  context.counters[Counter::recordsSearched] += run.lines;
  context.counters[Counter::bytesSearched] += run.bytes;
  context.regexLimit.noteTested(run.lines);
  budget -= std::min(budget, run.cost);
  numberRun(position_ + run.bytes, run.lines);
  position_ += run.bytes;
  return true;
}

FileScan::HeldBytes FileScan::heldBytes() const {
  HeldBytes held;
  held.data = bufferData_;
  held.length = bufferLength_;
  held.dataLength = dataEnd_ - bufferStart_;
  held.lineReach = lineLimit_ + 1;
  held.searchEnd = std::min(held.length, held.dataLength);
  return held;
}

// In the loops of the framed runs, once a line: a call there spills the walk's state around the mask
// loads.
[[gnu::always_inline]] inline std::optional<FileScan::HeldLine> FileScan::heldLineAt(const HeldBytes& held,
                                                                                     std::size_t offset) {
  const std::size_t limit = std::min(offset + held.lineReach, held.searchEnd);
  HeldLine line;
  const std::size_t end = lineMasks_.nextEnd(offset, line.ascii);
  if (end >= limit) return std::nullopt;
  line.length = end - offset;
  line.next = end + 1;
  if (held.data[end] == '\r' && line.next < held.dataLength) {
    // The CR's LF is not held yet: the line is not whole.
    if (line.next >= held.length) return std::nullopt;
    if (held.data[line.next] == '\n') ++line.next;
  }
  return line;
}

bool FileScan::frameRunOnBytes(ScanContext& context, std::uint64_t& budget,
                               std::optional<LineExtent>& candidate) {
  // The lines frameOnBytes would frame without the record assembly, read straight from the buffer with
  // their counts kept here until the run ends: a line that may start a record to parse, one that is not
  // ASCII or not wholly in the buffer, the first line of the data and the rest of a cut line end the run.
  // A line that ends the run by holding the start needles is given as `candidate`, found whole.
  if (!havePrevious_ || previousCut_ || !startLookahead_ || byteFilter_ || streamOpen()) return false;
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) return false;
  const HeldBytes held = heldBytes();
  const FormatContext& format = *format_;
  NeedleLookahead& lookahead = *startLookahead_;
  std::uint64_t lines = 0;
  std::uint64_t records = 0;
  std::size_t lastHead = kNoLine;
  std::size_t offset = position_ - bufferStart_;
  std::uint64_t left = budget;  // a local: a store through the reference could change any member
  // A line whose content ends before this offset lacks a start needle (see NeedleLookahead::reach): only
  // lines that reach it are checked.
  std::size_t needleReach = lookahead.reach(offset);
  while (left > 0 && offset < held.length) {
    const std::optional<HeldLine> line = heldLineAt(held, offset);
    if (!line) break;
    const std::uint8_t* data = held.data + offset;
    const std::size_t found = line->length;
    if (found != 0 && data[0] != ' ' && data[0] != '\t') {
      if (offset + found >= needleReach) {
        if (lookahead.check(offset, offset + found) == NeedleLookahead::Occurrence::all) {
          const std::uint64_t start = bufferStart_ + offset;
          candidate = LineExtent{start, start + found, bufferStart_ + line->next};
          break;
        }
        needleReach = lookahead.reach(offset);
      }
      if (!line->ascii) break;
      if (!asciiLineContinues(format, {reinterpret_cast<const char*>(data), found})) {
        lastHead = offset;
        ++records;
      }
    }
    ++lines;
    left -= std::min<std::uint64_t>(left, std::max<std::uint64_t>(line->next - offset, kMinLineCost));
    offset = line->next;
  }
  budget = left;
  if (lines == 0) return false;
  // As frameOnBytes leaves a record it starts: ruled out, with nothing of it read.
  if (lastHead != kNoLine) startRuledOutRecord(bufferStart_ + lastHead);
  countFramedRun(context, lines, records, bufferStart_ + offset - position_, bufferStart_ + offset);
  return true;
}

bool FileScan::frameRuledOutRun(ScanContext& context, std::uint64_t& budget) {
  // Each line as the record assembly takes a line the lookahead rules out: counted, tested for nothing,
  // and framed by whether it continues its record. A line that holds the needles, one that is not ASCII
  // or not wholly in the buffer, the rest of a cut line and a stream's lines near its decoded end (which
  // the step leaves for later) end the run.
  if (!havePrevious_ || previousCut_) return false;
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) return false;
  const HeldBytes held = heldBytes();
  const FormatContext& format = *format_;
  NeedleLookahead& lookahead = *lineLookahead_;
  // A stream's lines this near its decoded end are left for later.
  const std::size_t streamStop =
      streamOpen() ? dataEnd_ - std::min(dataEnd_, bufferStart_ + 2 * lineLimit_) : kNoLine;
  std::uint64_t lines = 0;
  std::uint64_t records = 0;
  std::size_t lastHead = kNoLine;
  std::size_t lastHeadLength = 0;
  std::size_t lastLine = 0;
  std::size_t lastLineLength = 0;
  std::size_t offset = position_ - bufferStart_;
  std::uint64_t left = budget;
  std::size_t needleReach = lookahead.reach(offset);
  while (left > 0 && offset < held.length) {
    if (offset >= streamStop) break;
    const std::optional<HeldLine> line = heldLineAt(held, offset);
    if (!line) break;
    const std::uint8_t* data = held.data + offset;
    const std::size_t found = line->length;
    // Lines that end before the needles' reach lack one; a line that reaches it is checked.
    if (offset + found >= needleReach) {
      if (lookahead.check(offset, offset + found) == NeedleLookahead::Occurrence::all) break;
      needleReach = lookahead.reach(offset);
    }
    if (!line->ascii) break;
    if (found != 0 && data[0] != ' ' && data[0] != '\t' &&
        !asciiLineContinues(format, {reinterpret_cast<const char*>(data), found})) {
      lastHead = offset;
      lastHeadLength = found;
      ++records;
    }
    lastLine = offset;
    lastLineLength = found;
    ++lines;
    left -= std::min<std::uint64_t>(left, std::max<std::uint64_t>(line->next - offset, kMinLineCost));
    offset = line->next;
  }
  budget = left;
  if (lines == 0) return false;
  const auto bytesAt = [&held](std::size_t start, std::size_t length) {
    return std::span<const std::uint8_t>(held.data + start, length);
  };
  if (lastHead != kNoLine) {
    // As the record assembly starts a record on a line ruled out: its first line kept for a later hit.
    recordStart_ = bufferStart_ + lastHead;
    firstIsCurrent_ = false;
    firstCut_ = false;
    wholeFirstLine_.reset();
    recordRuledOut_ = false;
    firstLineCopy_.clear();
    decodeLineBytes(scanner_.encoding(), bytesAt(lastHead, lastHeadLength), firstLineCopy_);
    lineHead_.complete = false;
    firstHead_ = lineHead_;
    recordTime_.reset();
    parsedValid_ = false;
    outsideWindows_ = false;
  }
  lineHead_.complete = false;
  previousText_.clear();
  decodeLineBytes(scanner_.encoding(), bytesAt(lastLine, lastLineLength), previousText_);
  countFramedRun(context, lines, records, bufferStart_ + offset - position_, bufferStart_ + offset);
  return true;
}

void FileScan::countFramedRun(ScanContext& context, std::uint64_t lines, std::uint64_t records,
                              std::uint64_t bytes, std::uint64_t end) {
  context.counters[Counter::recordsSearched] += records;
  context.counters[Counter::linesSearched] += lines;
  context.counters[Counter::bytesSearched] += bytes;
  context.regexLimit.noteTested(lines);
  numberRun(end, lines);
  position_ = end;
}

void FileScan::startRuledOutRecord(std::uint64_t start) {
  recordStart_ = start;
  firstIsCurrent_ = false;
  firstCut_ = false;
  wholeFirstLine_.reset();
  recordRuledOut_ = true;
  lineHead_.complete = false;
  firstHead_ = lineHead_;
  recordTime_.reset();
  parsedValid_ = false;
}

bool FileScan::frameOnBytes(ScanContext& context, const LineExtent& line,
                            std::span<const std::uint8_t> content, std::uint64_t offset,
                            std::uint64_t& budget) {
  // The first line of the data starts a record whatever it holds.
  if (!havePrevious_) return false;
  bool first = false;
  if (!content.empty() && content[0] != ' ' && content[0] != '\t') {
    // A line that holds the start needles may start a record that must be parsed.
    if (!startLookahead_ ||
        startLookahead_->check(offset, offset + content.size()) == NeedleLookahead::Occurrence::all) {
      return false;
    }
    if (isAsciiBytes(content)) {
      // Its bytes are its units: the head is read from them as from its text.
      first = !appLogAsciiLineContinues(*format_,
                                        {reinterpret_cast<const char*>(content.data()), content.size()});
    } else {
      lineText_.clear();
      decodeLineBytes(scanner_.encoding(), content, lineText_);
      first = !format_->continuesRecord(lineText_, {});
    }
  }
  // As the record assembly frames and tests the line: a continuation line of a record evaluates as the
  // record's first line did, and a record whose first line lacks the start needles evaluates false.
  if (first) {
    startRuledOutRecord(line.start);
    ++context.counters[Counter::recordsSearched];
  }
  ++context.counters[Counter::linesSearched];
  const std::uint64_t length = line.nextStart - line.start;
  context.counters[Counter::bytesSearched] += length;
  budget -= std::min(budget, std::max(length, kMinLineCost));
  position_ = line.nextStart;
  previousCut_ = false;
  context.regexLimit.noteTested();
  return true;
}

}  // namespace qv::scan
