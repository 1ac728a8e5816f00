/*
 * Decides when the lines a regular expression gave up on are too many to go on.
 */
#include "search/scan/RegexLimitTally.h"

namespace qv::scan {

bool RegexLimitTally::noteOverLimit() {
  ++tested;
  ++overLimit;
  ++overInARow;
  if (tripped) return true;
  // By share, 16 over the limit trip at 319 lines tested (1600 > 1595) but not at 320.
  tripped = overInARow >= kMaxInARow || overLimit >= kMaxOverLimit ||
            (overLimit >= kShareFloor && overLimit * 100 > tested * kMaxSharePercent);
  return tripped;
}

}  // namespace qv::scan
