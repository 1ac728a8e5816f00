#pragma once
// The lines of a buffer found through masks of 64 bytes at a time, made in one pass over each block: the
// bits of its CR and LF bytes and those of its bytes above 0x7F. The end of a line and whether it is ASCII
// are then a few bit operations on blocks already read, instead of two scans of the line's bytes. The
// masks are made a run of blocks at a time, so that the walk from line to line calls nothing.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qv::scan {

class LineMasks {
 public:
  // Walks `size` bytes at `data` from now on; they must stay unchanged until the next reset.
  void reset(const std::uint8_t* data, std::size_t size) {
    data_ = data;
    size_ = size;
    first_ = end_ = 0;
  }

  // The first CR or LF at or after `from` and before `limit` (at most the size), or `limit` when there is
  // none; with a terminator found, `ascii` says whether every byte of [from, it) is below 0x80. Calls
  // whose `from` only grows make each block's masks once.
  std::size_t nextTerminator(std::size_t from, std::size_t limit, bool& ascii) {
    std::size_t block = from / kBlock;
    const std::size_t limitBlocks = (limit + kBlock - 1) / kBlock;
    // The bits before `from` in its block belong to earlier lines.
    std::uint64_t after = ~std::uint64_t{0} << (from % kBlock);
    std::uint64_t high = 0;  // of the bytes passed
    while (block < limitBlocks) {
      if (block < first_ || block >= end_) load(block);
      // Blocks without a line end are passed in a loop of their own: most lines span several.
      const std::size_t held = std::min(end_, limitBlocks) - first_;
      std::size_t i = block - first_;
      std::uint64_t ends = ends_[i] & after;
      std::uint64_t highs = high_[i] & after;
      while (ends == 0) {
        high |= highs;
        after = ~std::uint64_t{0};
        if (++i == held) break;
        ends = ends_[i];
        highs = high_[i];
      }
      if (ends == 0) {
        block = first_ + i;
        continue;
      }
      const auto bit = static_cast<std::size_t>(__builtin_ctzll(ends));
      const std::size_t end = (first_ + i) * kBlock + bit;
      ascii = (high | (highs & ((std::uint64_t{1} << bit) - 1))) == 0;
      return end >= limit ? limit : end;
    }
    ascii = high == 0;
    return limit;
  }

  // The first CR or LF at or after `from`, or the size when there is none, with `ascii` as nextTerminator
  // gives it: for a walk from line to line that bounds each line itself, with no limit to carry.
  [[gnu::always_inline]] std::size_t nextEnd(std::size_t from, bool& ascii) {
    const std::size_t block = from / kBlock;
    if (block < first_ || block >= end_) {
      if (from >= size_) {
        ascii = true;
        return size_;
      }
      load(block);
    }
    std::size_t i = block - first_;
    const std::uint64_t after = ~std::uint64_t{0} << (from % kBlock);
    std::uint64_t ends = ends_[i] & after;
    std::uint64_t highs = high_[i] & after;
    std::uint64_t high = 0;  // of the blocks passed
    while (ends == 0) {
      high |= highs;
      if (++i == end_ - first_) {
        if (end_ * kBlock >= size_) {
          ascii = high == 0;
          return size_;
        }
        load(end_);
        i = 0;
      }
      ends = ends_[i];
      highs = high_[i];
    }
    const auto bit = static_cast<std::size_t>(__builtin_ctzll(ends));
    ascii = (high | (highs & ((std::uint64_t{1} << bit) - 1))) == 0;
    return (first_ + i) * kBlock + bit;
  }

 private:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::size_t kBlocksMade = 64;  // per load: 4 KiB of bytes

  // Makes the masks of the blocks from `block` on, as many as fit and the bytes hold.
  void load(std::size_t block);

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t first_ = 0;  // the blocks whose masks are held: [first_, end_)
  std::size_t end_ = 0;
  std::uint64_t ends_[kBlocksMade] = {};
  std::uint64_t high_[kBlocksMade] = {};
};

}  // namespace qv::scan
