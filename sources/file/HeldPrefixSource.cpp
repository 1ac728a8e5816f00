/*
 * Splits a read at the end of the prefix between the copy and the source, while heldBytes lends a
 * view into the copy.
 */
#include "sources/file/HeldPrefixSource.h"

#include <algorithm>

namespace qv {

// Moving `bytes` leaves its block in place, so `prefix` stays valid; the source is borrowed and
// must outlive this object.
HeldPrefixSource::HeldPrefixSource(std::unique_ptr<std::uint8_t[]> bytes,
                                   std::span<const std::uint8_t> prefix, ByteSource& source)
    : bytes_(std::move(bytes)), prefix_(prefix), source_(source) {}

// owned_ is declared before source_, so it is set before being dereferenced; it must not be null.
HeldPrefixSource::HeldPrefixSource(std::unique_ptr<std::uint8_t[]> bytes,
                                   std::span<const std::uint8_t> prefix, std::unique_ptr<ByteSource> source)
    : bytes_(std::move(bytes)), prefix_(prefix), owned_(std::move(source)), source_(*owned_) {}

Result<std::uint64_t> HeldPrefixSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset >= prefix_.size()) return source_.readAt(offset, buffer);
  const auto start = static_cast<std::size_t>(offset);
  // With a 100-byte prefix, 30 bytes from offset 90 take 10 here and 20 from the source at 100.
  const std::size_t held = std::min(buffer.size(), prefix_.size() - start);
  std::copy_n(prefix_.begin() + static_cast<std::ptrdiff_t>(start), held, buffer.begin());
  if (held == buffer.size()) return std::uint64_t{held};
  // The rest as the source gives it now, fewer only at its end.
  auto rest = source_.readAt(prefix_.size(), buffer.subspan(held));
  if (!rest) return rest.error();
  return std::uint64_t{held + *rest};
}

std::span<const std::uint8_t> HeldPrefixSource::heldBytes(std::uint64_t offset, std::uint64_t length) const {
  // Subtracting after the offset check cannot wrap, while offset + length could.
  if (offset > prefix_.size() || length > prefix_.size() - offset) return {};
  return prefix_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

}  // namespace qv
