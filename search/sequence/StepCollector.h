#pragma once
// Where the scans of one step of a sequence search put the items that satisfy the step: each becomes a
// candidate with its UTC time and correlation key, up to the per-step limit. Items without a comparable
// time or without a key value are counted and dropped. Used only by the sequence job's slice.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/extraction/FieldExtraction.h"
#include "search/eventscan/EventScanSinks.h"
#include "search/predicates/TimeWindow.h"
#include "search/sequence/CompiledCorrelation.h"
#include "search/sequence/StepCandidate.h"

namespace qv {

class StepCollector final : public IEventStepCollector {
 public:
  std::size_t step = 0;  // from 0
  std::shared_ptr<CompiledCorrelation> correlation;
  LocalToUtc toUtc;
  std::uint64_t limit = 1;
  std::vector<StepCandidate> candidates;
  bool overflowed = false;

  // Empties the list for the scans of `newStep`.
  void reset(std::size_t newStep, std::shared_ptr<CompiledCorrelation> newCorrelation, LocalToUtc newToUtc,
             std::uint64_t newLimit);

  bool needsFields() const override;
  StepAddAnswer add(const EventStepCandidate& candidate, const ParsedRecord* record,
                    scan::ScanContext& context) override;
  // A line of a file; `record` holds its text and, when `needsFields`, its parsed record.
  StepAddAnswer add(StepCandidate candidate, const ExtractionContext& record, scan::ScanContext& context);
};

}  // namespace qv
