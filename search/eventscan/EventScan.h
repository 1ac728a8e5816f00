#pragma once
// The scan of one event-log tab: walks the tab's window from its first event to the event that was last
// when the scan started, tests each event against the search, and reports each match as a hit, as a
// candidate of a sequence step, or to the session's analysis. It copes with what a live tab does
// meanwhile: events that leave the tab's retention first, gaps the tab marks, messages the reader has not
// rendered yet (asked for and waited on, at most 15 seconds after the last match), and a tab that is
// closed or reloaded.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/record/ParsedRecord.h"
#include "search/eventscan/EventCursor.h"
#include "search/eventscan/EventScanSinks.h"
#include "search/eventscan/MatchEvent.h"
#include "search/scan/Scan.h"

namespace qv {
class TimeWindowSet;
}

namespace qv::scan {

class EventScan final : public Scan {
 public:
  static constexpr std::uint64_t kEventsPerStep = 4'096;
  static constexpr std::uint64_t kMessageWaitMs = 50;
  static constexpr std::int64_t kMessageWaitLimitNs = 15'000'000'000;

  // Hands the tab's reader the record ids whose messages to render; it does not wait.
  using MessageRequest = std::function<void(const std::vector<std::uint64_t>& recordIds)>;
  // Nanoseconds of a steady clock.
  using Clock = std::function<std::int64_t()>;

  EventScan(std::shared_ptr<EventRowsShared> state, std::uint64_t generationAtLaunch, MessageRequest request,
            std::uint64_t rowsLeftByPausedView, std::int32_t ledgerIndex, std::uint32_t sourcesMask,
            std::u16string displayName);

  // A sequence search's step collects the matches instead of the hits, outside `timeWindows` nothing.
  void setSequenceStep(std::shared_ptr<IEventStepCollector> step,
                       std::shared_ptr<const TimeWindowSet> timeWindows);
  // The session's live analysis; `needsFields`: it reads parsed fields of each match.
  void setAnalysis(std::shared_ptr<IEventAnalysisFeed> analysis, bool needsFields);
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // The matcher that answers every event when the search has neither a text nor a predicate.
  void setMatchAll(std::unique_ptr<TextMatcher> matchAll) { matchAll_ = std::move(matchAll); }

  ScanOutcome step(ScanContext& context) override;
  std::int32_t ledgerIndex() const override { return ledgerIndex_; }

  // Offers a matching event once to the session's analysis.
  void feedAnalysis(ScanContext& context, const EventRow& row, std::uint64_t index);

 private:
  void firstStep(ScanContext& context);
  ScanOutcome fail(std::u16string_view reason);
  ScanOutcome endOfWalk(ScanContext& context);
  // False when the regular-expression tally says the search must stop.
  bool takeMatch(ScanContext& context, const EventMatch& match);
  // Some match of the query in the event stands outside the parts the search's hit guard masks.
  bool matchStandsInMaskedText(const ScanContext& context, const EventRow& row) const;
  // The search's predicate holds for the event's texts as the hit guard masks them.
  bool predicateHoldsInMaskedText(const ScanContext& context, const EventRow& row) const;
  void storeHit(ScanContext& context, const EventRow& row, const EventMatch& match);
  const ParsedRecord* parsedRecordOf(const EventRow& row);

  std::shared_ptr<EventRowsShared> state_;
  std::uint64_t generationAtLaunch_ = 0;
  MessageRequest requestMessages_;
  std::uint64_t rowsLeftByPausedView_ = 0;
  std::int32_t ledgerIndex_ = -1;
  std::uint32_t sourcesMask_ = 0;
  std::u16string name_;
  EventCursor cursor_;
  bool started_ = false;
  std::int64_t waitStartNs_ = 0;
  bool waiting_ = false;

  std::shared_ptr<IEventStepCollector> sequenceStep_;
  std::shared_ptr<const TimeWindowSet> timeWindows_;
  std::uint64_t outsideWindows_ = 0;  // events the row filter passed over outside `timeWindows_`
  std::shared_ptr<IEventAnalysisFeed> analysis_;
  bool analysisNeedsFields_ = false;
  Clock clock_;

  bool useMatcher_ = false;  // the context's matcher, unless its query is empty (it would match anything)
  std::unique_ptr<TextMatcher> matchAll_;
  TextMatcher* eventMatcher_ = nullptr;  // none when a predicate decides
  std::vector<std::uint64_t> wanted_;
  ParsedRecord parsed_;
};

}  // namespace qv::scan
