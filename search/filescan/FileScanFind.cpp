// The find path, for a plain query: a line finder hunts for the text through the file, and only the
// lines it finds are read as lines and records.

#include "search/filescan/FileScan.h"

#include <algorithm>
#include <memory>

namespace qv::scan {

namespace {

// The least a finder step is given: with 100 bytes of the slice budget left it still gets 4,096,
// so a slice may be overrun a little instead of ending in tiny steps.
constexpr std::uint64_t kMinFinderBudget = 4'096;

}  // namespace

// Progress lives in the finder and the find* and hit* members, not in locals, so a step may return
// anywhere and the next call resumes there. Each turn moves the finder if it can move, accounts
// for what it passed, then acts on its state.
ScanOutcome FileScan::scanBlock(ScanContext& context) {
  if (!finder_) {
    LineFinder::Params params;
    params.query = context.query;
    // The scan is one pass from `position_` to `dataEnd_`; wrapping would lead back over text
    // already searched.
    params.query.wrap = false;
    params.direction = SearchDirection::next;
    params.start = position_;
    params.encoding = scanner_.encoding();
    params.end = dataEnd_;
    params.lineLimit = lineLimit_;
    params.blockSize = kCacheBlockBytes;
    params.blocksKept = kCacheBlocks;
    params.format = format_;
    finder_ = std::make_unique<LineFinder>(*source_, params);
    if (finder_->prepare() == FinderState::failed) return fail(u": " + finder_->errorText());
    // The finder counts the lines it passes anyway: the numbering takes its counts instead of counting
    // every byte read a second time.
    if (numbering_ != nullptr &&
        finder_->handLineEnds([numbering = numbering_](const LineFinder::LineEndCount& count) {
          numbering->takeCount(count);
        })) {
      numbering_->countByReader();
    }
    findAccounted_ = position_;
  }
  std::uint64_t spent = 0;
  for (;;) {
    // Tested before the subtraction below, which therefore cannot wrap below zero.
    if (spent >= kSliceBudget) return ScanOutcome::more;
    // A match whose storing had to wait leaves the finder in `found`; it is not stepped then, and
    // the same match is taken up again below.
    if (finder_->state() == FinderState::ready || finder_->state() == FinderState::waiting) {
      if (context.stopRequested()) return ScanOutcome::more;
      finder_->step(std::max(kMinFinderBudget, kSliceBudget - spent), context.stopFlag);
    }
    const FinderState state = finder_->state();
    // On a match only the bytes before it count as passed: with 1,000 accounted and a match at
    // 5,000, 4,000 are added. The rest of the line follows with a later turn.
    const std::uint64_t reached =
        std::min(state == FinderState::found ? finder_->matchBegin() : finder_->position(), dataEnd_);
    if (reached > findAccounted_) {
      context.counters[Counter::bytesSearched] += reached - findAccounted_;
      spent += reached - findAccounted_;
      findAccounted_ = reached;
    }
    if (framing_.multiLine) {
      std::uint64_t records = 0;
      // The records counted before a failed read are still added, as the error is looked at only
      // afterwards.
      const Status counted = countRecordStarts(
          state == FinderState::exhausted ? dataEnd_ : std::min(reached, dataEnd_), records);
      context.counters[Counter::recordsSearched] += records;
      if (!counted) return failRead(counted.error());
    }
    // The finder's tally is cumulative, so only the difference is new: 120 tested with 100 seen
    // adds 20.
    const std::uint64_t lines = finder_->linesTested() - findLinesSeen_;
    if (lines > 0) {
      context.counters[Counter::linesSearched] += lines;
      // Where every line is a record, the lines passed are the records searched.
      if (!framing_.multiLine) context.counters[Counter::recordsSearched] += lines;
      context.regexLimit.noteTested(lines);
      findLinesSeen_ = finder_->linesTested();
    }
    switch (state) {
      case FinderState::found:
        // A hit whose line met a busy source is counted once and stored when the step comes again.
        if (!hitPending_) {
          ++context.counters[Counter::matches];
          hitPending_ = true;
          // A refused slot means the match is counted but not stored, so the totals go on past the
          // last stored hit.
          hitStored_ = !context.takeResultSlot();
        }
        if (!hitStored_) {
          // Must come before the store, which asks for the line's number: the numbering may depend
          // on the line counts the finder hands over.
          finder_->handHeldLineEnds();
          if (auto ended = storeFoundHit(context, finder_->matchBegin(), finder_->matchEnd())) return *ended;
        }
        hitPending_ = false;
        // A match has a cost even when no bytes were passed, so a line full of matches still uses
        // up the slice.
        spent += kMinLineCost;
        finder_->continueAfterMatch();
        break;
      case FinderState::exhausted:
        if (dataEnd_ > findAccounted_) context.counters[Counter::bytesSearched] += dataEnd_ - findAccounted_;
        findAccounted_ = dataEnd_;
        return ScanOutcome::done;
      case FinderState::cancelled:
        return ScanOutcome::more;
      case FinderState::waiting:
        resumeDelayMs = static_cast<std::uint64_t>(finder_->retryAfterMs());
        return ScanOutcome::wait;
      case FinderState::failed:
        // Only a match over the regular-expression limit is survivable: its line is counted and
        // skipped, unless the tally calls for the whole search to stop. Other failures end the
        // scan.
        if (!finder_->regexLimitHit()) {
          return fail(finder_->errorText().empty() ? std::u16string(kFileChangedReason)
                                                   : u": " + finder_->errorText());
        }
        ++context.counters[Counter::linesOverRegexLimit];
        if (context.regexLimit.noteOverLimit()) return ScanOutcome::tooExpensive;
        finder_->skipFailedLine();
        // The tally has counted the skipped line as tested already.
        findLinesSeen_ = finder_->linesTested();
        break;
      case FinderState::ready:
        break;
    }
  }
}

std::optional<ScanOutcome> FileScan::storeFoundHit(ScanContext& context, std::uint64_t begin,
                                                   std::uint64_t end) {
  // Most hit lines lie in the bytes the finder read: framed there, a hit reads no block of its own.
  const std::span<const std::uint8_t> held = finder_->heldBytes();
  const std::optional<LineExtent> heldLine = scanner_.heldLineHolding(begin, held, finder_->heldStart());
  Result<std::uint64_t> lineStart =
      heldLine ? Result<std::uint64_t>(heldLine->start) : scanner_.lineStartOf(begin);
  if (!lineStart) return failRead(lineStart.error());
  // Further hits on the same line reuse its decoded text, offsets, record start and time.
  if (*lineStart != hitLineStart_) {
    std::span<const std::uint8_t> hitBytes;
    if (heldLine) {
      // The span is relative to the held bytes: held from 8,000, a line from 8,200 to 8,260 is the
      // 60 bytes at 200.
      hitBytes = held.subspan(heldLine->start - finder_->heldStart(), heldLine->contentEnd - heldLine->start);
    } else {
      auto extent = scanner_.lineAt(*lineStart);
      if (!extent) return failRead(extent.error());
      // The line may run on past the data end fixed for the search; what lies beyond is not read.
      const std::uint64_t contentEnd = std::min(extent->contentEnd, dataEnd_);
      if (auto read = scanner_.readBytes(*lineStart, contentEnd, lineBytes_); !read) {
        return failRead(read.error());
      }
      hitBytes = lineBytes_;
    }
    lineText_.clear();
    offsets_.clear();
    decodeLineBytes(scanner_.encoding(), hitBytes, lineText_, &offsets_);
    offsetsOf_ = *lineStart;
    auto recordStart = recordStartBefore(*lineStart, lineText_);
    if (!recordStart) return failRead(recordStart.error());
    hitRecordStart_ = *recordStart;
    if (hitRecordStart_ == *lineStart) {
      hitTime_ = timeOfFirstLine(lineText_);
    } else {
      // The record's first line goes into local buffers, because `lineText_` and `offsets_` must
      // stay the hit line's for the excerpt below.
      auto first = scanner_.lineAt(hitRecordStart_);
      if (!first) return failRead(first.error());
      std::vector<std::uint8_t> bytes;
      if (auto read = scanner_.readBytes(hitRecordStart_, first->contentEnd, bytes); !read) {
        return failRead(read.error());
      }
      std::u16string text;
      decodeLineBytes(scanner_.encoding(), bytes, text);
      hitTime_ = timeOfFirstLine(text);
    }
    // Set last: after a failed or busy read above, the line is not taken for known and is worked
    // out again.
    hitLineStart_ = *lineStart;
  }
  // Gives the first unit at or after a byte. For UTF-8 "é=x" the offsets are 0, 2, 3, so byte 2
  // gives unit 1.
  const auto unitOf = [&](std::uint64_t byte) {
    const auto offset = static_cast<std::uint32_t>(byte - *lineStart);
    return static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) -
                                    offsets_.begin());
  };
  Stored hit;
  hit.source = ledgerIndex_;
  hit.textId = context.sourceTable->addText(lineExcerpt(lineText_, unitOf(begin), false));
  hit.begin = begin;
  hit.end = end;
  hit.lineStart = *lineStart;
  hit.line = lineNumberOf(*lineStart);
  hit.recordStart = hitRecordStart_;
  hit.exact = true;
  hit.time = hitTime_;
  context.batch.push_back(hit);
  return std::nullopt;
}

// Steps back over the lines the format says continue a record, within the framing's limits.
Result<std::uint64_t> FileScan::recordStartBefore(std::uint64_t lineStart, std::u16string_view lineText) {
  if (!framing_.multiLine) return lineStart;
  std::uint64_t start = lineStart;
  std::u16string later(lineText);
  std::u16string earlier;
  std::vector<std::uint8_t> bytes;
  std::uint64_t lines = 1;
  std::uint64_t recordBytes = lineText.size();
  // `lines` includes the hit's own line, so a limit of 3 allows two steps back.
  while (lines < framing_.maxLines && start > scanner_.dataStart()) {
    auto previous = scanner_.prevLineStart(start);
    if (!previous) return previous.error();
    // Without progress the loop would not end.
    if (*previous >= start) break;
    if (auto read = scanner_.readBytes(*previous, start, bytes); !read) return read.error();
    recordBytes += bytes.size();
    // The line that would exceed the limit is left out: at 900 of 1,000 bytes, a 150-byte line
    // before makes the record start where it stands.
    if (recordBytes > framing_.maxBytes) break;
    auto extent = scanner_.lineAt(*previous);
    if (!extent) return extent.error();
    // The read ran up to the next line so that the terminator counts towards the limit; the
    // framing test gets the content alone.
    bytes.resize(extent->contentEnd - *previous);
    earlier.clear();
    decodeLineBytes(scanner_.encoding(), bytes, earlier);
    // When `later` does not continue `earlier` it opens the record, and `start` already points at
    // it.
    if (!format_->continuesRecord(later, earlier)) break;
    start = *previous;
    later.swap(earlier);
    ++lines;
  }
  return start;
}

}  // namespace qv::scan
