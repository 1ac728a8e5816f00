#pragma once
// The ZIP64 extra field of a central or local header: the 64-bit values of the fields that hold the
// marker, in the order APPNOTE gives (uncompressed size, compressed size, local header offset).

#include <cstdint>
#include <span>

namespace qv {

struct Zip64Values {
  std::uint64_t uncompressedSize = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
};

class ZipExtraFields {
 public:
  // Replaces each marked value of `values` with its ZIP64 one; false when the extra data does not
  // split into whole fields, or a marked value has no ZIP64 field to hold it.
  static bool applyZip64(std::span<const std::uint8_t> extra, bool sizeMarked, bool compressedMarked,
                         bool offsetMarked, Zip64Values& values);
};

}  // namespace qv
