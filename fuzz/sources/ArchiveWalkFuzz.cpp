// The Explorer's archive walk on arbitrary bytes: the first byte picks the container suffix, the rest
// is the file. Every walk must end with a summary or an archive failure, never a crash or hang; batches
// never exceed their size and never hold more entries than the listing limit.

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "core/text/utf/Utf.h"
#include "sources/archivewalk/ArchiveWalk.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<const char*, 9> kContainerSuffixes{
    ".zip", ".7z", ".tar", ".rar", ".tar.gz", ".tar.zst", ".tar.xz", ".tar.bz2", ".tar.lz4"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const FuzzInputFile input("input" + std::string(kContainerSuffixes[data[0] % kContainerSuffixes.size()]),
                            data + 1, size - 1);
  require(!input.path().empty());
  const std::string& path = input.path();
  qv::ArchiveLimits limits;
  limits.maxListedEntries = 500;
  limits.maxHeaders = 5'000;
  std::size_t listed = 0;
  std::atomic<std::uint64_t> bytes{0};
  qv::ArchiveFailure failure = qv::ArchiveFailure::None;
  const auto walked = qv::walkArchive(
      qv::utf8ToUtf16(path), limits, nullptr,
      [&](std::vector<qv::ArchiveEntryInfo>&& batch, const qv::ArchiveWalkProgress&) {
        require(batch.size() <= qv::kArchiveWalkBatch);
        listed += batch.size();
        return true;
      },
      &bytes, &failure);
  require(listed <= limits.maxListedEntries);
  if (!walked) require(failure != qv::ArchiveFailure::None && failure != qv::ArchiveFailure::Cancelled);
  return 0;
}
