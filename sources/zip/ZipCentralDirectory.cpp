/*
 * Loads the whole central directory into memory and walks its variable-length records one after
 * another, turning each into an entry. Sizes and offsets pass through the ZIP64 extra field before
 * they are checked or stored. One bad record, or a count that disagrees with the directory's size,
 * gives no result at all.
 */
#include "sources/zip/ZipCentralDirectory.h"

#include "sources/zip/ZipExactRead.h"
#include "sources/zip/ZipExtraFields.h"
#include "sources/zip/ZipFields.h"

namespace qv {

namespace {

using namespace zipfield;

constexpr std::size_t kDirectoryEntryBytes = 46;

}  // namespace

std::optional<std::vector<ZipDirectoryEntry>> ZipCentralDirectory::read(ByteSource& file,
                                                                        std::uint64_t fileSize,
                                                                        const ZipDirectoryPlace& place) {
  // The end record's checks bound the size, and the entries by it.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(place.size));
  if (!readZipBytes(file, fileSize, place.offset, bytes)) return std::nullopt;
  const std::span<const std::uint8_t> directory(bytes);
  std::vector<ZipDirectoryEntry> entries;
  entries.reserve(static_cast<std::size_t>(place.entries));
  std::size_t at = 0;
  for (std::uint64_t n = 0; n < place.entries; ++n) {
    // `at` never passes the directory's size, so the subtraction cannot wrap. The fixed part must
    // be present before the lengths inside it are read.
    if (directory.size() - at < kDirectoryEntryBytes || u32(directory, at) != kCentralSignature)
      return std::nullopt;
    const std::size_t nameLength = u16(directory, at + 28);
    const std::size_t extraLength = u16(directory, at + 30);
    // The fixed part, name, extra field and comment together: a 5-byte name with no extra field or
    // comment gives 51, so the next record starts 51 bytes on.
    const std::size_t recordLength =
        kDirectoryEntryBytes + nameLength + extraLength + u16(directory, at + 32);
    if (directory.size() - at < recordLength) return std::nullopt;
    ZipDirectoryEntry entry;
    entry.flags = u16(directory, at + 8);
    entry.method = u16(directory, at + 10);
    entry.crc32 = u32(directory, at + 16);
    // The order is uncompressed size, compressed size, local header offset, which differs from the
    // order of the fields in the record.
    Zip64Values values{u32(directory, at + 24), u32(directory, at + 20), u32(directory, at + 42)};
    const bool diskMarked = u16(directory, at + 34) == kMarker16;
    if (u16(directory, at + 34) != 0 && !diskMarked) return std::nullopt;
    const bool sizeMarked = values.uncompressedSize == kMarker32;
    // Only fields holding the 32-bit marker are flagged for replacement, so the flags are taken
    // from the values before this call changes them.
    if (!ZipExtraFields::applyZip64(directory.subspan(at + kDirectoryEntryBytes + nameLength, extraLength),
                                    sizeMarked, values.compressedSize == kMarker32,
                                    values.localHeaderOffset == kMarker32, values)) {
      return std::nullopt;
    }
    // A disk number in the ZIP64 field would mean another disk: such archives are not read here.
    if (diskMarked || values.localHeaderOffset >= place.offset) return std::nullopt;
    entry.compressedSize = values.compressedSize;
    entry.uncompressedSize = values.uncompressedSize;
    entry.localHeaderOffset = values.localHeaderOffset;
    entry.zip64Size = sizeMarked;
    entry.name.assign(reinterpret_cast<const char*>(directory.data() + at + kDirectoryEntryBytes),
                      nameLength);
    entries.push_back(std::move(entry));
    at += recordLength;
  }
  // Bytes left after the counted entries mean the count and the size disagree.
  if (at != directory.size()) return std::nullopt;
  return entries;
}

}  // namespace qv
