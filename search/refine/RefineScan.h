#pragma once
// The scan of a search within an earlier search's results: it walks the parent session's stored hits in
// order, reads each hit's line again from its source, tests it against the new search and keeps what
// still matches. The parent's sources may have changed since: an open tab is read only when it is still
// the content that was searched (the launch binds it), a file on disk is read again through a reopener
// that checks it is the file that was searched, and every hit that cannot be checked again is counted.
// Event-log tabs are bound by the event-log search; without their state their hits are counted as
// unchecked.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"
#include "search/refine/RefineLineSource.h"
#include "search/refine/RefineReader.h"
#include "search/scan/GuardedRecord.h"
#include "search/scan/Scan.h"
#include "sources/file/ByteSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv::scan {

// One source record of the parent session, as the launch copied it.
struct RefineSource {
  std::uint64_t documentId = 0;  // 0 when the source was not an open tab
  bool eventTab = false;
  std::u16string name;
  bool rereadable = false;  // it can be read again from disk
  // A tab still open with the content that was searched: a duplicate of its reader; none otherwise.
  std::unique_ptr<RefineReader> bound;
};

// Reads a parent's source again from disk (the rereading of result records): the file (or archive
// entry) is opened and checked to be the one searched. `wait` is set when a busy reader asks to try
// again shortly.
class IRefineReopener {
 public:
  virtual ~IRefineReopener() = default;
  virtual Result<RefineReader> reopen(std::size_t sourceIndex, const std::atomic<bool>* stop, bool& wait) = 0;
};

class RefineScan final : public Scan {
 public:
  static constexpr std::uint64_t kGroupsPerStep = 2'048;
  static constexpr std::uint64_t kBlockBytes = 262'144;
  static constexpr std::uint64_t kBlocksKept = 4;
  static constexpr std::uint64_t kWaitMs = 50;

  // `reopener` may be null: then no disk source is read again.
  RefineScan(std::vector<Stored> parentHits, std::vector<RefineSource> sources,
             std::shared_ptr<IRefineReopener> reopener, std::uint32_t sourcesMask = 1);

  ScanOutcome step(ScanContext& context) override;

 private:
  struct SourceState : RefineLineSource {
    RefineSource record;
    FramingLimits framing;
    bool tried = false;
    std::unique_ptr<TextMatcher> fieldMatcher;
    bool fieldMatcherTried = false;
  };

  void adopt(SourceState& state, RefineReader reader);
  void close(SourceState& state);
  // False when the source asked to wait.
  bool openSource(ScanContext& context, std::size_t index);
  bool isEventSource(std::int32_t index) const;
  bool sourceUsable(ScanContext& context, std::size_t index);
  // The line into lineText_ (kept while the same line is asked again); false when it cannot be read, an
  // error when the source is busy.
  Result<bool> readLine(SourceState& state, std::uint64_t lineStart);
  // Reads what testing the hit needs of its source, before its group is counted; the pause before the
  // step is made again when the source is busy, none otherwise (what cannot be read is told by the test).
  std::optional<std::uint64_t> busyReadingHit(const ScanContext& context, const Stored& hit);
  // The hit's source with the hit's line read, or null when the hit cannot be checked again.
  SourceState* lineOfHit(ScanContext& context, const Stored& hit);
  std::uint64_t byteOf(std::uint64_t unit) const;

  // For an AI client's search: the masked parts of the hit's line (in lineText_), as its record masks
  // it. The record as read is handed to `guarded_` once for all the hits on it.
  const SearchHitGuard::Ranges& guardHitLine(const ScanContext& context, SourceState& state,
                                             const Stored& hit);
  // The same from the record's lines before the hit's line, read again.
  const SearchHitGuard::Ranges& guardHitLineByReading(const ScanContext& context, SourceState& state,
                                                      const Stored& hit);
  bool refineLineText(ScanContext& context, const Stored& hit);
  bool refineLineCompound(ScanContext& context, const Stored& hit);
  bool refineEvent(ScanContext& context);
  // Both keep what they read for the same record; a busy source answers its error and keeps nothing.
  Status readRecord(SourceState& state, std::size_t index, std::uint64_t recordStart);
  Status readRecordStart(SourceState& state, std::size_t index, std::uint64_t recordStart);
  const ParsedRecord* parsedRecordStart(SourceState& state, std::size_t index, std::uint64_t recordStart);

  std::vector<Stored> parent_;
  std::vector<SourceState> sources_;
  std::shared_ptr<IRefineReopener> reopener_;
  std::uint32_t sourcesMask_ = 1;
  std::int32_t openDisk_ = -1;
  bool waitRequested_ = false;
  std::uint64_t next_ = 0;
  bool uncheckedThisStep_ = false;

  std::int32_t lastReportedSource_ = -1;
  std::uint64_t lastReportedRecord_ = 0;
  std::int32_t recordSource_ = -1;
  std::uint64_t recordStartRead_ = 0;
  std::u16string recordText_;
  struct RecordLine {
    std::uint64_t start = 0;  // the line's byte in its source
    std::size_t begin = 0;    // its text in recordText_
    std::size_t length = 0;
  };
  std::vector<RecordLine> recordLines_;  // the lines of recordText_, in order
  std::uint64_t recordReads_ = 0;        // one more for every record read
  GuardedRecord guarded_;
  std::uint64_t guardedReads_ = 0;  // the record read that `guarded_` holds, 0 for none
  SearchHitGuard::Ranges maskedRecordRanges_;
  std::uint64_t maskedRecordReads_ = 0;  // the record read whose masking maskedRecordRanges_ are, or 0
  std::u16string guardLine_;
  bool recordCut_ = false;
  std::int32_t parsedSource_ = -1;
  std::uint64_t parsedStart_ = 0;
  bool parsedRead_ = false;
  bool parsedDone_ = false;
  bool parsedOk_ = false;
  std::u16string parsedText_;
  ParsedRecord parsed_;

  std::vector<std::uint8_t> lineBytes_;
  std::u16string lineText_;
  std::vector<std::uint32_t> offsets_;
  const SourceState* lineHeld_ = nullptr;  // the source of the line in lineText_
  std::uint64_t lineStart_ = 0;
  std::uint64_t lineContentEnd_ = 0;
};

}  // namespace qv::scan
