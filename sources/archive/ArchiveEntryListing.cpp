/*
 * Lists one page of a container archive's matching regular files by walking its headers in order.
 * The kind comes from the file name, and a reader place must be free before the archive is opened.
 * Each header then passes the cancel, error and limit checks before its name is tested against the
 * patterns. The walk goes on past a full page to count further matches, up to a limit. A failure
 * returns an error and drops the entries gathered so far.
 */
#include "sources/archive/ArchiveEntryListing.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

#include "core/time/TimeValue.h"
#include "sources/archive/ArchiveDiagnostics.h"
#include "sources/archive/ArchiveReaderSlot.h"

namespace qv {

namespace {

constexpr int kRegularFile = 0100000;

std::uint64_t modifiedTicks(archive_entry* entry) {
  if (!archive_entry_mtime_is_set(entry)) return 0;
  auto seconds = static_cast<std::int64_t>(archive_entry_mtime(entry));
  auto nanoseconds = static_cast<std::int64_t>(archive_entry_mtime_nsec(entry));
  // For 1 s and 250 ns after 1970 this adds one second of ticks, 2 ticks (the remaining 50 ns are
  // cut off) and the 1601 to 1970 offset.
  std::int64_t ticks = seconds * kTicksPerSecond + nanoseconds / kNanosecondsPerTick + kTicksTo1970;
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0;  // before 1601 there is nothing to show
}

ArchiveEntryInfo describe(archive_entry* entry, std::u16string name, std::uint64_t index) {
  ArchiveEntryInfo info;
  info.name = std::move(name);
  info.index = index;
  if (archive_entry_size_is_set(entry)) info.size = static_cast<std::uint64_t>(archive_entry_size(entry));
  info.isFile = true;
  info.encrypted = archive_entry_is_encrypted(entry) != 0;
  info.modified = modifiedTicks(entry);
  return info;
}

}  // namespace

Result<ArchiveListing> listArchiveEntries(std::u16string_view path, std::u16string_view patterns,
                                          std::uint64_t skip, std::uint32_t count,
                                          const ArchiveLimits& limits, ArchiveCancelFlag cancelFlag,
                                          ArchiveFailure* failure) {
  ArchiveListing listing;
  listing.kind = archiveKindOfName(fileNamePart(path));
  if (!isContainerKind(listing.kind)) {
    return archiveFailureError(failure, ArchiveFailure::Unsupported, "not a container");
  }
  // Declared before `opened`, so on every return the reader is destroyed before the slot.
  ArchiveReaderSlot slot(ArchivePool::Search);
  if (!slot.taken()) return archiveFailureError(failure, ArchiveFailure::ReadersBusy, kArchiveReadersBusy);

  ArchiveFailure openFailure = ArchiveFailure::None;
  auto opened = openArchiveReader(path, listing.kind, cancelFlag, &listing.identity, &openFailure);
  if (!opened) {
    Error error = archiveFailureError(failure, openFailure, "archive open");
    error.code = opened.error().code;
    return error;
  }
  ArchiveReader& reader = **opened;
  listing.archiveSize = reader.fileSize();

  const std::uint64_t pageSize = std::min<std::uint64_t>(count, limits.maxListedEntries);
  // With skip 100, count 50 and maxListedEntries 1000, the page is full at match 150, but counting
  // runs on to match 1100.
  const std::uint64_t stopAt = skip + limits.maxListedEntries;
  std::uint64_t index = 0;
  for (;; ++index) {
    if (cancelFlag && cancelFlag->load())
      return archiveFailureError(failure, ArchiveFailure::Cancelled, "archive listing");
    archive_entry* entry = nullptr;
    int result = reader.nextHeader(&entry);
    if (result == ARCHIVE_EOF) break;
    // Only results worse than a warning end the walk; an entry read with a warning is still
    // listed.
    if (result < ARCHIVE_WARN) {
      ArchiveFailure kind = archiveDecoderError(reader);
      writeArchiveDiagnostic(u"archive: " + std::u16string(path) + u": " + reader.errorText());
      return archiveFailureError(failure, kind, "archive listing");
    }
    // The end of the archive is tested first, so exactly maxHeaders headers are not truncated.
    // Stopping here can leave `matched` below skip + maxListedEntries.
    if (index + 1 > limits.maxHeaders) {
      listing.truncated = true;
      break;
    }
    // Checked once, on the first header; an archive without headers has already left the loop and
    // gives an empty listing.
    if (index == 0 && reader.filterCode() != expectedFilterCode(listing.kind)) {
      return archiveFailureError(failure, ArchiveFailure::Unsupported, "not the compression its name says");
    }
    auto name = archiveEntryName(entry, limits.maxNameLength);
    // Skipped headers still advance `index`, so it stays the position among all headers.
    if (!name || archive_entry_filetype(entry) != kRegularFile) continue;
    if (!memberMatchesPatterns(*name, patterns)) continue;
    ++listing.matched;
    if (listing.matched <= skip) continue;
    if (listing.entries.size() < pageSize)
      listing.entries.push_back(describe(entry, std::move(*name), index));
    if (listing.entries.size() >= pageSize && listing.matched >= stopAt) {
      listing.truncated = true;
      break;
    }
  }
  // A truncated listing counts as success too.
  if (failure != nullptr) *failure = ArchiveFailure::None;
  return listing;
}

}  // namespace qv
