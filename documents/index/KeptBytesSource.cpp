#include "documents/index/KeptBytesSource.h"

#include <algorithm>
#include <cstring>

#include "core/base/Error.h"

namespace qv {

Result<std::uint64_t> KeptBytesSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset < base_) return makeError(ErrorKind::InvalidArgument, "KeptBytesSource::readAt: bytes not kept");
  if (offset >= end()) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(buffer.size(), end() - offset);
  std::memcpy(buffer.data(), bytes_.data() + (offset - base_), static_cast<std::size_t>(count));
  return count;
}

}  // namespace qv
