#pragma once
// What every step of a search's scans receives: the search's inputs and limits, the stop flag, the
// batch of hits the step found and its counters. One per job; only the job's worker touches it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/ledger/ScopeEntry.h"
#include "search/matchers/SearchQuery.h"
#include "search/matchers/TextMatcher.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/predicates/TimeWindow.h"
#include "search/scan/RegexLimitTally.h"
#include "search/scan/ScanCounters.h"
#include "search/scan/SearchHitGuard.h"
#include "search/scan/Storage.h"
#include "search/scan/Stored.h"

namespace qv {
class ScopeLedger;
class SessionAnalysis;
class StepCollector;
class TimeWindowSet;
}  // namespace qv

namespace qv::scan {

struct ScanContext {
  std::unique_ptr<TextMatcher> matcher;  // of the simple query; none with a predicate only
  SearchQuery query;
  bool hasTimeWindow = false;
  TimeWindow timeWindow;
  RegexLimitTally regexLimit;
  const std::atomic<bool>* stopFlag = nullptr;                         // the session's cancel flag
  std::shared_ptr<Storage> sourceTable = std::make_shared<Storage>();  // the session's storage
  std::shared_ptr<ScopeLedger> ledger;  // folder scans note what they skip in it
  std::vector<Stored> batch;
  std::array<std::uint64_t, 4> scopeTotals{};
  ScanCounters counters;
  bool decompressionStopped = false;
  SequenceCounters sequence;
  std::uint64_t resultAllowance = 0;
  bool resultsDropped = false;  // a match was counted but not kept: the allowance was used up
  std::shared_ptr<const CompiledPredicate> predicate;
  StepCollector* sequenceStep = nullptr;  // a sequence step collects the matches instead of the batch
  std::shared_ptr<const TimeWindowSet> timeWindows;  // where a later sequence step's items may lie
  // Paths, folder scans only: looked up once for every file, whose paths share their folder's prefix.
  std::unordered_map<std::u16string, std::int32_t> sourceIndexByPath;
  bool prefilterAllowed = true;
  std::shared_ptr<SessionAnalysis> analysis;  // the session's live analysis; every match is offered to it
  bool analysisNeedsFields = false;           // the analysis reads parsed fields of each match
  std::shared_ptr<const SearchHitGuard>
      hitGuard;  // an AI client's search: matches in masked parts do not count

  bool stopRequested() const { return stopFlag != nullptr && stopFlag->load(std::memory_order_relaxed); }
  // Called for each counted match: true keeps it as a result (one less allowed); false only counts it.
  bool takeResultSlot();
  // An entry of the scope inventory for a path that never became a source; nothing without a ledger.
  void noteScope(std::u16string_view path, ScopeOutcome outcome, std::u16string_view reason,
                 std::uint32_t sourcesMask);
  // Empties the batch and sets counters and flags back to zero, after a merge.
  void resetStep();
};

}  // namespace qv::scan
