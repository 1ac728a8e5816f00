#pragma once
// What a disk scope would read, told before a search runs: files, compressed logs, archives, their
// listed entries and bytes, with a weight. Works from names, sizes and archive directories only and
// decompresses nothing; it follows the folder scan's rules for roots, masks, histories and archives.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class FileAccessFilter;
class TaskExecutor;
struct SearchDefinition;

enum class ScopeWeight : std::uint8_t { light = 0, moderate = 1, heavy = 2 };

struct ScopeEstimate {
  static constexpr std::uint64_t kMaxFiles = 10'000;

  std::uint64_t files = 0;
  std::uint64_t compressedSources = 0;
  std::uint64_t compressedSourcesExcludedByScope = 0;
  std::uint64_t archivesFound = 0;
  std::uint64_t archivesInScope = 0;
  std::uint64_t eligibleEntries = 0;
  std::uint64_t notListedWithoutDecompressing = 0;
  std::uint64_t physicalBytes = 0;
  std::uint64_t archivePhysicalBytes = 0;
  std::uint64_t knownLogicalBytes = 0;
  std::uint64_t archiveKnownLogicalBytes = 0;
  std::uint64_t unknownCompressedBytes = 0;
  bool truncated = false;
  bool cancelled = false;
  ScopeWeight weight = ScopeWeight::light;
  ScopeWeight expandedWeight = ScopeWeight::light;  // with the contents of archives out of scope
};

// Heavy when known + 10 × unknown compressed bytes reach 50 GiB, moderate from 5 GiB, else light.
ScopeWeight estimateWeight(std::uint64_t knownLogicalBytes, std::uint64_t unknownCompressedBytes);
// "light", "moderate", "heavy".
std::u16string_view scopeWeightName(ScopeWeight weight);

ScopeEstimate estimateScope(const SearchDefinition& definition, const std::atomic<bool>* stop = nullptr,
                            const FileAccessFilter* accessFilter = nullptr);

// The "estimate" object as the AI tools write it: currentScope, archives, expandedArchiveScope,
// compressedSourcesExcludedByScope (only above 0) and truncated.
std::u16string scopeEstimateJson(const ScopeEstimate& estimate);

// What a posted estimate shares with its owner: the result once `done` is set.
struct ScopeEstimateJob {
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  ScopeEstimate result;  // written before `done` is set, read after it
};

// Runs the estimate on `executor` as "folder scope estimate"; nothing happens without an executor.
void postScopeEstimate(TaskExecutor* executor, SearchDefinition definition,
                       std::shared_ptr<const FileAccessFilter> accessFilter,
                       std::shared_ptr<ScopeEstimateJob> job);

}  // namespace qv
