#include "sources/descriptor/SourceStillMatches.h"

#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/FileIdentity.h"

namespace qv {

bool sourceStillMatches(std::u16string_view path, const FileIdentity& expected, std::uint64_t minimumSize) {
  // For a member reference the archive's identity is what was recorded. The path is only looked at,
  // never opened for reading: a results file may name thousands of paths, and a FIFO or device among
  // them would block an open.
  const auto member = parseArchiveMemberRef(path);
  const PathObservation seen = fileIdentityOf(member ? std::u16string_view(member->archivePath) : path);
  if (!seen.exists || !seen.regular || !compareIdentity(seen.identity, expected)) return false;
  return member || seen.size >= minimumSize;
}

}  // namespace qv
