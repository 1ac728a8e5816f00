#pragma once
// The Explorer's walk over an archive's headers: every entry with its size, time and flags, reported
// in batches while the worker reads on, so a huge TAR fills the list as it is read. Entry data is
// never decoded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "sources/archive/ArchiveEntryListing.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveReader.h"

namespace qv {

struct ArchiveWalkProgress {
  std::uint64_t headersRead = 0;
  std::uint64_t bytesRead = 0;
  std::uint64_t archiveSize = 0;
};

struct ArchiveWalkSummary {
  std::uint64_t archiveSize = 0;
  bool truncated = false;
};

// Returns whether to go on.
using ArchiveWalkCallback =
    std::function<bool(std::vector<ArchiveEntryInfo>&& batch, const ArchiveWalkProgress&)>;

inline constexpr std::size_t kArchiveWalkBatch = 256;
inline constexpr std::int64_t kArchiveWalkReportMs = 100;

// Walks `path` (a ZIP, 7Z, RAR or TAR in any compression); `failure` receives the failure kind.
// Takes a place in the search reader pool, and fails with ReadersBusy at once when there is none.
Result<ArchiveWalkSummary> walkArchive(std::u16string_view path, const ArchiveLimits& limits,
                                       ArchiveCancelFlag cancelFlag, const ArchiveWalkCallback& progress,
                                       std::atomic<std::uint64_t>* bytesRead, ArchiveFailure* failure);

}  // namespace qv
