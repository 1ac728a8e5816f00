#include "sources/descriptor/SourceStillMatches.h"

#include <atomic>

#include "sources/file/FileSource.h"

namespace qv {

namespace {

std::atomic<ArchiveReferencePath> gArchiveReferencePath{nullptr};

}  // namespace

void setArchiveReferencePath(ArchiveReferencePath resolver) {
  gArchiveReferencePath.store(resolver);
}

bool sourceStillMatches(std::u16string_view path, const FileIdentity& expected, std::uint64_t minimumSize) {
  std::optional<std::u16string> archivePath;
  if (ArchiveReferencePath resolver = gArchiveReferencePath.load()) archivePath = resolver(path);
  auto source = FileSource::open(archivePath ? std::u16string_view(*archivePath) : path);
  if (!source) return false;
  auto identity = (*source)->identity();
  if (!identity || !compareIdentity(*identity, expected)) return false;
  if (archivePath) return true;
  auto size = (*source)->size();
  return size && *size >= minimumSize;
}

}  // namespace qv
