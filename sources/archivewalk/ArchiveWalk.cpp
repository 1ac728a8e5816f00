/*
 * Lists an archive by pulling headers one after another from a single reader and turning the named
 * ones into rows that go to the callback in batches. The pool slot is taken before the archive is
 * opened, and cancellation is looked at once per header. Hitting a limit or a stop from the
 * callback still ends in a summary, while cancellation, a damaged header or the wrong compression
 * ends in an error. Rows handed over before an error stay with the callback.
 */
#include "sources/archivewalk/ArchiveWalk.h"

#include <archive.h>
#include <archive_entry.h>

#include <chrono>

#include "core/time/TimeValue.h"
#include "sources/archive/ArchiveDiagnostics.h"
#include "sources/archive/ArchiveReaderSlot.h"

namespace qv {

namespace {

constexpr int kRegularFileType = 0100000;

// Zero stands for an unset time and also for one at or before the origin of the ticks, since the
// shift by kTicksTo1970 is added before the sign is tested.
std::uint64_t walkModifiedTicks(archive_entry* entry) {
  if (!archive_entry_mtime_is_set(entry)) return 0;
  const auto seconds = static_cast<std::int64_t>(archive_entry_mtime(entry));
  const auto nanoseconds = static_cast<std::int64_t>(archive_entry_mtime_nsec(entry));
  const std::int64_t ticks = seconds * kTicksPerSecond + nanoseconds / kNanosecondsPerTick + kTicksTo1970;
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0;
}

}  // namespace

Result<ArchiveWalkSummary> walkArchive(std::u16string_view path, const ArchiveLimits& limits,
                                       ArchiveCancelFlag cancelFlag, const ArchiveWalkCallback& progress,
                                       std::atomic<std::uint64_t>* bytesRead, ArchiveFailure* failure) {
  const ArchiveKind kind = archiveKindOfName(fileNamePart(path));
  if (!isContainerKind(kind))
    return archiveFailureError(failure, ArchiveFailure::Unsupported, "not a container");
  // Declared before the reader, so on every return the reader is destroyed first and the slot
  // after it.
  ArchiveReaderSlot slot(ArchivePool::Search);
  if (!slot.taken()) return archiveFailureError(failure, ArchiveFailure::ReadersBusy, kArchiveReadersBusy);

  ArchiveFailure openFailure = ArchiveFailure::None;
  auto opened = openArchiveReader(path, kind, cancelFlag, nullptr, &openFailure);
  if (!opened) {
    Error error = archiveFailureError(failure, openFailure, "archive open");
    // The failure kind picks the error, but the code of the open itself is kept so that the caller
    // sees the underlying cause.
    error.code = opened.error().code;
    return error;
  }
  ArchiveReader& reader = **opened;
  reader.setProgress(bytesRead);

  ArchiveWalkSummary summary;
  summary.archiveSize = reader.fileSize();
  ArchiveWalkProgress at;
  at.archiveSize = summary.archiveSize;
  std::vector<ArchiveEntryInfo> batch;
  std::uint64_t listed = 0;
  auto lastReport = std::chrono::steady_clock::now();
  // Hands the batch over; false when the callback asks to stop.
  const auto report = [&]() -> bool {
    at.bytesRead = reader.bytesDelivered();
    lastReport = std::chrono::steady_clock::now();
    // The callback may or may not empty the vector it is given; the clear() after it makes the
    // batch empty in both cases.
    const bool goOn = !progress || progress(std::move(batch), at);
    batch.clear();
    return goOn;
  };

  for (std::uint64_t index = 0;; ++index) {
    if (cancelFlag && cancelFlag->load())
      return archiveFailureError(failure, ArchiveFailure::Cancelled, "archive walk");
    archive_entry* entry = nullptr;
    const int result = reader.nextHeader(&entry);
    if (result == ARCHIVE_EOF) break;
    // Warnings lie above this bound, so an entry read with one is still listed.
    if (result < ARCHIVE_WARN) {
      const ArchiveFailure broken = archiveDecoderError(reader);
      writeArchiveDiagnostic(u"archive: " + std::u16string(path) + u": " + reader.errorText());
      // Delivers the rows gathered before the damage; the answer is ignored because the walk ends
      // here anyway.
      report();
      return archiveFailureError(failure, broken, "archive walk");
    }
    at.headersRead = index + 1;
    // With a limit of 1000, an archive of exactly 1000 headers is complete; the 1001st header
    // marks it truncated.
    if (index + 1 > limits.maxHeaders) {
      summary.truncated = true;
      break;
    }
    if (index == 0 && reader.filterCode() != expectedFilterCode(kind))
      return archiveFailureError(failure, ArchiveFailure::Unsupported, "not the compression its name says");
    auto name = archiveEntryName(entry, limits.maxNameLength);
    // A nameless entry still uses up its index, so info.index is the header's place in the archive
    // and not the row's place in the list.
    if (!name || name->empty()) continue;
    if (++listed > limits.maxListedEntries) {
      summary.truncated = true;
      break;
    }
    ArchiveEntryInfo info;
    info.name = std::move(*name);
    info.index = index;
    if (archive_entry_size_is_set(entry)) info.size = static_cast<std::uint64_t>(archive_entry_size(entry));
    info.isFile = archive_entry_filetype(entry) == kRegularFileType;
    info.encrypted = archive_entry_is_encrypted(entry) != 0;
    info.modified = walkModifiedTicks(entry);
    batch.push_back(std::move(info));
    const bool due = batch.size() >= kArchiveWalkBatch || std::chrono::steady_clock::now() - lastReport >=
                                                              std::chrono::milliseconds(kArchiveWalkReportMs);
    if (due && !report()) break;
  }
  if (!batch.empty()) report();
  if (failure != nullptr) *failure = ArchiveFailure::None;
  return summary;
}

}  // namespace qv
