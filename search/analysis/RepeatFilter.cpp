/*
 * Compares an offer with the last accepted one only, so a line met again later counts as new.
 */
#include "search/analysis/RepeatFilter.h"

namespace qv {

bool RepeatFilter::isNew(std::int32_t source, std::uint64_t position, std::uint64_t record) {
  // any_ keeps a first offer of all zeros from matching the initial fields.
  if (any_ && source == source_ && position == position_ && record == record_) {
    ++repeats_;
    return false;
  }
  any_ = true;
  source_ = source;
  position_ = position;
  record_ = record;
  return true;
}

}  // namespace qv
