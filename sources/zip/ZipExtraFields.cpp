#include "sources/zip/ZipExtraFields.h"

#include <optional>

#include "sources/zip/ZipFields.h"

namespace qv {

bool ZipExtraFields::applyZip64(std::span<const std::uint8_t> extra, bool sizeMarked, bool compressedMarked,
                                bool offsetMarked, Zip64Values& values) {
  std::optional<std::span<const std::uint8_t>> zip64;
  for (std::size_t at = 0; at < extra.size();) {
    if (extra.size() - at < 4) return false;
    const std::size_t length = zipfield::u16(extra, at + 2);
    if (extra.size() - at - 4 < length) return false;
    if (zipfield::u16(extra, at) == zipfield::kZip64ExtraId) {
      if (zip64) return false;
      zip64 = extra.subspan(at + 4, length);
    }
    at += 4 + length;
  }
  if (!sizeMarked && !compressedMarked && !offsetMarked) return true;
  if (!zip64) return false;
  std::size_t at = 0;
  const auto take = [&](bool marked, std::uint64_t& value) {
    if (!marked) return true;
    if (zip64->size() - at < 8) return false;
    value = zipfield::u64(*zip64, at);
    at += 8;
    return true;
  };
  return take(sizeMarked, values.uncompressedSize) && take(compressedMarked, values.compressedSize) &&
         take(offsetMarked, values.localHeaderOffset);
}

}  // namespace qv
