/*
 * Gives a thread its own context for one part of a search, then folds what it found into the
 * job's. A lane is made by like, emptied by begin before a part, and judged by clean before
 * mergeInto adds its findings to the job. mergeInto takes no lock of its own.
 */
#include "search/filescan/ScanLane.h"

namespace qv::scan {

bool ScanLane::searchAllows(const ScanContext& job) {
  return job.matcher != nullptr && !job.query.text.empty() && !job.predicate && !job.analysis &&
         !job.sequenceStep && !job.timeWindows;
}

std::unique_ptr<ScanLane> ScanLane::like(const ScanContext& job) {
  auto matcher = makeTextMatcher(job.query);
  if (!matcher) return nullptr;
  auto lane = std::make_unique<ScanLane>();
  lane->configure(job);
  lane->context.matcher = std::move(*matcher);
  return lane;
}

void ScanLane::configure(const ScanContext& job) {
  context.query = job.query;
  context.hasTimeWindow = job.hasTimeWindow;
  context.timeWindow = job.timeWindow;
  context.prefilterAllowed = job.prefilterAllowed;
  context.stopFlag = job.stopFlag;
  context.hitGuard = job.hitGuard;
}

void ScanLane::begin(std::uint64_t resultAllowance) {
  context.resetStep();
  context.regexLimit = {};
  context.resultAllowance = resultAllowance;
  // A new table rather than an emptied one: the text ids of this part's hits index it alone.
  context.sourceTable = std::make_shared<Storage>();
  outcome = ScanOutcome::more;
}

bool ScanLane::clean() const {
  return outcome == ScanOutcome::done && context.regexLimit.overLimit == 0 &&
         context.counters[Counter::linesOverRegexLimit] == 0;
}

void ScanLane::mergeInto(ScanContext& job, std::int32_t source, std::optional<std::uint64_t> lineBase) const {
  for (std::size_t i = 0; i < kCounterCount; ++i) job.counters.values[i] += context.counters.values[i];
  if (context.regexLimit.tested > 0) job.regexLimit.noteTested(context.regexLimit.tested);
  for (Stored hit : context.batch) {
    if (!job.takeResultSlot()) continue;
    // The id is an index into the lane's table and would name another text in the job's, so the
    // text is added there and the hit takes the new id.
    if (hit.textId >= 0) hit.textId = job.sourceTable->addText(context.sourceTable->text(hit.textId));
    if (source >= 0) hit.source = source;
    if (hit.line != 0) hit.line = lineBase ? hit.line + *lineBase : 0;
    job.batch.push_back(hit);
  }
  // The part ran out of the slots left when it began: so did the job.
  if (context.resultsDropped) job.resultsDropped = true;
}

}  // namespace qv::scan
