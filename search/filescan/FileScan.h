#pragma once
// The scan of one byte source: an open document, a file of a folder search, a compressed log or an
// archive member decoded while it is read. It reads from the data start to the data end fixed when it
// was made, in slices, by one of three paths chosen at its first step: a find path for a plain query
// (a line finder hunts for the text), a sequential path over large buffers that can reject UTF-8 lines
// by their raw bytes, and a line path through the line scanner for every other case. Each line is
// framed into records, dated and tested (record assembly), and becomes hits in the context's batch.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/session/DocumentLiveState.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "documents/timeindex/TimeIndexBlock.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"
#include "search/filescan/FieldParsePlans.h"
#include "search/filescan/FileScanSlices.h"
#include "search/filescan/LineMasks.h"
#include "search/filescan/LineNumbering.h"
#include "search/linefinder/LineFinder.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/prefilter/NeedleLookahead.h"
#include "search/prefilter/RecordByteFilter.h"
#include "search/prefilter/RecordStartNeedles.h"
#include "search/scan/GuardedRecord.h"
#include "search/scan/Scan.h"
#include "sources/file/ByteSource.h"
#include "sources/file/PageMatchedBuffer.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv {
class ArchiveStreamSource;
class FileSource;
}  // namespace qv

namespace qv::scan {

class FileScan final : public Scan {
 public:
  static constexpr std::uint64_t kCacheBlockBytes = 1'048'576;
  static constexpr std::uint64_t kCacheBlocks = 4;
  static constexpr std::uint64_t kExcerptClip = 240;

  // `docState` is the open document's shared state (none for other sources); `dataEnd` is the size
  // known at launch, so that data appended during the search is not searched. With a time index (and
  // its key) a search with a time window skips the stretches the index shows outside the window, and
  // adds stretches for the part the index does not cover yet.
  FileScan(std::unique_ptr<ByteSource> source, const TextEncoding& encoding, std::uint64_t dataEnd,
           std::uint64_t lineLimit, std::shared_ptr<const FormatContext> format,
           std::shared_ptr<const DocumentLiveState> docState, std::uint64_t formatGenerationAtStart,
           std::int32_t ledgerIndex, std::u16string name, SharedSparseTimeIndex timeIndex = nullptr,
           const TimeKey& timeKey = {});
  // A source still being decoded: `stream` is the scan's own source; the data end follows the decoding.
  static std::unique_ptr<FileScan> overStream(std::unique_ptr<ArchiveStreamSource> stream,
                                              const TextEncoding& encoding, std::uint64_t lineLimit,
                                              std::shared_ptr<const FormatContext> format,
                                              std::int32_t ledgerIndex, std::u16string name);

  void setReloadsAtStart(std::uint64_t reloads) { reloadsAtStart_ = reloads; }
  void setSourceBits(std::uint32_t bits) { sourceBits_ = bits; }
  // An open document whose decoding stopped for good before its end: the scan reads what was decoded
  // and then ends as incomplete with the reason.
  void setStopReason(std::u16string reason) { stopReason_ = std::move(reason); }
  // An open archive entry or compressed log whose end is not decoded yet: `entry` is the scan's own
  // source, and its data end follows the decoding to the entry's end, as a stream's does, instead of
  // stopping at the part its tab had decoded at launch.
  void followDecoding(FileSource& entry) { entry_ = &entry; }
  // How many threads scan slices of a large file at once (0: as many as the process may run on, 1: one
  // thread) and how large a slice is; takes effect at the first step.
  void setSliceThreads(unsigned threads, std::uint64_t sliceBytes = FileScanSlices::kDefaultSliceBytes) {
    sliceThreads_ = threads;
    sliceBytes_ = sliceBytes;
  }

  ScanOutcome step(ScanContext& context) override;
  std::int32_t ledgerIndex() const override { return ledgerIndex_; }

  // Hands back the stream of a scan made by overStream (none otherwise) once the scan has ended, so that
  // a folder scan can read the next entry of the same archive on from it. The scan is not stepped again.
  std::unique_ptr<ArchiveStreamSource> releaseStream();

 private:
  static constexpr std::u16string_view kFileChangedReason = u": the file changed while searching";
  static constexpr std::uint64_t kSequentialReadBytes = 256 << 10;

  friend class FileScanSlices;

  // The scan's source, numbering its lines unless it is an open document's (see LineNumbering).
  static std::unique_ptr<ByteSource> numberedSource(std::unique_ptr<ByteSource> source,
                                                    const TextEncoding& encoding,
                                                    const std::shared_ptr<const DocumentLiveState>& docState,
                                                    const SharedSparseTimeIndex& timeIndex);
  // The source as it was given, for readers beside the scan's own.
  ByteSource& plainSource();
  // The number of the line at `lineStart`; 0 when the scan does not know it.
  std::uint64_t lineNumberOf(std::uint64_t lineStart);
  ScanOutcome stepOnce(ScanContext& context);

  struct LineResult {
    ScanOutcome outcome = ScanOutcome::more;
    bool stop = false;
  };
  struct PendingLine {
    std::uint64_t start = 0;
    std::uint64_t contentEnd = 0;
    bool first = false;
    bool opensRecord = false;  // the record's first line, not a later group's
    bool restOfLine = false;   // the rest of a line cut at the line limit
    std::u16string text;
    std::vector<std::uint8_t> bytes;
  };
  // A line handed to the tests: its place, its text and its raw bytes.
  struct LineView {
    std::uint64_t start = 0;
    std::uint64_t contentEnd = 0;
    std::u16string_view text;
    std::span<const std::uint8_t> bytes;
  };

  // Checks made at the start of every step; a value ends the step.
  std::optional<ScanOutcome> watchSource(ScanContext& context);
  void firstStep(ScanContext& context);
  bool streamOpen() const;
  // The data end moves with a decoding (a stream's or an entry's), so nothing may rely on it yet.
  bool followsDecoding() const { return stream_ != nullptr || entry_ != nullptr; }
  // Moves the data end on with an entry's decoding; a value ends the step.
  std::optional<ScanOutcome> followEntry(ScanContext& context);
  ScanOutcome fail(std::u16string_view reason);
  // A busy read ends the step waiting (see BusyRead), to be made again; none for any other error.
  std::optional<ScanOutcome> waitForBusy(const Error& error);
  ScanOutcome failRead(const Error& error);

  ScanOutcome scanBlock(ScanContext& context);
  // The find path passes lines by their ends: where a record may span lines, the records are counted by
  // the lines that start one, as the record assembly frames them (FileScanRecordStarts.cpp). Adds to
  // `records` those among the lines from where the count stands that begin before `to`.
  Status countRecordStarts(std::uint64_t to, std::uint64_t& records);
  // The same over the bytes read straight from the source, for a UTF-8 log whose lines each decide alone
  // whether they start a record.
  Status countRecordStartsOnBytes(std::uint64_t to, std::uint64_t& records);
  // The same line by line through the scanner, for every other log.
  Status countRecordStartsByLines(std::uint64_t to, std::uint64_t& records);
  // Whether the line `content` (its first bytes, at most the line limit) continues the record before it.
  bool lineContinuesRecord(std::span<const std::uint8_t> content, bool ascii);
  // None once stored; else how the step ends.
  std::optional<ScanOutcome> storeFoundHit(ScanContext& context, std::uint64_t begin, std::uint64_t end);
  Result<std::uint64_t> recordStartBefore(std::uint64_t lineStart, std::u16string_view lineText);
  ScanOutcome sequentialStep(ScanContext& context);
  // Counts the lines from `position_` on that lack one of the byte filter's prefixes, as the line-by-line
  // test would, by their ends alone; false when there was none.
  bool skipLinesWithoutPrefixes(ScanContext& context, std::uint64_t& budget);
  // The line at `position_` found in the buffer, which is refilled until it holds the line's end; none
  // for a line cut at the line limit.
  Result<std::optional<LineExtent>> bufferedLine();
  Status fillBuffer();
  // Hands the numbering the buffer's bytes before `end` that it has not counted (see `numbersHeld_`).
  void numberHeldTo(std::uint64_t end);
  // Hands it a run of `lines` whole lines from `position_` to `end` that a walk has counted.
  void numberRun(std::uint64_t end, std::uint64_t lines);
  // A line of a record framed on its own bytes (see `framesOnBytes_`); false when the record assembly
  // must read it.
  bool frameOnBytes(ScanContext& context, const LineExtent& line, std::span<const std::uint8_t> content,
                    std::uint64_t offset, std::uint64_t& budget);
  // frameOnBytes over the lines that follow in the buffer, as many as the budget allows; false when it
  // framed none. The line that ended the run, when the buffer holds it whole and it holds the start
  // needles, goes to `candidate`.
  bool frameRunOnBytes(ScanContext& context, std::uint64_t& budget, std::optional<LineExtent>& candidate);
  // The line `line`, held whole in the buffer, through the record assembly; `holdsStartNeedles` when the
  // start needles are known to lie in it.
  LineResult takeHeldLine(ScanContext& context, const LineExtent& line, bool holdsStartNeedles,
                          std::uint64_t& budget);
  // A record framed on its bytes whose first line lacks the condition's needles: it cannot match.
  void startRuledOutRecord(std::uint64_t start);
  // A line the buffer holds whole, with its terminator (a CR's LF included).
  struct HeldLine {
    std::size_t length = 0;  // content bytes
    std::size_t next = 0;    // where the next line starts, in the buffer
    bool ascii = true;
  };
  // What the runs of lines read of the buffer, held in locals: the head test they call could change the
  // scan's members as far as the compiler knows, so each line would read them again.
  struct HeldBytes {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t dataLength = 0;  // the data's bytes from the buffer's start on
    std::size_t lineReach = 0;   // the line limit and a terminator
    std::size_t searchEnd = 0;   // where a line end may be sought: the bytes held of the data
  };
  HeldBytes heldBytes() const;
  // The line from `offset` of the buffer when the buffer holds it whole.
  std::optional<HeldLine> heldLineAt(const HeldBytes& held, std::size_t offset);
  // Counts a run of lines taken whole as the line-by-line test counts them, and moves to `end`.
  void countFramedRun(ScanContext& context, std::uint64_t lines, std::uint64_t records, std::uint64_t bytes,
                      std::uint64_t end);
  // The lines that follow in the buffer and lack a line needle of a simple query (see
  // `framesRuledOutLines_`), counted and framed on their bytes as many as the budget allows; false when
  // it took none.
  bool frameRuledOutRun(ScanContext& context, std::uint64_t& budget);
  ScanOutcome linePathStep(ScanContext& context);
  // The line at `position_`, read through the scanner: a line it cuts in pieces is read whole, so that
  // anchors, \b and look-arounds see the line around a piece's edge.
  LineResult lineThroughScanner(ScanContext& context, std::uint64_t& budget);
  // The line at `start` with its pieces joined, unless it is longer than a line is matched at once or
  // its end is still being decoded: then its first piece alone.
  Result<LineExtent> wholeLineAt(std::uint64_t start);
  ScanOutcome endOfScan(ScanContext& context);
  // The line path's skip of a stretch outside the time window; true when it moved on.
  bool skipOutsideWindow(ScanContext& context, std::uint64_t& budget);
  void noteStretchRecord(const LineExtent& line);

  // Record assembly and evaluation (FileScanRecords.cpp).
  LineResult nextRecord(ScanContext& context, const LineExtent& line, std::uint64_t& budget);
  bool compoundLine(ScanContext& context, bool firstLine, const LineView& line);
  bool simpleQuery(ScanContext& context, TextMatcher& matcher, const LineView& line);
  bool addPending(ScanContext& context, bool firstLine, bool restOfLine, const LineExtent& line);
  bool flushPending(ScanContext& context);
  // The record held back as an AI client sees it masked; null outside record scope.
  PredicateRecordCache* maskedRecord(ScanContext& context);
  void storeHit(ScanContext& context, const LineView& line, bool exact, std::uint64_t beginUnit,
                std::uint64_t endUnit);
  // Hands a matching record to the sequence step (FileScanSequence.cpp), once per record; false when
  // the regular-expression tally says the search must stop.
  bool collectCandidate(ScanContext& context, const LineView& line, bool exact, std::uint64_t beginUnit,
                        std::uint64_t endUnit);
  // Offers a matching line to the session's analysis, once per line.
  void offerToAnalysis(ScanContext& context, const LineView& line);
  std::uint64_t byteOfUnit(const LineView& line, std::uint64_t unit);
  bool lineHoldsStartNeedles() const;
  std::u16string_view firstLineText() const;
  RecordTime recordTime();
  // `knownHead`: the application-log head of `text`, read already.
  RecordTime timeOfFirstLine(std::u16string_view text, const LineHead* knownHead = nullptr);
  const ParsedRecord* parsedFirstLine(ScanContext& context);
  // The text whose fields are the record's: its first line, read whole within the framing limits when the
  // line limit cut it; a line too long even for those is counted and gives the piece read.
  std::u16string_view fieldLineText(ScanContext& context);
  // The first line's record with the head fields of `plans_.headFields` alone, from `firstHead_`; false
  // when the head lacks one of them.
  bool headFieldsOnly(std::u16string_view text);

  std::unique_ptr<ByteSource> source_;
  ArchiveStreamSource* stream_ = nullptr;  // the source given, when it is still being decoded
  FileSource* entry_ = nullptr;            // the source given, an entry followed to its end
  LineNumbering* numbering_ = nullptr;     // source_ itself when it numbers the lines
  bool numbersHeld_ = false;               // the sequential buffer's bytes are handed to numbering_
  std::uint64_t lineBase_ = 0;             // the lines before where the numbering starts
  BlockCache cache_;
  LineScanner scanner_;
  std::shared_ptr<const FormatContext> format_;
  FramingLimits framing_;
  std::shared_ptr<const DocumentLiveState> docState_;
  std::uint64_t formatGenerationAtStart_ = 0;
  std::uint64_t reloadsAtStart_ = 0;
  std::int32_t ledgerIndex_ = -1;
  std::u16string name_;
  std::u16string stopReason_;
  std::uint64_t lineLimit_ = 0;
  std::uint64_t dataEnd_ = 0;
  std::uint64_t position_ = 0;
  std::uint32_t sourceBits_ = 0;

  bool started_ = false;
  // Slices of a large file scanned by several threads; a slice's own scan is `sliced_` and cuts no more.
  std::unique_ptr<FileScanSlices> slices_;
  bool sliced_ = false;
  unsigned sliceThreads_ = 0;
  std::uint64_t sliceBytes_ = FileScanSlices::kDefaultSliceBytes;
  bool findPath_ = false;
  bool sequential_ = false;
  bool useMatcher_ = false;  // the context's matcher, unless its query is empty (it would match anywhere)
  bool recordScope_ = false;
  bool matcherFailed_ = false;  // a matcher failed for another reason than its limit; `message` says why
  std::unique_ptr<TextMatcher> fieldMatcher_;
  std::unique_ptr<LineFinder> finder_;
  std::uint64_t findAccounted_ = 0;
  std::uint64_t findLinesSeen_ = 0;
  // The find path's count of record starts: the next line it looks at, whether a line came before it,
  // whether that one was cut (its rest starts nothing) and its text where the framing reads it.
  struct RecordStartCount {
    bool started = false;
    std::uint64_t position = 0;
    bool havePrevious = false;
    bool insideLine = false;  // the bytes read are the rest of a line longer than the buffer
    bool restOfCut = false;
    std::u16string previous;
    std::u16string text;
    std::vector<std::uint8_t> bytes;
    PageMatchedBuffer buffer;
    const std::uint8_t* data = nullptr;
    std::uint64_t bufferStart = 0;
    std::uint64_t bufferLength = 0;
    LineMasks masks;
  };
  RecordStartCount recordStarts_;
  std::shared_ptr<const RecordByteFilter> byteFilter_;
  std::optional<NeedleLookahead> lookahead_;  // the filter's needles over the buffer
  bool skipsRuns_ = false;                    // the filter has prefixes only: see skipLinesWithoutPrefixes
  // What a record's first line must hold to be parsed, sought over the sequential buffer as the filter's
  // needles are; what the lookahead said of the line being assembled, when it was asked.
  RecordByteFilter startNeedles_;
  std::optional<NeedleLookahead> startLookahead_;
  std::optional<bool> startNeedlesInLine_;
  bool recordRuledOut_ = false;  // the current record's first line lacks one of them
  // What every line a simple query, or the predicate of a format whose records span lines (the byte
  // filter's counts would be a line's), accepts must hold; whether the current line lacks one of them.
  RecordByteFilter lineNeedles_;
  std::optional<NeedleLookahead> lineLookahead_;
  bool lineRuledOut_ = false;
  // A predicate of field conditions alone over an application log, without windows, sequence or analysis:
  // a line decides nothing but whether it starts a record, unless it starts one that may match. Blank-led
  // lines continue their record on their bytes alone, and a line without the start needles is framed by
  // its head without the record assembly.
  bool framesOnBytes_ = false;
  // A simple query over an application log, without windows, sequence or analysis: a line without its
  // line needles is only counted and framed, which its bytes tell when it is ASCII (the record's first
  // line, which a later hit in the record reads, is decoded once at the end of the run).
  bool framesRuledOutLines_ = false;
  // The sequential path's bytes of [bufferStart_, +bufferLength_), never zero-filled.
  PageMatchedBuffer buffer_;
  std::uint8_t* bufferData_ = nullptr;  // the bytes held, from bufferStart_
  std::uint64_t bufferStart_ = 0;
  std::uint64_t bufferLength_ = 0;
  LineMasks lineMasks_;  // the buffer's line ends and non-ASCII bytes, for frameRunOnBytes

  // The current line and record.
  std::vector<std::uint8_t> lineBytes_;
  std::u16string lineText_;
  std::vector<std::uint32_t> offsets_;  // byte offset in the line of each unit, for `offsetsOf_`
  std::uint64_t offsetsOf_ = UINT64_MAX;
  std::u16string previousText_;
  bool havePrevious_ = false;
  bool previousCut_ = false;
  std::uint64_t recordStart_ = 0;
  std::u16string firstLineCopy_;
  bool firstIsCurrent_ = true;
  // The record's first line was cut at the line limit; its whole text once read for its fields.
  bool firstCut_ = false;
  std::optional<std::u16string> wholeFirstLine_;
  std::unique_ptr<LineScanner> recordLineScanner_;  // lines up to the framing's byte limit
  std::optional<RecordTime> recordTime_;
  // The application-log heads the framing read complete, of the current line and of the record's first
  // line (`complete` false when none was read), so that a parse or a record time does not read them again.
  LineHead lineHead_;
  LineHead firstHead_;
  ParsedRecord parsed_;  // the first line with every field, for conditions
  bool parsedValid_ = false;
  ParsedRecord timeRecord_;
  FieldParsePlans plans_;  // made at the first step; off (every field) until then
  // The heads read for the conditions and the record time need their time and level alone (see
  // appLogLineContinuesTimeAndLevel).
  bool timeAndLevelHeads_ = false;

  // What an AI client's search sees masked of the line under test, judged with its record, and of a
  // record held back (asked once per record, when a line of it matched).
  GuardedRecord guarded_;
  std::size_t groupLine_ = 0;  // the line of the pending group under test
  std::u16string maskedJoined_;
  PredicateRecordCache maskedRecord_;
  bool maskedRecordKnown_ = false;
  bool recordMasked_ = false;

  // Record scope: lines held back until their record is complete.
  std::vector<PendingLine> pending_;
  std::u16string joined_;
  std::uint64_t pendingBytes_ = 0;
  bool lastPendingTerminated_ = false;
  bool cutRecord_ = false;
  bool cutGroup_ = false;
  PredicateRecordCache recordCache_;
  bool undecided_ = false;

  // A sequence step: the record lies outside the step's time windows; the record last collected.
  bool outsideWindows_ = false;
  std::uint64_t lastCandidateRecord_ = UINT64_MAX;

  // The document's time index: what it covers, and the stretch this scan builds beyond that.
  SharedSparseTimeIndex timeIndex_;
  TimeKey timeKey_;
  std::uint64_t nextIndexBoundary_ = 0;
  std::uint64_t indexFrontier_ = UINT64_MAX;
  std::uint64_t indexStride_ = 0;
  bool buildingStretch_ = false;
  TimeIndexBlock stretch_;

  // The find path's last hit line.
  std::uint64_t hitLineStart_ = UINT64_MAX;
  bool hitPending_ = false;  // the finder's match is counted, and its slot taken or refused
  bool hitStored_ = false;   // ... and needs no storing
  std::uint64_t hitRecordStart_ = 0;
  RecordTime hitTime_;
};

}  // namespace qv::scan
