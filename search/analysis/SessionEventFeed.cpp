/*
 * Passes an event scan's rows to the shared analysis and remembers which of them created a group
 * last, so that its sample is stored under the analysis's row number.
 */
#include "search/analysis/SessionEventFeed.h"

#include "core/text/display/DisplayText.h"

namespace qv {

bool SessionEventFeed::isNew(std::int32_t source, std::uint64_t recordId) {
  // The record id fills both places, so two events of one source differ exactly when their ids do.
  return analysis_->isNew(source, recordId, recordId);
}

bool SessionEventFeed::add(const ParsedRecord* record, std::u16string_view text, const RecordTime& time,
                           std::uint64_t rowNumber) {
  groupRow_ = analysis_->add(record, text, analysis_->needsTime() ? time : RecordTime{});
  groupRowOfScan_ = rowNumber;
  return groupRow_.has_value();
}

void SessionEventFeed::keepSample(std::uint64_t rowNumber, const EventAnalysisSample& sample) {
  // Accepts one sample, for the row add reported last; the reset below turns away a second.
  if (!groupRow_ || rowNumber != groupRowOfScan_) return;
  AnalysisSample kept;
  kept.hit.source = sample.source;
  kept.hit.eventId = sample.recordId;
  kept.hit.eventSeq = sample.position;
  kept.hit.time = sample.time;
  kept.text = std::u16string(cutToLength(sample.message, kAnalysisSampleTextMax));
  analysis_->keepSample(*groupRow_, std::move(kept));
  groupRow_.reset();
}

}  // namespace qv
