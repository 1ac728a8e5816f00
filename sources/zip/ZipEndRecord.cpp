/*
 * Finds the central directory by working back from the end of the file. The last bytes are
 * searched for the one end record whose comment reaches the file's end, then a ZIP64 locator is
 * looked for just before it. If a locator is there, its record alone decides the place; otherwise
 * the 32-bit fields do. Either way the place must pass the same checks before it is returned.
 */
#include "sources/zip/ZipEndRecord.h"

#include <algorithm>
#include <array>
#include <vector>

#include "sources/zip/ZipExactRead.h"
#include "sources/zip/ZipFields.h"

namespace qv {

namespace {

using namespace zipfield;

constexpr std::uint64_t kZip64LocatorBytes = 20;
constexpr std::uint64_t kZip64RecordBytes = 56;
constexpr std::uint64_t kSmallestDirectoryEntry = 46;

// The place, when the directory fits in the file, ends at `directoryEnd` and can hold its entries.
std::optional<ZipDirectoryPlace> checked(ZipDirectoryPlace place, std::uint64_t directoryEnd) {
  // The first test keeps the subtraction from wrapping; the second refuses a gap or overlap
  // between the directory and the end records.
  if (place.offset > directoryEnd || directoryEnd - place.offset != place.size) return std::nullopt;
  if (place.size > ZipEndRecord::kMaxDirectoryBytes) return std::nullopt;
  // Dividing avoids an overflow that multiplying a huge entry count could cause. A 92-byte
  // directory can hold at most 2 entries.
  if (place.entries > place.size / kSmallestDirectoryEntry) return std::nullopt;
  return place;
}

}  // namespace

std::optional<std::optional<ZipDirectoryPlace>> ZipEndRecord::findZip64(ByteSource& file,
                                                                        std::uint64_t fileSize,
                                                                        std::uint64_t endOffset,
                                                                        std::uint64_t* directoryEnd) {
  if (endOffset < kZip64LocatorBytes) return std::nullopt;
  std::array<std::uint8_t, kZip64LocatorBytes> locator{};
  const std::uint64_t locatorOffset = endOffset - kZip64LocatorBytes;
  if (!readZipBytes(file, fileSize, locatorOffset, locator)) return std::optional<ZipDirectoryPlace>();
  if (u32(locator, 0) != kZip64LocatorSignature) return std::nullopt;
  const std::optional<ZipDirectoryPlace> undecided;
  const std::uint64_t recordOffset = u64(locator, 8);
  // The record must be on disk 0, with a total of at most one disk.
  if (u32(locator, 4) != 0 || u32(locator, 16) > 1) return undecided;
  // The whole fixed record must fit before the locator, which also keeps the later subtraction of
  // 12 from wrapping.
  if (recordOffset > locatorOffset || locatorOffset - recordOffset < kZip64RecordBytes) return undecided;
  std::array<std::uint8_t, kZip64RecordBytes> record{};
  if (!readZipBytes(file, fileSize, recordOffset, record)) return undecided;
  // The record's own size counts from after that field, 12 bytes in; extensible data may follow.
  const std::uint64_t recordSize = u64(record, 4);
  // The smallest size is 56 - 12 = 44. For a record exactly 56 bytes before the locator, 44 is
  // also the largest accepted.
  if (u32(record, 0) != kZip64EndSignature || recordSize < kZip64RecordBytes - 12 ||
      recordSize > locatorOffset - recordOffset - 12) {
    return undecided;
  }
  if (u32(record, 16) != 0 || u32(record, 20) != 0 || u64(record, 24) != u64(record, 32)) return undecided;
  *directoryEnd = recordOffset;
  return std::optional<ZipDirectoryPlace>(
      ZipDirectoryPlace{u64(record, 48), u64(record, 40), u64(record, 32)});
}

std::optional<ZipDirectoryPlace> ZipEndRecord::find(ByteSource& file, std::uint64_t fileSize) {
  if (fileSize < kRecordBytes) return std::nullopt;
  std::vector<std::uint8_t> tail(
      static_cast<std::size_t>(std::min(fileSize, kRecordBytes + kMaxCommentBytes)));
  const std::uint64_t tailOffset = fileSize - tail.size();
  if (!readZipBytes(file, fileSize, tailOffset, tail)) return std::nullopt;

  // The record whose comment runs to the file's end; a second one that could also be it (a record in
  // a comment) leaves the choice to another reader.
  std::optional<std::size_t> end;
  // The decrement in the condition makes the first position tested size - 22 and the last 0, so a
  // 22-byte tail is tested once.
  for (std::size_t at = tail.size() - kRecordBytes + 1; at-- > 0;) {
    // In a 100-byte tail, a record at 70 matches only with a comment length of 8, since 70 + 22 +
    // 8 = 100.
    if (u32(tail, at) != kEndSignature || at + kRecordBytes + u16(tail, at + 20) != tail.size()) continue;
    if (end) return std::nullopt;
    end = at;
  }
  if (!end) return std::nullopt;
  const std::span<const std::uint8_t> record =
      std::span<const std::uint8_t>(tail).subspan(*end, kRecordBytes);
  if (u16(record, 4) != 0 || u16(record, 6) != 0 || u16(record, 8) != u16(record, 10)) return std::nullopt;
  const std::uint64_t endOffset = tailOffset + *end;

  // Without a ZIP64 record the directory must end at this record; findZip64 moves the limit back
  // to its own record when it accepts one.
  std::uint64_t directoryEnd = endOffset;
  auto zip64 = findZip64(file, fileSize, endOffset, &directoryEnd);
  if (zip64) {
    // A locator with an unusable record ends the search here, with no fallback to the 32-bit
    // fields.
    if (!*zip64) return std::nullopt;
    return checked(**zip64, directoryEnd);
  }
  // Marked fields with no ZIP64 record to hold their values.
  if (u16(record, 10) == kMarker16 || u32(record, 12) == kMarker32 || u32(record, 16) == kMarker32) {
    return std::nullopt;
  }
  return checked(ZipDirectoryPlace{u32(record, 16), u32(record, 12), u16(record, 10)}, directoryEnd);
}

}  // namespace qv
