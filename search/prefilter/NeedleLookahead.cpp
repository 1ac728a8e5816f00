#include "search/prefilter/NeedleLookahead.h"

namespace qv {

namespace {

constexpr std::size_t kLookaheadNowhere = ~std::size_t{0};

}  // namespace

NeedleLookahead::NeedleLookahead(const RecordByteFilter& filter) {
  for (const Needle& needle : filter.needles) entries_.push_back({&needle, false});
  for (const Needle& prefix : filter.regexPrefixes) entries_.push_back({&prefix, true});
}

void NeedleLookahead::reset(std::span<const std::uint8_t> buffer) {
  buffer_ = buffer;
  for (Entry& entry : entries_) entry.known = false;
}

NeedleLookahead::Occurrence NeedleLookahead::check(std::size_t begin, std::size_t end) {
  for (Entry& entry : entries_) {
    // An occurrence found from an earlier line that starts at or after this one is also its first.
    if (!entry.known || entry.next < begin) {
      const auto hit = entry.needle->find(buffer_, begin);
      entry.next = hit ? *hit : kLookaheadNowhere;
      entry.known = true;
    }
    if (entry.next == kLookaheadNowhere || entry.next + entry.needle->size() > end) {
      return entry.prefix ? Occurrence::prefixMissing : Occurrence::needleMissing;
    }
  }
  return Occurrence::all;
}

}  // namespace qv
