// The line path, line after line through the line scanner, and the stretches of the time index that
// the window lets it skip or that it adds to the index.

#include "search/filescan/FileScan.h"

#include <algorithm>

#include "search/sequence/TimeWindowSet.h"

namespace qv::scan {

FileScan::LineResult FileScan::lineThroughScanner(ScanContext& context, std::uint64_t& budget) {
  auto extent = previousCut_ ? scanner_.lineAt(position_) : wholeLineAt(position_);
  if (!extent) return {failRead(extent.error()), true};
  // A line that ends where it began cannot be read on: the data shrank under the scanner.
  if (extent->nextStart <= position_) return {fail(kFileChangedReason), true};
  const std::uint64_t contentEnd = std::min(extent->contentEnd, dataEnd_);
  if (auto read = scanner_.readBytes(position_, contentEnd, lineBytes_); !read) {
    if (auto wait = waitForBusy(read.error())) return {*wait, true};
    return {fail(kFileChangedReason), true};
  }
  return nextRecord(context, *extent, budget);
}

Result<LineExtent> FileScan::wholeLineAt(std::uint64_t start) {
  auto piece = scanner_.lineAt(start);
  if (!piece) return piece;
  LineExtent whole = *piece;
  while (whole.nextStart == whole.contentEnd && whole.nextStart < dataEnd_) {
    auto next = scanner_.lineAt(whole.nextStart);
    if (!next) return next.error();
    if (next->nextStart <= whole.nextStart || next->contentEnd - whole.start > LineFinder::kWholeLineBytes) {
      return piece;
    }
    whole.contentEnd = next->contentEnd;
    whole.nextStart = next->nextStart;
  }
  // A line whose end is still being decoded may go on: it is taken in pieces, as its later bytes will be.
  if (whole.nextStart != piece->nextStart && whole.nextStart == whole.contentEnd && streamOpen())
    return piece;
  return whole;
}

ScanOutcome FileScan::linePathStep(ScanContext& context) {
  std::uint64_t budget = kSliceBudget;
  while (position_ < dataEnd_) {
    if (streamOpen() && position_ + 2 * lineLimit_ >= dataEnd_) return ScanOutcome::more;
    if (context.stopRequested()) return ScanOutcome::more;
    if (!skipOutsideWindow(context, budget)) {
      const LineResult result = lineThroughScanner(context, budget);
      if (result.stop) return result.outcome;
    }
    if (budget == 0) return ScanOutcome::more;
  }
  return endOfScan(context);
}

namespace {

// Whether a stretch of the time index may hold records inside the window. An absent bound always
// agrees; a window without local bounds (a sequence search's) counts as met by local times.
bool stretchMeetsWindow(const TimeIndexBlock& block, const TimeWindow& window) {
  const bool byUtc = block.countUtc > 0 && (!window.fromUtc || block.maxUtc >= *window.fromUtc) &&
                     (!window.toUtc || block.minUtc < *window.toUtc);
  const bool noLocalBounds = !window.fromLocal && !window.toLocal;
  const bool byLocal =
      noLocalBounds || (block.countLocal > 0 && (!window.fromLocal || block.maxLocal >= *window.fromLocal) &&
                        (!window.toLocal || block.minLocal < *window.toLocal));
  return byUtc || byLocal;
}

// Whether a later sequence step's windows meet the stretch's UTC or local times.
bool stretchMeetsWindowSet(const TimeIndexBlock& block, const TimeWindowSet& windows) {
  return (block.countUtc > 0 && windows.meets(TimeKind::instant, block.minUtc, block.maxUtc)) ||
         (block.countLocal > 0 && windows.meets(TimeKind::local, block.minLocal, block.maxLocal));
}

}  // namespace

bool FileScan::skipOutsideWindow(ScanContext& context, std::uint64_t& budget) {
  if (!timeIndex_ || !context.hasTimeWindow || buildingStretch_ || position_ < nextIndexBoundary_)
    return false;
  const SparseTimeIndex::Lookup look = timeIndex_->lookup(timeKey_, position_);
  indexFrontier_ = look.coveredEnd;
  indexStride_ = look.stride;
  if (!look.block) {
    // Inside a stretch, or beyond what the index covers: ask again at the stretch's end.
    nextIndexBoundary_ = look.blockEnd ? *look.blockEnd : UINT64_MAX;
    return false;
  }
  nextIndexBoundary_ = look.block->end;
  if (look.block->end > dataEnd_) return false;
  if (stretchMeetsWindow(*look.block, context.timeWindow) &&
      (!context.timeWindows || stretchMeetsWindowSet(*look.block, *context.timeWindows))) {
    return false;
  }
  const std::uint64_t length = look.block->end - position_;
  context.counters[Counter::bytesOutsideWindow] += length;
  context.counters[Counter::bytesSearched] += length;
  context.counters[Counter::undatedRecords] += look.block->countOther;
  position_ = look.block->end;
  havePrevious_ = false;
  previousCut_ = false;
  budget -= std::min(budget, kMinLineCost);
  return true;
}

// At a record start: ends the stretch being built once it spans the index's granularity, and begins
// one at the index's frontier; then counts the record's time in it.
void FileScan::noteStretchRecord(const LineExtent& line) {
  if (buildingStretch_ && line.start >= stretch_.begin + indexStride_) {
    stretch_.end = line.start;
    const SparseTimeIndex::Appended appended = timeIndex_->append(timeKey_, stretch_);
    buildingStretch_ = false;
    indexFrontier_ = appended.coveredEnd;
    indexStride_ = appended.stride;
    nextIndexBoundary_ = indexFrontier_;
  }
  if (!buildingStretch_ && line.start == indexFrontier_) {
    stretch_ = TimeIndexBlock{};
    stretch_.begin = line.start;
    buildingStretch_ = true;
  }
  // The last line of the data without a terminator may still grow: it takes no part.
  const bool unterminated = line.nextStart == line.contentEnd && line.nextStart >= dataEnd_;
  if (buildingStretch_ && !unterminated) stretch_.addTime(recordTime());
}

}  // namespace qv::scan
