#pragma once
// The entries of one container archive, walked in one pass without decoding entry data where the
// format has a directory (ZIP, 7z), and chosen by a pattern list, one page at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveReader.h"

namespace qv {

struct ArchiveEntryInfo {
  std::u16string name;                // as the archive stores it
  std::uint64_t index = 0;            // among all headers, 0 for the first
  std::optional<std::uint64_t> size;  // as the header states it
  bool isFile = true;
  bool encrypted = false;
  std::uint64_t modified = 0;  // 100-ns ticks since 1601-01-01 UTC; 0 when the header has none
};

struct ArchiveListing {
  ArchiveKind kind = ArchiveKind::None;
  FileIdentity identity;
  std::uint64_t archiveSize = 0;
  std::vector<ArchiveEntryInfo> entries;
  // Exact when not truncated; a lower bound (skip + maxListedEntries) when the page was full.
  std::uint64_t matched = 0;
  bool truncated = false;
};

// Counts against the search pool and fails at once with ReadersBusy when it is full.
Result<ArchiveListing> listArchiveEntries(std::u16string_view path, std::u16string_view patterns,
                                          std::uint64_t skip, std::uint32_t count,
                                          const ArchiveLimits& limits = {}, ArchiveCancelFlag cancelFlag = {},
                                          ArchiveFailure* failure = nullptr);

}  // namespace qv
