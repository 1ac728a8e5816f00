/*
 * Turns the counts of a log sample into readable reasons, appended to those the caller already
 * has; the first and the last are given even when the counts are 0.
 */
#include "sources/status/RecordStartReasons.h"

#include "core/base/Format.h"

namespace qv {

void recordStartReasons(std::vector<std::u16string>& reasons, std::uint64_t recordStarts,
                        std::u16string_view label, const RecordStartCounts& counts) {
  reasons.push_back(qv::format(u"{} record starts {}", recordStarts, label));
  if (counts.withComponent > 0) reasons.push_back(qv::format(u"{} with a component", counts.withComponent));
  if (counts.withContext > 0)
    reasons.push_back(qv::format(u"{} with a [context] segment", counts.withContext));
  // Keeps the unsigned subtraction below from wrapping; 7 starts in 10 sampled lines give 3
  // others.
  if (recordStarts < counts.sampled) {
    reasons.push_back(qv::format(u"{} continuation or other lines (stack traces, payloads, text)",
                                 counts.sampled - recordStarts));
  }
  reasons.push_back(qv::format(u"{}/{} sampled lines start a record", recordStarts, counts.sampled));
}

}  // namespace qv
