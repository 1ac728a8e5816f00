#pragma once
// The needles of a byte filter sought through a whole buffer of lines instead of line by line: each
// needle's next occurrence is remembered, so that a run of lines without it costs one search rather than
// one per line. Borrows the filter, which must outlive it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "search/prefilter/RecordByteFilter.h"

namespace qv {

class NeedleLookahead {
 public:
  explicit NeedleLookahead(const RecordByteFilter& filter);

  // Searches `buffer` from now on; the buffer must stay unchanged until the next reset.
  void reset(std::span<const std::uint8_t> buffer);
  enum class Occurrence : std::uint8_t { all, needleMissing, prefixMissing };
  // Whether every needle, then every regular-expression prefix, of the filter lies wholly inside
  // [begin, end) of the buffer; the first one missing decides. Within one buffer, `begin` must not
  // decrease from call to call.
  Occurrence check(std::size_t begin, std::size_t end);
  // The least line end at which a line starting at or after `begin` can hold every needle and prefix:
  // each one's next occurrence plus its length, the largest of them; kNowhere when one no longer occurs.
  // Every line from `begin` that ends before it lacks one. Moves on as `check` does.
  std::size_t reach(std::size_t begin);

  static constexpr std::size_t kNowhere = ~std::size_t{0};

 private:
  struct Entry {
    const Needle* needle = nullptr;
    bool prefix = false;
    bool known = false;     // `next` holds for the current buffer
    std::size_t next = 0;   // the first occurrence at or after the last `begin`; kNowhere when none
    Needle::Misses misses;  // of the searches in the current buffer
  };

  void advance(Entry& entry, std::size_t begin);

  std::vector<Entry> entries_;
  std::span<const std::uint8_t> buffer_;
};

}  // namespace qv
