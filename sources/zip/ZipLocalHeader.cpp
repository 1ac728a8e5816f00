#include "sources/zip/ZipLocalHeader.h"

#include <array>
#include <cstring>
#include <vector>

#include "sources/zip/ZipExactRead.h"
#include "sources/zip/ZipExtraFields.h"
#include "sources/zip/ZipFields.h"

namespace qv {

namespace {

using namespace zipfield;

constexpr std::uint16_t kDataDescriptorFlag = 1u << 3;

// Whether the local value agrees with the directory's; with a data descriptor after the data the
// local header may hold 0 in its place.
bool localAgrees(std::uint64_t local, std::uint64_t central, bool described) {
  return local == central || (described && local == 0);
}

}  // namespace

std::optional<std::uint64_t> ZipLocalHeader::dataOffset(ByteSource& file, std::uint64_t fileSize,
                                                        const ZipDirectoryEntry& entry, std::uint64_t end) {
  const std::uint64_t at = entry.localHeaderOffset;
  if (at > end || end - at < kFixedBytes) return std::nullopt;
  std::array<std::uint8_t, kFixedBytes> fixed{};
  if (!readZipBytes(file, fileSize, at, fixed)) return std::nullopt;
  const std::span<const std::uint8_t> header(fixed);
  const std::size_t nameLength = u16(header, 26);
  const std::size_t extraLength = u16(header, 28);
  const std::uint64_t variable = nameLength + extraLength;
  if (u32(header, 0) != kLocalSignature || end - at - kFixedBytes < variable) return std::nullopt;
  const std::uint64_t data = at + kFixedBytes + variable;
  if (end - data < entry.compressedSize) return std::nullopt;
  if (u16(header, 6) != entry.flags || u16(header, 8) != entry.method || nameLength != entry.name.size()) {
    return std::nullopt;
  }

  std::vector<std::uint8_t> rest(static_cast<std::size_t>(variable));
  if (!readZipBytes(file, fileSize, at + kFixedBytes, rest)) return std::nullopt;
  if (nameLength > 0 && std::memcmp(rest.data(), entry.name.data(), nameLength) != 0) return std::nullopt;
  Zip64Values values{u32(header, 22), u32(header, 18), 0};
  const bool sizeMarked = values.uncompressedSize == kMarker32;
  const bool compressedMarked = values.compressedSize == kMarker32;
  if (!ZipExtraFields::applyZip64(std::span<const std::uint8_t>(rest).subspan(nameLength), sizeMarked,
                                  compressedMarked, false, values)) {
    return std::nullopt;
  }
  const bool described = (entry.flags & kDataDescriptorFlag) != 0;
  if (!localAgrees(u32(header, 14), entry.crc32, described) ||
      !localAgrees(values.compressedSize, entry.compressedSize, described) ||
      !localAgrees(values.uncompressedSize, entry.uncompressedSize, described)) {
    return std::nullopt;
  }
  return data;
}

}  // namespace qv
