#pragma once
// Finds the next or the previous occurrence of one query in a byte source in budgeted steps, without
// loading the file. A literal that can be written in the file's bytes is sought in the raw bytes window
// by window (byte mode); anything else is sought line by line through a text matcher (matcher mode).
// Both directions can wrap around at the end of the data. One thread at a time; the source is borrowed
// and must outlive the finder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "search/linefinder/MappedAhead.h"
#include "search/matchers/SearchQuery.h"
#include "search/matchers/TextMatcher.h"
#include "search/prefilter/Needle.h"
#include "search/prefilter/NeedleLookahead.h"
#include "search/prefilter/RecordByteFilter.h"
#include "sources/file/ByteSource.h"
#include "sources/file/PageMatchedBuffer.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct FormatContext;

// ready -> (step) -> found | exhausted | cancelled | failed | waiting; found -> (continueAfterMatch) ->
// ready. waiting: a read met a busy source (an archive entry whose readers are all in use, or still
// decoding toward the position); the next step makes it again, best after retryAfterMs().
enum class FinderState : std::uint8_t {
  ready = 0,
  found = 1,
  exhausted = 2,
  cancelled = 3,
  failed = 4,
  waiting = 5,
};

class LineFinder {
 public:
  // The scanner gives a line longer than the line limit in pieces; a regular expression is matched on
  // the whole line, so that anchors, \b and look-arounds see what the line holds around a piece's edge.
  // A line longer than this is matched piece by piece, so that one line never takes unbounded memory.
  static constexpr std::uint64_t kWholeLineBytes = 1 << 20;

  struct Params {
    SearchQuery query;
    SearchDirection direction = SearchDirection::next;
    std::uint64_t start = 0;  // a byte position
    TextEncoding encoding;
    std::uint64_t end = 0;  // the data end to search up to
    std::uint64_t lineLimit = 16'384;
    std::uint64_t blockSize = 1'048'576;
    std::uint64_t blocksKept = 4;
    std::shared_ptr<const FormatContext> format;  // for field conditions
  };

  // One count of a forward byte search over one-byte text, in order after the one before: the line ends
  // of [from, to) as linebreaks::countLineEnds counts them, carrying `afterCr` in and `endsInCr` out, and
  // where the last line end of the range ends (0 when it holds none).
  struct LineEndCount {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t lineEnds = 0;
    bool afterCr = false;
    bool endsInCr = false;
    std::uint64_t lastLineEnd = 0;
  };
  using LineEndSink = std::function<void(const LineEndCount&)>;

  // Reads nothing yet.
  LineFinder(ByteSource& source, Params params);
  LineFinder(const LineFinder&) = delete;
  LineFinder& operator=(const LineFinder&) = delete;

  // ready, exhausted (nothing to search) or failed (see errorText()); reads nothing, so that it may run
  // on a thread that must not wait.
  FinderState prepare();
  // Searches on for about `budget` bytes (at least 4 KiB), after waiting as well; a state other than
  // ready or waiting is answered as it is.
  FinderState step(std::uint64_t budget, const std::atomic<bool>* cancel = nullptr);
  // After prepare: every count of line ends the search makes is handed to `sink` as well, so that a
  // reader numbering the same bytes need not count them again. False, and nothing handed, unless the
  // search goes forward in byte mode over one-byte text without wrapping. Counts that run on unbroken
  // are handed as one: when the bytes held are read anew, when a step ends without a match, or at
  // handHeldLineEnds.
  bool handLineEnds(LineEndSink sink);
  // Hands the counts not handed yet to the sink now, as before reading the line numbers of a match.
  void handHeldLineEnds();
  // After found, for a forward search without wrap: the next search starts after the match.
  FinderState continueAfterMatch();
  // After a regular expression gave up on a line (forward, matcher mode): the search goes on at the next
  // line, the line counted as tested. Any other state is answered as it is.
  FinderState skipFailedLine();

  FinderState state() const { return state_; }
  bool byteMode() const { return byteMode_; }
  std::uint64_t matchBegin() const { return matchBegin_; }
  std::uint64_t matchEnd() const { return matchEnd_; }
  bool wrapped() const { return wrapped_; }
  const std::u16string& errorText() const { return errorText_; }
  // While waiting: the pause before the next step (0: at once), and whether it waits for an archive
  // reader to become free.
  std::int64_t retryAfterMs() const { return retryAfterMs_; }
  bool waitingForReader() const { return waitingForReader_; }
  bool regexLimitHit() const { return regexLimitHit_; }
  std::uint64_t bytesExamined() const { return bytesExamined_; }
  std::uint64_t linesTested() const { return linesTested_; }
  std::uint64_t position() const { return position_; }
  // Forwards: the bytes the search read and holds now, the data from heldStart() on, valid until the
  // next step. A match found holds in them, and mostly its line does too.
  std::span<const std::uint8_t> heldBytes() const { return {aheadData_, aheadLength_}; }
  std::uint64_t heldStart() const { return aheadStart_; }
  std::uint64_t dataStart() const { return scanner_.dataStart(); }
  std::uint64_t dataEnd() const { return scanner_.dataEnd(); }

 private:
  struct Line {
    LineExtent extent;
    std::size_t units = 0;  // of the decoded text
  };

  FinderState prepareMatcherStart();
  void stepBytesForward(std::uint64_t& budget);
  void stepBytesBackward(std::uint64_t& budget);
  void stepLinesForward(std::uint64_t& budget);
  void stepLinesBackward(std::uint64_t& budget);
  std::optional<std::uint64_t> forwardHit(const Needle& needle, std::uint64_t windowStart,
                                          std::uint64_t windowEnd);
  bool passLinesWithoutLiterals(std::uint64_t& budget);
  bool heldLine(LineExtent& extent);
  bool readAhead(std::uint64_t from, std::uint64_t to);
  bool readWindow(std::uint64_t from, std::uint64_t to);
  std::optional<std::uint64_t> alignedHit(const Needle& needle, std::span<const std::uint8_t> bytes,
                                          std::uint64_t bytesStart, std::uint64_t windowEnd, bool last);
  // The line that holds the piece at `start` as one extent, its pieces joined, unless it is longer than
  // the finder matches at once: then the piece alone.
  Result<LineExtent> wholeLineAt(std::uint64_t start);
  bool loadLine(std::uint64_t start, Line& line);
  void decodeLine(std::span<const std::uint8_t> bytes, const LineExtent& extent, Line& line);
  std::size_t unitAtByte(const Line& line, std::uint64_t position) const;
  std::uint64_t byteOfUnit(const Line& line, std::uint64_t unit) const;
  bool endsLine(const LineExtent& extent) const;
  // Byte mode forward: the lines whose ends lie in [from, to) of the bytes held are counted as tested.
  // `fed` are the LFs the needle's search counted of [fed.from, fed.to) inside them, taken as those
  // bytes' line ends where they held no CR.
  struct FedLineFeeds {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t count = 0;
    bool sawCr = true;
  };
  void countLineEnds(std::uint64_t from, std::uint64_t to) { countLineEnds(from, to, FedLineFeeds{}); }
  void countLineEnds(std::uint64_t from, std::uint64_t to, const FedLineFeeds& fed);
  void charge(const Line& line, std::uint64_t& budget);
  void foundInLine(const Line& line, const TextMatch& match);
  void fail(const Error& error);
  // A failed read: a busy source leaves the finder waiting to read again, anything else fails it.
  void readFailed(const Error& error);
  void failMatcher(const Error& error);

  ByteSource& source_;
  Params params_;
  BlockCache cache_;
  LineScanner scanner_;
  std::unique_ptr<TextMatcher> matcher_;
  Needle needle_;
  // What the searches of this text learned of the needle's probes, kept from window to window.
  Needle::Misses misses_;
  bool byteMode_ = false;
  // Matcher mode forward: the literals every match holds, as the search's query path has them, sought
  // through the bytes held in `ahead_`; runs of lines that lack one are passed over by their ends alone.
  std::shared_ptr<const RecordByteFilter> literals_;
  std::optional<NeedleLookahead> lookahead_;
  FinderState state_ = FinderState::ready;
  bool startLocated_ = false;  // matcher mode: the start was moved to its line's start
  std::int64_t retryAfterMs_ = 0;
  bool waitingForReader_ = false;
  std::uint64_t matchBegin_ = 0;
  std::uint64_t matchEnd_ = 0;
  bool wrapped_ = false;
  std::uint64_t position_ = 0;
  std::uint64_t limit_ = 0;
  std::uint64_t bytesExamined_ = 0;
  std::uint64_t linesTested_ = 0;
  // Byte mode: a line feed and a carriage return in the data's encoding, where the last line counted
  // ended (a last line without an end is counted once the search reaches the data end) and how far the
  // bytes were counted.
  std::vector<std::uint8_t> lineFeed_;
  std::vector<std::uint8_t> carriageReturn_;
  std::uint64_t countedLineEnd_ = 0;
  std::uint64_t countedTo_ = 0;
  // One-byte text: whether the last byte counted was a CR, and whether any counted so far was one (each
  // piece counted then skips its own look for one).
  bool lastWasCr_ = false;
  bool textCr_ = false;
  // One-byte text whose line ends are the bytes LF and CR: the needle's search counts the LFs it passes.
  bool byteLineEnds_ = false;
  LineEndSink lineEndSink_;
  // One-byte text: the counts of the bytes held not handed on yet, run together; the last line end in
  // them is looked for once, as they are handed on, not at every match.
  LineEndCount heldCount_;
  bool countHeld_ = false;
  std::u16string errorText_;
  bool regexLimitHit_ = false;
  std::vector<std::uint8_t> window_;  // backwards, the bytes of [windowStart_, windowStart_ + size)
  std::uint64_t windowStart_ = 0;
  // Forwards in byte mode, or in matcher mode with literals, the bytes of [aheadStart_, aheadStart_ +
  // aheadLength_), read straight from the source or mapped; never zero-filled unless cut while mapped.
  PageMatchedBuffer ahead_;
  // Byte mode in one-byte text: the bytes ahead may come from a map of the file's pages.
  bool mapsAhead_ = false;
  MappedAhead mappedAhead_;
  const std::uint8_t* aheadData_ = nullptr;  // in `ahead_`, the source's own bytes (heldBytes) or a map
  std::uint64_t aheadStart_ = 0;
  std::uint64_t aheadLength_ = 0;
  std::vector<std::uint8_t> lineBytes_;
  std::u16string lineText_;
  std::vector<std::uint32_t> lineOffsets_;  // the byte offset in the line of each unit's character
  // The line that lineText_ holds, and the scanner's shrink count when it was decoded (none before).
  LineExtent decodedExtent_;
  std::optional<std::uint64_t> decodedShrinkCount_;
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace qv
