#include "search/prefilter/NeedleLookahead.h"

#include <string.h>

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
  // The misses stay: the buffers are one text, whose probes were found too common once already.
  for (Entry& entry : entries_) entry.known = false;
}

void NeedleLookahead::advance(Entry& entry, std::size_t begin) {
  // An occurrence found from an earlier line that starts at or after this one is also its first; one found
  // from further on may have passed one before it.
  if (!entry.known || entry.next < begin || entry.from > begin) {
    const auto hit = entry.needle->find(buffer_, begin, entry.misses);
    entry.from = begin;
    entry.next = hit ? *hit : kNowhere;
    entry.known = true;
  }
}

std::size_t NeedleLookahead::lineStartOf(std::size_t at, std::size_t from) const {
  if (at <= from) return from;
  const void* end = ::memrchr(buffer_.data() + from, '\n', at - from);
  return end == nullptr
             ? from
             : static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - buffer_.data()) + 1;
}

std::size_t NeedleLookahead::reach(std::size_t begin) {
  // A line that holds every needle holds an occurrence of each at or after the first one, so it starts
  // no earlier than the line of the furthest of those: the others are sought from there on. The needle
  // that lay furthest is sought first, so that a common one is not sought through the lines before a
  // rare one's (what holds an occurrence of it is all a line after those could hold).
  if (entries_.empty()) return 0;
  std::size_t from = begin;
  std::size_t furthest = 0;
  for (std::size_t first = anchor_, seen = 0; seen < entries_.size(); ++seen) {
    const std::size_t index = (first + seen) % entries_.size();
    Entry& entry = entries_[index];
    advance(entry, from);
    if (entry.next == kNowhere) return kNowhere;
    furthest = std::max(furthest, entry.next + entry.needle->size());
    // One needle has no others to seek from its line on.
    const std::size_t start = entries_.size() > 1 ? lineStartOf(entry.next, from) : from;
    if (start > from) {
      // The entries before this one lie before where a line that holds them all may start: again.
      from = start;
      if (seen > 0) {
        anchor_ = index;
        first = index;
        seen = ~std::size_t{0};  // the loop's step makes it 0
        furthest = 0;
      }
    }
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
