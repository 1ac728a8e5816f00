#pragma once
// The session's live analysis as an event scan feeds it: the scan numbers its rows itself, while the
// analysis gives a row number only to a row that created a group; the feed carries that number from
// `add` to `keepSample`. One feed per scan, used on the scan's thread.

#include <memory>
#include <optional>

#include "search/analysis/SessionAnalysis.h"
#include "search/eventscan/EventScanSinks.h"

namespace qv {

class SessionEventFeed final : public IEventAnalysisFeed {
 public:
  explicit SessionEventFeed(std::shared_ptr<SessionAnalysis> analysis) : analysis_(std::move(analysis)) {}

  bool isNew(std::int32_t source, std::uint64_t recordId) override;
  std::uint64_t takeRowNumber() override { return scanRows_++; }
  bool add(const ParsedRecord* record, std::u16string_view text, const RecordTime& time,
           std::uint64_t rowNumber) override;
  void keepSample(std::uint64_t rowNumber, const EventAnalysisSample& sample) override;

 private:
  std::shared_ptr<SessionAnalysis> analysis_;
  std::uint64_t scanRows_ = 0;
  // The scan's row number of the row that created a group last, and the analysis's number for it.
  std::uint64_t groupRowOfScan_ = 0;
  std::optional<std::uint64_t> groupRow_;
};

}  // namespace qv
