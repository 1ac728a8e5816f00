/*
 * Collects record times into one block's ranges, either one time at a time or by taking in the
 * block that follows it.
 */
#include "documents/timeindex/TimeIndexBlock.h"

#include <algorithm>

namespace qv {

namespace {

void widen(std::int64_t& lo, std::int64_t& hi, std::uint64_t count, std::int64_t otherLo,
           std::int64_t otherHi) {
  // With a count of 0 the old bounds mean nothing: keeping their initial 0 would turn a first time
  // of 500 into the range 0-500. Callers therefore raise the count only after widening.
  if (count == 0) {
    lo = otherLo;
    hi = otherHi;
    return;
  }
  lo = std::min(lo, otherLo);
  hi = std::max(hi, otherHi);
}

}  // namespace

void TimeIndexBlock::addTime(const RecordTime& time) {
  switch (time.kind) {
    case TimeKind::instant:
      widen(minUtc, maxUtc, countUtc, time.ticks, time.ticks);
      ++countUtc;
      break;
    case TimeKind::local:
      widen(minLocal, maxLocal, countLocal, time.ticks, time.ticks);
      ++countLocal;
      break;
    default:
      ++countOther;
      break;
  }
}

void TimeIndexBlock::merge(const TimeIndexBlock& other) {
  if (other.countUtc != 0) widen(minUtc, maxUtc, countUtc, other.minUtc, other.maxUtc);
  if (other.countLocal != 0) widen(minLocal, maxLocal, countLocal, other.minLocal, other.maxLocal);
  countUtc += other.countUtc;
  countLocal += other.countLocal;
  countOther += other.countOther;
  // Only the end moves, so `other` has to be the later neighbour; begin stays as it was.
  end = other.end;
}

}  // namespace qv
