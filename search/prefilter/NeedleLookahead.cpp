#include "search/prefilter/NeedleLookahead.h"

#include <algorithm>

namespace qv {

NeedleLookahead::NeedleLookahead(const RecordByteFilter& filter) {
  const auto add = [this](const Needle& needle, bool prefix) {
    Entry entry;
    entry.needle = &needle;
    entry.prefix = prefix;
    entries_.push_back(entry);
  };
  for (const Needle& needle : filter.needles) add(needle, false);
  for (const Needle& prefix : filter.regexPrefixes) add(prefix, true);
}

void NeedleLookahead::reset(std::span<const std::uint8_t> buffer) {
  buffer_ = buffer;
  for (Entry& entry : entries_) {
    entry.known = false;
    entry.misses = {};
  }
}

void NeedleLookahead::advance(Entry& entry, std::size_t begin) {
  // An occurrence found from an earlier line that starts at or after this one is also its first.
  if (!entry.known || entry.next < begin) {
    const auto hit = entry.needle->find(buffer_, begin, entry.misses);
    entry.next = hit ? *hit : kNowhere;
    entry.known = true;
  }
}

std::size_t NeedleLookahead::reach(std::size_t begin) {
  std::size_t furthest = 0;
  for (Entry& entry : entries_) {
    advance(entry, begin);
    if (entry.next == kNowhere) return kNowhere;
    furthest = std::max(furthest, entry.next + entry.needle->size());
  }
  return furthest;
}

NeedleLookahead::Occurrence NeedleLookahead::check(std::size_t begin, std::size_t end) {
  for (Entry& entry : entries_) {
    advance(entry, begin);
    if (entry.next == kNowhere || entry.next + entry.needle->size() > end) {
      return entry.prefix ? Occurrence::prefixMissing : Occurrence::needleMissing;
    }
  }
  return Occurrence::all;
}

}  // namespace qv
