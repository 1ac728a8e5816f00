/*
 * Folds files that differ only in their compression suffix into one generation, in a single pass
 * that looks up the place of each stripped name in the result.
 */
#include "series/history/CompressedCopies.h"

#include <unordered_map>
#include <utility>

#include "core/text/find/CaseText.h"

namespace qv {

std::uint32_t compressionRank(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::None:
      return 0;
    case ArchiveKind::Gzip:
      return 1;
    case ArchiveKind::Zstd:
      return 2;
    case ArchiveKind::Xz:
      return 3;
    case ArchiveKind::Bzip2:
      return 4;
    case ArchiveKind::Lz4:
      return 5;
    default:
      return 6;
  }
}

std::vector<LogGeneration> mergeCompressedCopies(std::vector<LogGeneration> generations,
                                                 SkippedCopies& skipped) {
  std::vector<LogGeneration> merged;
  merged.reserve(generations.size());
  // File names are compared exactly: app.log.1 and APP.LOG.1 are two files on this system.
  std::unordered_map<std::u16string, std::size_t> placeOfName;
  for (LogGeneration& generation : generations) {
    // The size of merged is the index the generation will get if its key is new; for a known key
    // try_emplace leaves the stored place alone.
    const auto [place, added] =
        placeOfName.try_emplace(std::u16string(stripCompressionSuffix(generation.name)), merged.size());
    if (added) {
      merged.push_back(std::move(generation));
      continue;
    }
    LogGeneration& kept = merged[place->second];
    const std::uint32_t keptRank = compressionRank(kept.compression);
    const std::uint32_t newRank = compressionRank(generation.compression);
    const bool replace =
        newRank < keptRank || (newRank == keptRank && lessOrdinalIgnoreCase(generation.name, kept.name));
    // Both sides get the flag before the swap, so it survives whichever copy is kept. With
    // app.log.1.gz kept and app.log.1 arriving, rank 0 beats 1, the two swap, and generation then
    // holds the .gz copy, whose name is recorded as skipped.
    kept.isLogItself = generation.isLogItself = generation.isLogItself || kept.isLogItself;
    if (replace) std::swap(kept, generation);
    ++skipped.count;
    if (skipped.names.size() < SkippedCopies::kMaxNames) skipped.names.push_back(std::move(generation.name));
  }
  return merged;
}

}  // namespace qv
