// The file scan's part in a sequence search: a record that satisfies the step becomes a candidate of the
// step's collector instead of a hit.

#include "search/filescan/FileScan.h"
#include "search/sequence/StepCollector.h"

namespace qv::scan {

bool FileScan::collectCandidate(ScanContext& context, const LineView& line, bool exact,
                                std::uint64_t beginUnit, std::uint64_t endUnit) {
  // A record is one item, whichever of its lines satisfied the step.
  if (recordStart_ == lastCandidateRecord_) return true;
  lastCandidateRecord_ = recordStart_;
  StepCandidate candidate;
  candidate.kind = 0;
  candidate.source = static_cast<std::uint32_t>(ledgerIndex_);
  candidate.recordStart = recordStart_;
  candidate.lineStart = line.start;
  candidate.exact = exact ? 1 : 0;
  if (exact) {
    candidate.begin = byteOfUnit(line, beginUnit);
    candidate.end = byteOfUnit(line, endUnit);
  } else {
    candidate.begin = line.start;
    candidate.end = line.contentEnd;
  }
  candidate.recordTime = recordTime();
  StepCollector& collector = *context.sequenceStep;
  ExtractionContext record;
  record.text = line.text;
  if (collector.needsFields()) record.record = parsedFirstLine(context);
  if (collector.add(candidate, record, context) == StepAddAnswer::overRegexLimit)
    return !context.regexLimit.noteOverLimit();
  return true;
}

}  // namespace qv::scan
