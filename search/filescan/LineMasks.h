#pragma once
// The lines of a buffer found through masks of 64 bytes at a time, made in one pass over each block: the
// bits of its CR and LF bytes and those of its bytes above 0x7F. The end of a line and whether it is ASCII
// are then a few bit operations on blocks already read, instead of two scans of the line's bytes.

#include <cstddef>
#include <cstdint>

namespace qv::scan {

class LineMasks {
 public:
  // Walks `size` bytes at `data` from now on; they must stay unchanged until the next reset.
  void reset(const std::uint8_t* data, std::size_t size);

  // The first CR or LF at or after `from` and before `limit` (at most the size), or `limit` when there is
  // none; with a terminator found, `ascii` says whether every byte of [from, it) is below 0x80. Calls
  // whose `from` only grows read each block once.
  std::size_t nextTerminator(std::size_t from, std::size_t limit, bool& ascii);

 private:
  static constexpr std::size_t kBlock = 64;

  void load(std::size_t base);

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t base_ = ~std::size_t{0};  // the offset of the block the masks are of; none at first
  std::uint64_t ends_ = 0;
  std::uint64_t high_ = 0;
};

}  // namespace qv::scan
