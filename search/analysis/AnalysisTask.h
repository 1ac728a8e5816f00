#pragma once
// The analysis of the hits a finished session stored: it walks a copy of them in slices on the task
// executor, reads each hit's line or event again from its source when the keys or the number need it,
// and publishes its progress and, at the end, its result in a snapshot under its own mutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/record/ParsedRecord.h"
#include "search/analysis/Aggregation.h"
#include "search/analysis/AnalysisEventReader.h"
#include "search/analysis/AnalysisSnapshot.h"
#include "search/predicates/TimeWindow.h"
#include "search/refine/RefineLineSource.h"
#include "search/refine/RefineScan.h"
#include "search/scan/Storage.h"
#include "search/scan/Stored.h"

namespace qv {

inline constexpr std::u16string_view kAnalysisTaskName = u"result analysis";

struct AnalysisTaskInputs {
  std::uint64_t id = 0;
  std::u16string title;
  std::vector<scan::Stored> hits;  // a copy of the session's stored hits, taken at the start
  std::shared_ptr<Storage> storage;
  // One per source record of the session, made as for a refine scan: an open tab's bound reader, or
  // whether the file can be read again through `reopener`.
  std::vector<scan::RefineSource> sources;
  std::shared_ptr<scan::IRefineReopener> reopener;
  std::shared_ptr<IAnalysisEventReader> events;  // none: event hits count as unreadable
  LocalToUtc localToUtc;
  bool sessionComplete = false;  // the session completed without truncation
  std::function<void()> changed;
  // Posts the task again after `delayMs` under the task name "result analysis"; used while a share is
  // not readable yet.
  std::function<void(std::uint32_t delayMs)> postAgain;
};

class AnalysisTask {
 public:
  static constexpr std::size_t kHitsPerSlice = 2'048;
  static constexpr std::uint32_t kWaitMs = 50;

  AnalysisTask(AnalysisTaskInputs inputs, Aggregation aggregation);

  // One slice of at most 2,048 stored hits; true: run again at once.
  bool slice();
  // Publishes the final snapshot; false (the task does not run again).
  bool finish(bool cancelled);
  // Reads the hit's line or event again and adds it; false when it could not be read.
  bool readRow(const scan::Stored& hit, std::optional<std::int64_t> time);

  void stop() { stop_.store(true, std::memory_order_relaxed); }
  bool done() const { return done_.load(std::memory_order_acquire); }
  std::uint64_t id() const { return id_; }
  AnalysisSnapshot snapshot() const;

 private:
  struct ReadSource : scan::RefineLineSource {
    scan::RefineSource record;
    bool tried = false;
  };

  bool runSlice();
  // Ends the task as failed with the escaped exception's text; false.
  bool failAfterException(std::u16string_view what);
  bool isRepeat(std::size_t index) const;
  bool isEvent(std::int32_t source) const;
  // The source ready to be read, or null; sets `readerPending_` when its reader asked to wait.
  ReadSource* openSource(std::size_t index);
  const ParsedRecord* readLineRecord(ReadSource& state, std::int32_t source, std::uint64_t lineStart);

  const std::uint64_t id_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::function<void()> changed_;
  std::function<void(std::uint32_t)> postAgain_;
  Aggregation aggregation_;
  const bool needsRecords_;
  const bool needsFields_;
  std::vector<scan::Stored> hits_;
  std::shared_ptr<Storage> storage_;
  std::vector<bool> eventSources_;
  std::vector<ReadSource> sources_;
  std::shared_ptr<scan::IRefineReopener> reopener_;
  std::shared_ptr<IAnalysisEventReader> events_;
  LocalToUtc localToUtc_;
  std::int32_t openDisk_ = -1;

  // Reading scratch.
  std::vector<std::uint8_t> lineBytes_;
  std::u16string lineText_;
  ParsedRecord parsed_;
  std::int32_t parsedSource_ = -1;
  std::uint64_t parsedLineStart_ = 0;
  bool readerPending_ = false;

  std::size_t cursor_ = 0;
  std::uint64_t unreadable_ = 0;
  std::uint64_t repeats_ = 0;

  mutable std::mutex mutex_;
  AnalysisSnapshot snapshot_;
};

}  // namespace qv
