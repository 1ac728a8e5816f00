/*
 * Copies kept bytes out of memory, filling with zeros ahead of them.
 */
#include "documents/index/KeptBytesSource.h"

#include <algorithm>
#include <cstring>

#include "core/base/Error.h"

namespace qv {

Result<std::uint64_t> KeptBytesSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset >= end()) return 0;
  std::uint64_t filled = 0;
  if (offset < base_) {
    filled = std::min<std::uint64_t>(buffer.size(), base_ - offset);
    std::fill_n(buffer.begin(), filled, std::uint8_t{0});
    offset = base_;
  }
  // With 50 bytes kept from offset 100, a 30-byte read at 90 gives 10 zeros, then 20 kept bytes.
  const std::uint64_t count = std::min<std::uint64_t>(buffer.size() - filled, end() - offset);
  std::memcpy(buffer.data() + filled, bytes_.data() + (offset - base_), static_cast<std::size_t>(count));
  return filled + count;
}

}  // namespace qv
