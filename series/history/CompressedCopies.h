#pragma once
// A rotated file kept several ways (app.log.1, app.log.1.gz, app.log.1.zst) is one generation: the copy
// with the best compression rank is the one read, the others are counted as skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "series/history/LogGeneration.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

// Plain 0, then gzip, zstd, xz, bzip2 and lz4; any other kind 6. A lower rank is the copy preferred.
std::uint32_t compressionRank(ArchiveKind kind);

struct SkippedCopies {
  static constexpr std::size_t kMaxNames = 16;

  std::vector<std::u16string> names;  // the first 16
  std::uint32_t count = 0;            // all of them
};

// Keyed by the name without compression suffix: the first generation of a key keeps its place, holding
// the preferred copy (on equal rank the name that orders first ignoring case).
std::vector<LogGeneration> mergeCompressedCopies(std::vector<LogGeneration> generations,
                                                 SkippedCopies& skipped);

}  // namespace qv
