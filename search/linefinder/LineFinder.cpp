#include "search/linefinder/LineFinder.h"

#include <algorithm>
#include <memory>
#include <span>

#include "core/regex/Regex.h"
#include "core/text/utf/Utf.h"
#include "search/filescan/LineRun.h"
#include "search/matchers/AsciiCommonness.h"
#include "search/matchers/SearchTextBytes.h"
#include "sources/archive/BusyRead.h"
#include "sources/lines/LineBreaks.h"

namespace qv {

namespace {

constexpr std::uint64_t kMinStepBudget = 4'096;
constexpr std::uint64_t kMaxWindowBytes = 1 << 20;
// Forwards in byte mode: small enough that the copy the read makes is still in the processor's cache
// when the needle is sought in it.
constexpr std::uint64_t kForwardReadBytes = 256 << 10;
// The bytes read are sought in and their line ends counted a piece of this size at a time: the count
// then reads what the search just brought into the first-level cache, not the read's copy again from the
// second level.
constexpr std::uint64_t kSearchPieceBytes = 16 << 10;
// Byte mode forward: line ends of at most this many bytes are counted a byte at a time.
constexpr std::uint64_t kWalkedBytes = 32;
// Every line costs at least this much of a budget, so that a budget bounds lines as well as bytes.
constexpr std::uint64_t kMinLineCharge = 64;
// `position` of a backward search that has passed the first line.
constexpr std::uint64_t kBeforeData = ~std::uint64_t{0};

constexpr std::u16string_view kEmptyQueryText = u"Empty search text";
constexpr std::u16string_view kFileChanged = u"The file changed while searching";
// What a map of the file found, and a read would have reported as a short read.
constexpr const char* kMappedFileCut = "LineFinder: the mapped file was cut";

// Why a find failed, as the find's status says it.
std::u16string matchFailureText(const Error& error) {
  return error.kind == ErrorKind::FileChanged ? std::u16string(kFileChanged) : qv::errorText(error);
}

}  // namespace

LineFinder::LineFinder(ByteSource& source, Params params)
    : source_(source),
      params_(std::move(params)),
      cache_(&source, params_.blockSize, params_.blocksKept),
      scanner_(cache_, params_.lineLimit) {
  params_.end = scanner_.reset(params_.encoding, params_.end);
}

FinderState LineFinder::prepare() {
  const SearchQuery& query = params_.query;
  if (query.text.empty()) {
    errorText_ = kEmptyQueryText;
    return state_ = FinderState::failed;
  }
  if (!query.regex && !query.fieldCondition && (query.matchCase || isAsciiText(query.text))) {
    auto bytes = encodeSearchText(query.text, params_.encoding);
    if (bytes && !bytes->empty()) {
      needle_ = Needle(*bytes, !query.matchCase);
      byteMode_ = true;
      lineFeed_ = encodeSearchText(u"\n", params_.encoding).value_or(std::vector<std::uint8_t>());
      carriageReturn_ = encodeSearchText(u"\r", params_.encoding).value_or(std::vector<std::uint8_t>());
      countedLineEnd_ = countedTo_ = params_.start;
      lastWasCr_ = false;
      byteLineEnds_ = scanner_.unitSize() == 1 && lineFeed_.size() == 1 && lineFeed_[0] == linebreaks::kLf &&
                      carriageReturn_.size() == 1 && carriageReturn_[0] == linebreaks::kCr;
      // A map of a file cut meanwhile reads as zeros past the cut: a needle without a zero byte finds
      // nothing there, and neither is a line end, so what the search reports of it is the file's.
      mapsAhead_ = byteLineEnds_ && std::find(bytes->begin(), bytes->end(), 0) == bytes->end();
    }
  }
  if (!byteMode_) {
    auto made = makeTextMatcher(query, params_.format);
    if (!made) {
      errorText_ = made.problem();
      return state_ = FinderState::failed;
    }
    matcher_ = std::move(*made);
    // Every match of a case-sensitive regular expression begins with its literal prefix and holds its
    // other literals: in UTF-8 they are sought in the raw bytes, as the search's query path seeks them,
    // and lines without one of them are passed over undecoded.
    if (params_.encoding.kind == EncodingKind::Utf8) literals_ = makeQueryByteFilter(query);
    if (literals_) lookahead_.emplace(*literals_);
  }
  const std::uint64_t dataStart = scanner_.dataStart();
  if (dataStart >= params_.end) return state_ = FinderState::exhausted;
  params_.start = std::clamp(params_.start, dataStart, params_.end);
  position_ = params_.start;
  limit_ = params_.direction == SearchDirection::next ? params_.end : dataStart;
  // Matcher mode's start is moved to its line's start by the first step: that reads the source.
  startLocated_ = byteMode_;
  return state_ = FinderState::ready;
}

// Matcher mode tests whole lines: it begins at the line that holds the start (backwards, the byte
// before it).
FinderState LineFinder::prepareMatcherStart() {
  const bool backward = params_.direction == SearchDirection::previous;
  if (backward && params_.start == scanner_.dataStart()) return state_ = FinderState::ready;
  const std::uint64_t holding = backward ? params_.start - 1 : params_.start;
  if (holding >= params_.end) {
    position_ = params_.end;
    return state_ = FinderState::ready;
  }
  auto lineStart = scanner_.lineStartOf(holding);
  if (!lineStart) {
    readFailed(lineStart.error());
    return state_;
  }
  auto whole = wholeLineAt(*lineStart);
  if (!whole) {
    readFailed(whole.error());
    return state_;
  }
  position_ = whole->start;
  return state_ = FinderState::ready;
}

FinderState LineFinder::step(std::uint64_t budget, const std::atomic<bool>* cancel) {
  if (state_ == FinderState::waiting) state_ = FinderState::ready;
  if (state_ != FinderState::ready) return state_;
  retryAfterMs_ = 0;
  waitingForReader_ = false;
  if (cancel && cancel->load()) return state_ = FinderState::cancelled;
  if (!startLocated_) {
    if (prepareMatcherStart() != FinderState::ready) return state_;
    startLocated_ = true;
  }
  budget = std::max(budget, kMinStepBudget);
  const bool forward = params_.direction == SearchDirection::next;
  stop_ = cancel;
  if (byteMode_) {
    forward ? stepBytesForward(budget) : stepBytesBackward(budget);
    // A match's line numbers are asked for only where its hit is kept: the counts run on past it.
    if (state_ != FinderState::found) handHeldLineEnds();
  } else {
    forward ? stepLinesForward(budget) : stepLinesBackward(budget);
  }
  stop_ = nullptr;
  return state_;
}

bool LineFinder::handLineEnds(LineEndSink sink) {
  if (!byteMode_ || !byteLineEnds_ || params_.query.wrap || params_.direction != SearchDirection::next)
    return false;
  lineEndSink_ = std::move(sink);
  return true;
}

void LineFinder::handHeldLineEnds() {
  if (!countHeld_) return;
  countHeld_ = false;
  // The counts held lie in the bytes held: they are handed on before those are read anew.
  const std::size_t length = heldCount_.to - heldCount_.from;
  const std::size_t last = linebreaks::findLastTerminator(aheadData_ + (heldCount_.from - aheadStart_),
                                                          length, linebreaks::UnitOrder::Byte);
  if (last < length) {
    heldCount_.lastLineEnd = heldCount_.from + last + 1;
    countedLineEnd_ = std::max(countedLineEnd_, heldCount_.lastLineEnd);
  }
  if (lineEndSink_) lineEndSink_(heldCount_);
}

FinderState LineFinder::continueAfterMatch() {
  if (state_ != FinderState::found || params_.direction != SearchDirection::next || params_.query.wrap) {
    return state_;
  }
  params_.start = std::min(std::max(matchEnd_, matchBegin_ + 1), limit_);
  // Matcher mode tests the match's line again, from the new start.
  if (byteMode_) position_ = params_.start;
  return state_ = FinderState::ready;
}

FinderState LineFinder::skipFailedLine() {
  if (state_ != FinderState::failed || !regexLimitHit_ || byteMode_ ||
      params_.direction != SearchDirection::next) {
    return state_;
  }
  auto extent = wholeLineAt(position_);
  if (!extent) return state_;
  position_ = extent->nextStart > position_ ? extent->nextStart : params_.end;
  if (endsLine(*extent)) ++linesTested_;
  errorText_.clear();
  regexLimitHit_ = false;
  return state_ = FinderState::ready;
}

void LineFinder::stepBytesForward(std::uint64_t& budget) {
  const std::uint64_t dataStart = scanner_.dataStart();
  while (state_ == FinderState::ready && budget > 0) {
    if (position_ >= limit_) {
      // Whether the last line has its end is known once the last line end counted is.
      handHeldLineEnds();
      if (!mappedAhead_.release()) {
        fail(makeError(ErrorKind::FileChanged, kMappedFileCut));
        return;
      }
      if (params_.query.wrap && !wrapped_ && params_.start > dataStart) {
        wrapped_ = true;
        limit_ = params_.start;
        position_ = dataStart;
        continue;
      }
      // The last line of the data, when no line end closed it.
      if (!wrapped_ && limit_ == params_.end && countedLineEnd_ < params_.end) {
        ++linesTested_;
        countedLineEnd_ = params_.end;
      }
      state_ = FinderState::exhausted;
      return;
    }
    std::uint64_t windowEnd = std::min(position_ + std::min(budget, kMaxWindowBytes), limit_);
    // A window ends on a code unit's boundary: a unit cut by its end would be left to neither window's
    // count of line ends.
    const std::uint64_t unit = scanner_.unitSize();
    if (const std::uint64_t cut = (windowEnd - dataStart) % unit; cut != 0 && windowEnd < limit_) {
      windowEnd = windowEnd - cut > position_ ? windowEnd - cut : std::min(windowEnd + unit - cut, limit_);
    }
    const std::optional<std::uint64_t> hit = forwardHit(needle_, position_, windowEnd);
    if (state_ != FinderState::ready) return;
    if (hit) {
      matchBegin_ = *hit;
      matchEnd_ = *hit + needle_.size();
      state_ = FinderState::found;
      return;
    }
    const std::uint64_t length = windowEnd - position_;
    bytesExamined_ += length;
    budget -= std::min(budget, length);
    position_ = windowEnd;
  }
}

// Read straight from the source in pieces of at most the block size, not through the block cache: copying
// 1 MiB blocks into it cost more than the search. Each piece reads the needle's length - 1 bytes beyond
// it, so that an occurrence across two pieces, or across the window's end, is read whole; the bytes held
// are searched first, so that a search continued after a match does not read them again.
std::optional<std::uint64_t> LineFinder::forwardHit(const Needle& needle, std::uint64_t windowStart,
                                                    std::uint64_t windowEnd) {
  const std::uint64_t overlap = needle.size() - 1;
  const std::uint64_t piece = std::min(cache_.blockSize(), kForwardReadBytes);
  const std::uint64_t unit = scanner_.unitSize();
  const bool fusable = byteLineEnds_ && !wrapped_ && Needle::countsLineFeeds();
  for (std::uint64_t at = windowStart; at < windowEnd;) {
    const std::uint64_t heldEnd = aheadStart_ + aheadLength_;
    // Where an occurrence can begin and still lie wholly in the bytes held.
    const std::uint64_t searchable = heldEnd == params_.end ? heldEnd : heldEnd - std::min(heldEnd, overlap);
    if (aheadLength_ == 0 || at < aheadStart_ || at >= searchable) {
      // A search gone on after a match that reached past the bytes held reads the match again, so that
      // the line ends in it are counted.
      const std::uint64_t from = countedTo_ < at && at - countedTo_ <= needle.size() ? countedTo_ : at;
      if (!readAhead(from, std::min(at + piece + overlap, params_.end))) return std::nullopt;
      continue;
    }
    const std::uint64_t candidatesEnd = std::min(searchable, windowEnd);
    for (; at < candidatesEnd;) {
      // Text without a CR so far has its line feeds summed by the search itself, in the bytes it loads:
      // a count of its own would read every piece again, and the search goes on to the end of what it
      // may search at once.
      const bool fused = fusable && !textCr_;
      // A piece ends on a code unit's boundary, so that the count of the next one starts on a whole unit.
      std::uint64_t pieceEnd = fused ? candidatesEnd : at + kSearchPieceBytes;
      pieceEnd -= (pieceEnd - scanner_.dataStart()) % unit;
      pieceEnd = std::min(pieceEnd, candidatesEnd);
      const std::uint64_t bytesEnd = std::min(heldEnd, pieceEnd + overlap);
      const std::span<const std::uint8_t> bytes(aheadData_ + (at - aheadStart_), bytesEnd - at);
      if (fused) {
        Needle::LineFeeds feeds;
        const std::optional<std::size_t> found = needle.find(bytes, 0, misses_, pieceEnd - at, feeds);
        const std::optional<std::uint64_t> hit =
            found && at + *found < pieceEnd ? std::optional<std::uint64_t>(at + *found) : std::nullopt;
        countLineEnds(at, hit.value_or(pieceEnd), {at, at + feeds.end, feeds.count, feeds.sawCr});
        if (hit) return hit;
        at = pieceEnd;
        continue;
      }
      const std::optional<std::uint64_t> hit = alignedHit(needle, bytes, at, pieceEnd, false);
      countLineEnds(at, hit.value_or(pieceEnd));
      if (hit) return hit;
      at = pieceEnd;
    }
  }
  return std::nullopt;
}

bool LineFinder::readAhead(std::uint64_t from, std::uint64_t to) {
  handHeldLineEnds();
  const std::uint64_t length = to - from;
  aheadLength_ = 0;
  // Bytes the source holds already (a small file's sample) are searched where they lie, not copied.
  if (const std::span<const std::uint8_t> held = source_.heldBytes(from, length);
      length > 0 && held.size() == length) {
    aheadData_ = held.data();
    aheadStart_ = from;
    aheadLength_ = length;
    return true;
  }
  if (mapsAhead_) {
    std::span<const std::uint8_t> mapped;
    if (!mappedAhead_.take(source_.mappableHandle(), from, to, params_.end, needle_.size() - 1, mapped)) {
      fail(makeError(ErrorKind::FileChanged, kMappedFileCut));
      return false;
    }
    if (!mapped.empty()) {
      aheadData_ = mapped.data();
      aheadStart_ = from;
      aheadLength_ = mapped.size();
      return true;
    }
  }
  if (length > ahead_.capacity()) ahead_.reserve(length);
  std::uint8_t* const place = ahead_.placeFor(from);
  aheadData_ = place;
  auto read = source_.readAt(from, std::span(place, length));
  if (!read) {
    readFailed(read.error());
    return false;
  }
  if (*read < length) {
    fail(makeError(ErrorKind::FileChanged, "LineFinder: short read"));
    return false;
  }
  aheadStart_ = from;
  aheadLength_ = length;
  return true;
}

void LineFinder::stepBytesBackward(std::uint64_t& budget) {
  while (state_ == FinderState::ready && budget > 0) {
    if (position_ <= limit_) {
      if (params_.query.wrap && !wrapped_ && params_.start < params_.end) {
        wrapped_ = true;
        limit_ = params_.start;
        position_ = params_.end;
        continue;
      }
      state_ = FinderState::exhausted;
      return;
    }
    const std::uint64_t reach = std::min({budget, kMaxWindowBytes, position_});
    const std::uint64_t windowStart = std::max(limit_, position_ - reach);
    if (!readWindow(windowStart, std::min(position_ + needle_.size() - 1, params_.end))) return;
    const std::span<const std::uint8_t> bytes(window_.data() + (windowStart - windowStart_),
                                              window_.size() - (windowStart - windowStart_));
    if (auto hit = alignedHit(needle_, bytes, windowStart, position_, true)) {
      matchBegin_ = *hit;
      matchEnd_ = *hit + needle_.size();
      state_ = FinderState::found;
      return;
    }
    const std::uint64_t length = position_ - windowStart;
    bytesExamined_ += length;
    budget -= std::min(budget, length);
    position_ = windowStart;
  }
}

// A window already held is not read again, so that a search continued after a match inside it costs
// no read.
bool LineFinder::readWindow(std::uint64_t from, std::uint64_t to) {
  if (from >= windowStart_ && to <= windowStart_ + window_.size()) return true;
  window_.resize(to - from);
  auto copied = cache_.read(from, window_, params_.end);
  if (!copied) {
    // Nothing is held: a window read again after a busy answer is not taken for the one held.
    window_.clear();
    readFailed(copied.error());
    return false;
  }
  if (*copied < window_.size()) {
    window_.clear();
    fail(makeError(ErrorKind::FileChanged, "LineFinder: short read"));
    return false;
  }
  windowStart_ = from;
  return true;
}

// The first (or the last) occurrence in `bytes`, which hold the data from `bytesStart` on, that begins
// before `windowEnd` on a code-unit boundary.
std::optional<std::uint64_t> LineFinder::alignedHit(const Needle& needle, std::span<const std::uint8_t> bytes,
                                                    std::uint64_t bytesStart, std::uint64_t windowEnd,
                                                    bool last) {
  const std::uint64_t unit = scanner_.unitSize();
  std::optional<std::uint64_t> answer;
  for (auto hit = needle.find(bytes, 0, misses_); hit; hit = needle.find(bytes, *hit + 1, misses_)) {
    const std::uint64_t at = bytesStart + *hit;
    if (at >= windowEnd) break;
    if ((at - scanner_.dataStart()) % unit != 0) continue;
    answer = at;
    if (!last) break;
  }
  return answer;
}

void LineFinder::stepLinesForward(std::uint64_t& budget) {
  const std::uint64_t dataStart = scanner_.dataStart();
  while (state_ == FinderState::ready && budget > 0) {
    if (stop_ && stop_->load()) {
      state_ = FinderState::cancelled;
      return;
    }
    if (position_ >= params_.end || (wrapped_ && position_ >= params_.start)) {
      if (params_.query.wrap && !wrapped_ && dataStart < params_.start) {
        wrapped_ = true;
        position_ = dataStart;
        aheadLength_ = 0;  // the literals are sought again from the data start
        continue;
      }
      state_ = FinderState::exhausted;
      return;
    }
    Line line;
    if (literals_) {
      if (!passLinesWithoutLiterals(budget)) return;
      if (budget == 0 || position_ >= params_.end || (wrapped_ && position_ >= params_.start)) continue;
      // A line that holds every literal is read from the bytes held when it lies wholly in them.
      LineExtent held;
      if (heldLine(held)) {
        decodeLine({aheadData_ + (held.start - aheadStart_), held.contentEnd - held.start}, held, line);
      } else if (state_ != FinderState::ready || !loadLine(position_, line)) {
        return;
      }
    } else if (!loadLine(position_, line)) {
      return;
    }
    // A search continued after a match at the end of this line's text has nothing left in it: an empty
    // match there would be found again and again.
    const std::uint64_t searchFrom =
        wrapped_ ? line.extent.start : std::max(params_.start, line.extent.start);
    if (searchFrom > line.extent.contentEnd) {
      charge(line, budget);
      position_ = line.extent.nextStart > position_ ? line.extent.nextStart : params_.end;
      continue;
    }
    auto match = matcher_->find(lineText_, unitAtByte(line, searchFrom));
    if (!match) {
      failMatcher(match.error());
      return;
    }
    if (match->found && !(wrapped_ && byteOfUnit(line, match->begin) >= params_.start)) {
      foundInLine(line, *match);
      return;
    }
    charge(line, budget);
    position_ = line.extent.nextStart > position_ ? line.extent.nextStart : params_.end;
  }
}

// Passes over the run of whole lines from `position` that lack one of the literals, by their ends alone,
// as tested lines without a match, reading on while the run reaches the end of the bytes held; false on a
// failure. The line it stops at holds every literal, reaches past what is sought, is cut at the line
// limit or is longer than the bytes read at once.
bool LineFinder::passLinesWithoutLiterals(std::uint64_t& budget) {
  // A match of the first pass begins before the end, one after wrapping before the start position.
  const std::uint64_t soughtEnd = wrapped_ ? params_.start : params_.end;
  while (budget > 0 && position_ < soughtEnd) {
    if (aheadLength_ == 0 || position_ < aheadStart_ || position_ >= aheadStart_ + aheadLength_) {
      if (!readAhead(position_, std::min(position_ + kForwardReadBytes, params_.end))) return false;
      lookahead_->reset({aheadData_, aheadLength_});
    }
    const std::size_t offset = position_ - aheadStart_;
    const std::size_t reach = lookahead_->reach(offset);
    scan::LineRunLimits limits;
    limits.before = reach == NeedleLookahead::kNowhere ? reach : reach - offset;
    limits.maxContent = params_.lineLimit;
    limits.minCost = kMinLineCharge;
    limits.budget = budget;
    const std::size_t size = std::min(aheadStart_ + aheadLength_, soughtEnd) - position_;
    const scan::LineRun run = scan::wholeLinesBefore(aheadData_ + offset, size, limits);
    bytesExamined_ += run.bytes;
    linesTested_ += run.lines;
    budget -= std::min(budget, run.cost);
    position_ += run.bytes;
    if (budget == 0 || position_ >= soughtEnd) return true;
    LineExtent extent;
    const bool held = heldLine(extent);
    if (state_ != FinderState::ready) return false;
    if (held || position_ == aheadStart_ || aheadStart_ + aheadLength_ >= params_.end) return true;
    // The next line is not wholly held: the bytes are read on from its start.
    aheadLength_ = 0;
  }
  return true;
}

// The line at `position` as the line scanner frames it, when its text and its end lie in the bytes held;
// a line cut at the line limit is left to the scanner. The break is stepped over as the scanner steps
// over it: a CR whose LF is not held yet is read on through the scanner. False as well
// when that read fails, which then sets the state.
bool LineFinder::heldLine(LineExtent& extent) {
  const std::uint64_t heldEnd = aheadStart_ + aheadLength_;
  if (aheadLength_ == 0 || position_ < aheadStart_ || position_ >= heldEnd) return false;
  const std::uint64_t available = heldEnd - position_;
  const std::uint64_t reach = std::min(params_.lineLimit + 1, params_.end - position_);
  const std::uint64_t look = std::min(reach, available);
  const std::uint8_t* at = aheadData_ + (position_ - aheadStart_);
  const std::size_t found = scan::findByteTerminator(at, look);
  extent.start = position_;
  if (found < look) {
    extent.contentEnd = position_ + found;
    auto lineBreak = scanner_.breakAt(extent.contentEnd, {aheadData_, aheadLength_}, aheadStart_);
    if (!lineBreak) {
      readFailed(lineBreak.error());
      return false;
    }
    extent.nextStart = lineBreak->end;
    return true;
  }
  if (available < reach || params_.end - position_ > params_.lineLimit) return false;
  extent.contentEnd = extent.nextStart = params_.end;
  return true;
}

void LineFinder::stepLinesBackward(std::uint64_t& budget) {
  const std::uint64_t dataStart = scanner_.dataStart();
  while (state_ == FinderState::ready && budget > 0) {
    if (stop_ && stop_->load()) {
      state_ = FinderState::cancelled;
      return;
    }
    if (position_ == kBeforeData || (!wrapped_ && params_.start == dataStart)) {
      if (params_.query.wrap && !wrapped_ && params_.start < params_.end) {
        auto last = scanner_.lastLineStart();
        if (!last) return readFailed(last.error());
        wrapped_ = true;
        position_ = *last;
        continue;
      }
      state_ = FinderState::exhausted;
      return;
    }
    Line line;
    if (!loadLine(position_, line)) return;
    if (wrapped_ && line.extent.nextStart <= params_.start) {
      state_ = FinderState::exhausted;
      return;
    }
    // A start beyond the line's text (on or after its terminator) lets a match begin at the text's end,
    // where the only match possible is an empty one.
    const std::size_t before =
        wrapped_ || params_.start > line.extent.contentEnd ? line.units + 1 : unitAtByte(line, params_.start);
    auto match = matcher_->findLast(lineText_, before);
    if (!match) {
      failMatcher(match.error());
      return;
    }
    if (match->found && !(wrapped_ && byteOfUnit(line, match->begin) < params_.start)) {
      foundInLine(line, *match);
      return;
    }
    // The line before is found before this one is charged: a busy read tests this line again.
    std::uint64_t next = kBeforeData;
    if (line.extent.start > dataStart) {
      auto previous = scanner_.prevLineStart(line.extent.start);
      if (!previous) return readFailed(previous.error());
      next = *previous;
    }
    charge(line, budget);
    position_ = next;
  }
}

Result<LineExtent> LineFinder::wholeLineAt(std::uint64_t start) {
  auto piece = scanner_.lineAt(start);
  if (!piece) return piece.error();
  LineExtent whole = *piece;
  while (whole.start > scanner_.dataStart()) {
    auto inside = scanner_.continuesLine(whole.start);
    if (!inside) return inside.error();
    if (!*inside) break;
    auto previous = scanner_.prevLineStart(whole.start);
    if (!previous) return previous.error();
    if (*previous >= whole.start || piece->contentEnd - *previous > kWholeLineBytes) return *piece;
    whole.start = *previous;
  }
  while (whole.nextStart == whole.contentEnd && whole.nextStart < params_.end) {
    auto next = scanner_.lineAt(whole.nextStart);
    if (!next) return next.error();
    if (next->nextStart <= whole.nextStart || next->contentEnd - whole.start > kWholeLineBytes) return *piece;
    whole.contentEnd = next->contentEnd;
    whole.nextStart = next->nextStart;
  }
  return whole;
}

bool LineFinder::loadLine(std::uint64_t start, Line& line) {
  auto extent = wholeLineAt(start);
  if (!extent) {
    readFailed(extent.error());
    return false;
  }
  // A search continued after a match tests the same line again: a long line is not read and decoded
  // once for each of its matches.
  if (decodedShrinkCount_ && *decodedShrinkCount_ == scanner_.shrinkCount() && decodedExtent_ == *extent) {
    line.extent = *extent;
    line.units = lineText_.size();
    return true;
  }
  auto read = scanner_.readBytes(extent->start, extent->contentEnd, lineBytes_);
  if (!read) {
    readFailed(read.error());
    return false;
  }
  if (lineBytes_.size() != extent->contentEnd - extent->start) {
    fail(makeError(ErrorKind::FileChanged, "LineFinder: short line"));
    return false;
  }
  decodeLine(lineBytes_, *extent, line);
  return true;
}

void LineFinder::decodeLine(std::span<const std::uint8_t> bytes, const LineExtent& extent, Line& line) {
  lineText_.clear();
  lineOffsets_.clear();
  decodeLineBytes(params_.encoding, bytes, lineText_, &lineOffsets_);
  line.extent = extent;
  line.units = lineText_.size();
  decodedExtent_ = extent;
  decodedShrinkCount_ = scanner_.shrinkCount();
}

// The first unit whose character starts at or after the byte position.
std::size_t LineFinder::unitAtByte(const Line& line, std::uint64_t position) const {
  const std::uint64_t offset = position - line.extent.start;
  return static_cast<std::size_t>(std::lower_bound(lineOffsets_.begin(), lineOffsets_.end(), offset,
                                                   [](std::uint32_t a, std::uint64_t b) { return a < b; }) -
                                  lineOffsets_.begin());
}

std::uint64_t LineFinder::byteOfUnit(const Line& line, std::uint64_t unit) const {
  return unit < lineOffsets_.size() ? line.extent.start + lineOffsets_[unit] : line.extent.contentEnd;
}

void LineFinder::countLineEnds(std::uint64_t from, std::uint64_t to, const FedLineFeeds& fed) {
  const std::size_t unit = scanner_.unitSize();
  // A window read again after a busy source passes bytes already counted; a search gone on after a
  // match counts the match's bytes, still held, so that the count runs on unbroken.
  const bool goesOn = from <= countedTo_ || countedTo_ >= aheadStart_;
  from = goesOn ? countedTo_ : from;
  if (wrapped_ || lineFeed_.size() != unit || carriageReturn_.size() != unit || from >= to) return;
  countedTo_ = to;
  const std::uint64_t heldEnd = aheadStart_ + aheadLength_;
  const auto unitAt = [&](std::uint64_t at, const std::vector<std::uint8_t>& mark) {
    return std::equal(mark.begin(), mark.end(), aheadData_ + (at - aheadStart_));
  };
  if (unit == 1 && lineFeed_[0] == linebreaks::kLf && carriageReturn_[0] == linebreaks::kCr) {
    // Counted a vector at a time, in the bytes the byte search just passed: a call per line would cost
    // more than the search. A CR counts where it stands and the LF of its pair not again, also when the
    // pair is split between two reads; a read that does not go on from the last one starts a line.
    if (!goesOn) lastWasCr_ = false;
    const bool afterCr = lastWasCr_;
    const auto counted = [&](std::uint64_t a, std::uint64_t b) {
      const std::uint8_t* bytes = aheadData_ + (a - aheadStart_);
      // Mostly the bytes of the match gone on after, or none: walked, with no vector set up for them.
      if (b - a <= kWalkedBytes)
        return linebreaks::walkLineEnds(bytes, b - a, linebreaks::UnitOrder::Byte, lastWasCr_);
      return linebreaks::countLineEnds(bytes, b - a, linebreaks::UnitOrder::Byte, lastWasCr_, textCr_);
    };
    std::uint64_t lineEnds = 0;
    if (!fed.sawCr && fed.from >= from && fed.to <= to && fed.from < fed.to) {
      // Counted before them: the bytes of a match the search went on after. An LF first in the fed bytes
      // would end no line after a CR just before them: they are counted again then.
      lineEnds = counted(from, fed.from);
      lineEnds += lastWasCr_ ? counted(fed.from, to) : fed.count + counted(fed.to, to);
    } else {
      lineEnds = counted(from, to);
    }
    linesTested_ += lineEnds;
    if (countHeld_ && heldCount_.to == from && heldCount_.endsInCr == afterCr) {
      heldCount_.to = to;
      heldCount_.lineEnds += lineEnds;
      heldCount_.endsInCr = lastWasCr_;
      return;
    }
    handHeldLineEnds();
    heldCount_ = {from, to, lineEnds, afterCr, lastWasCr_, 0};
    countHeld_ = true;
    return;
  }
  // Line ends fall on code-unit boundaries counted from the data start.
  std::uint64_t at = from + (unit - (from - scanner_.dataStart()) % unit) % unit;
  for (; at + unit <= to; at += unit) {
    const std::uint8_t first = aheadData_[at - aheadStart_];
    if (first != lineFeed_[0] && first != carriageReturn_[0]) continue;
    if (unitAt(at, lineFeed_)) {
      ++linesTested_;
      countedLineEnd_ = at + unit;
    } else if (unitAt(at, carriageReturn_)) {
      // A CR LF ends one line, at its LF; a CR whose next unit is not read yet is left to that LF, so
      // that a pair across two reads is never counted twice.
      const std::uint64_t next = at + unit;
      const bool lone = next >= params_.end || (next + unit <= heldEnd && !unitAt(next, lineFeed_));
      if (lone) {
        ++linesTested_;
        countedLineEnd_ = next;
      }
    }
  }
}

// A line longer than the line limit comes in pieces, each but the last without a terminator: the line
// counts once, with its last piece.
bool LineFinder::endsLine(const LineExtent& extent) const {
  return extent.nextStart > extent.contentEnd || extent.nextStart >= params_.end;
}

void LineFinder::charge(const Line& line, std::uint64_t& budget) {
  const std::uint64_t length = line.extent.nextStart - line.extent.start;
  bytesExamined_ += length;
  if (endsLine(line.extent)) ++linesTested_;
  budget -= std::min(budget, std::max(length, kMinLineCharge));
}

void LineFinder::foundInLine(const Line& line, const TextMatch& match) {
  matchBegin_ = byteOfUnit(line, match.begin);
  matchEnd_ = byteOfUnit(line, match.end);
  // An empty match (a field condition met by an empty line, or by an empty value at a line's end) spans
  // the line break, so that a view marks the line and a search continued from the match's end goes on
  // at the next line instead of finding the same place again.
  if (matchEnd_ == matchBegin_ && matchBegin_ == line.extent.contentEnd) matchEnd_ = line.extent.nextStart;
  state_ = FinderState::found;
}

void LineFinder::fail(const Error& error) {
  if (error.kind == ErrorKind::Cancelled) {
    state_ = FinderState::cancelled;
    return;
  }
  state_ = FinderState::failed;
  if (errorText_.empty()) {
    errorText_ = matchFailureText(error);
  }
}

void LineFinder::readFailed(const Error& error) {
  const BusyRead busy = busyReadOf(error);
  if (!busy.retry) return fail(error);
  state_ = FinderState::waiting;
  retryAfterMs_ = busy.afterMs;
  waitingForReader_ = busy.waitingForReader;
}

void LineFinder::failMatcher(const Error& error) {
  regexLimitHit_ = error.kind == ErrorKind::LimitExceeded;
  // A regular expression's failure carries its sentence as its context.
  if (errorText_.empty() && regexFailureCode(error) != 0) errorText_ = asciiToUtf16(error.context);
  fail(error);
}

}  // namespace qv
