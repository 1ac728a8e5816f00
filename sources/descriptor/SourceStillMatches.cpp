#include "sources/descriptor/SourceStillMatches.h"

#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/FileSource.h"

namespace qv {

bool sourceStillMatches(std::u16string_view path, const FileIdentity& expected, std::uint64_t minimumSize) {
  // For a member reference the archive's identity is what was recorded.
  const auto member = parseArchiveMemberRef(path);
  auto source = FileSource::open(member ? std::u16string_view(member->archivePath) : path);
  if (!source) return false;
  auto identity = (*source)->identity();
  if (!identity || !compareIdentity(*identity, expected)) return false;
  if (member) return true;
  auto size = (*source)->size();
  return size && *size >= minimumSize;
}

}  // namespace qv
