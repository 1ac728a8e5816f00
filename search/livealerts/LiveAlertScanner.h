#pragma once
// The live alert evaluator of one document as its job runs it: the document's live conditions compiled
// for its format, evaluated on every new complete line (joined into its logical record where a condition
// reads fields, times or record text), with the matches kept for the alert engine. The job prepares it
// for the present moment and runs its slices on its worker; the window thread takes the matches.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "documents/index/DocumentAlertEvaluator.h"
#include "formats/record/MultiLineRecord.h"
#include "search/livealerts/AlertScan.h"
#include "search/livealerts/LiveAlertCondition.h"
#include "search/livealerts/LiveAlertEvaluator.h"
#include "search/livealerts/LiveAlertMatch.h"

namespace qv {

class LiveAlertScanner final : public DocumentAlertEvaluator {
 public:
  static constexpr std::size_t kMaxMatches = 4'096;
  // A record's text as far as the framing lets a record reach: a large record's fields are read whole.
  static constexpr std::size_t kRecordTextBudget = kMaxRecordBytes;

  // Compiles `conditions` for `format` with relative time windows resolved against `localNow`; a slice
  // that brings another format compiles them again.
  LiveAlertScanner(std::vector<LiveAlertCondition> conditions, std::shared_ptr<const FormatContext> format,
                   std::int64_t localNow);

  void prepare(std::int64_t localNow) override;
  std::optional<std::uint64_t> evaluateSlice(const DocumentJob::AlertSliceInput& input) override;
  bool commitSlice(bool kept) override;

  // The matches found since the last call, in the order their slices ended (any thread).
  std::vector<LiveAlertMatch> takeMatches();
  // Occurrences that found no room because `kMaxMatches` records were waiting.
  std::uint64_t droppedMatches() const;
  // Lines evaluated by the slices the job kept (any thread).
  std::uint64_t linesEvaluated() const { return linesEvaluated_.load(std::memory_order_relaxed); }
  // Records that went past the format's framing while a condition reads fields or times: their fields
  // were never known, so no such condition could match them (any thread).
  std::uint64_t recordsTooLargeForFields() const { return tooLarge_.load(std::memory_order_relaxed); }

 private:
  struct RecordState {
    bool started = false;
    std::uint64_t generation = 0;
    std::u16string text;
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    // The whole record as it was written, a cut record's rest included: where it begins, its bytes so
    // far and whether it was said to be untested.
    std::uint64_t wholeStart = 0;
    std::uint64_t wholeBytes = 0;
    bool untestedSaid = false;
    std::u16string previousLine;
    std::uint64_t previousEnd = 0;  // where the previous line ended, its terminator included
    bool previousUnterminated = false;
    // Begun where a record past the framing was cut: the rest of that record, not one of its own.
    bool cut = false;
    // Alerts that already matched this record: each reports a record once, not once per line.
    std::vector<std::uint32_t> matchedAlerts;
  };

  void compileFor(const std::shared_ptr<const FormatContext>& format);
  bool needsRecord() const;
  // Joins the line to the record being assembled, or starts a new record with it.
  void assemble(std::uint64_t generation, std::uint64_t start, std::uint64_t nextStart, bool terminated);
  // A record past the framing ended: every alert whose condition reads fields or times is told that
  // this record went untested.
  void noteUntested(const DocumentJob::AlertSliceInput& input, std::int64_t sliceTime, AlertScan& untested);

  std::vector<LiveAlertCondition> conditions_;
  std::shared_ptr<const FormatContext> format_;
  std::unique_ptr<LiveAlertEvaluator> evaluator_;
  FramingLimits framing_;
  std::int64_t localNow_ = 0;
  RecordState record_;
  std::vector<std::uint8_t> lineBytes_;
  std::u16string lineText_;
  std::vector<std::uint32_t> lineOffsets_;

  std::vector<LiveAlertMatch> staged_;  // the last slice's, until the job commits or drops it
  std::uint64_t stagedLines_ = 0;
  std::uint64_t stagedTooLarge_ = 0;
  std::atomic<std::uint64_t> linesEvaluated_{0};
  std::atomic<std::uint64_t> tooLarge_{0};

  mutable std::mutex matchesMutex_;
  std::vector<LiveAlertMatch> matches_;
  std::uint64_t dropped_ = 0;
};

}  // namespace qv
