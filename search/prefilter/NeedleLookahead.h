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
  // A line end before which every line starting at or after `begin` lacks a needle or a prefix: at least
  // each one's next occurrence plus its length; kNowhere when one no longer occurs. Lines end at LFs in
  // the buffer (a line may end at other bytes as well). Moves on as `check` does.
  std::size_t reach(std::size_t begin);

  static constexpr std::size_t kNowhere = ~std::size_t{0};

 private:
  struct Entry {
    const Needle* needle = nullptr;
    bool prefix = false;
    bool known = false;     // `next` holds for the current buffer
    std::size_t from = 0;   // where the search for `next` began
    std::size_t next = 0;   // the first occurrence at or after `from`; kNowhere when none
    Needle::Misses misses;  // of the searches in every buffer since the lookahead was made
  };

  void advance(Entry& entry, std::size_t begin);
  // Where the line that holds `at` starts, at `from` at the earliest.
  std::size_t lineStartOf(std::size_t at, std::size_t from) const;

  std::vector<Entry> entries_;
  std::size_t anchor_ = 0;  // the entry whose next occurrence lay furthest on when last asked
  std::span<const std::uint8_t> buffer_;
};

}  // namespace qv
