#pragma once
// Whole reads of a ZIP file's bytes for the locator: a short read, a failed read or a range outside
// the file all come back as false, and the locator then declines the archive.

#include <cstdint>
#include <span>

namespace qv {

class ByteSource;

// Fills `into` from `offset`; false unless every byte lies inside `fileSize` and was read.
bool readZipBytes(ByteSource& file, std::uint64_t fileSize, std::uint64_t offset,
                  std::span<std::uint8_t> into);

}  // namespace qv
