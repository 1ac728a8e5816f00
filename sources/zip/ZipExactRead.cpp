/*
 * Repeats partial reads until the span is full, after checking the range once.
 */
#include "sources/zip/ZipExactRead.h"

#include "sources/file/ByteSource.h"

namespace qv {

bool readZipBytes(ByteSource& file, std::uint64_t fileSize, std::uint64_t offset,
                  std::span<std::uint8_t> into) {
  // Comparing with the bytes remaining avoids overflow in offset plus size.
  if (offset > fileSize || into.size() > fileSize - offset) return false;
  while (!into.empty()) {
    auto got = file.readAt(offset, into);
    // A read of zero bytes would otherwise loop for ever.
    if (!got || *got == 0 || *got > into.size()) return false;
    into = into.subspan(static_cast<std::size_t>(*got));
    offset += *got;
  }
  return true;
}

}  // namespace qv
