#include "documents/live/CompareFileIdentity.h"

#include <algorithm>

namespace qv {

bool isEmptyIdentity(const FileIdentity& identity) {
  return std::all_of(identity.fileId.begin(), identity.fileId.end(), [](std::uint8_t b) { return b == 0; });
}

IdentityVerdict compareFileIdentity(const FileIdentity& session, bool wasMissing,
                                    const PathObservation& observation, bool followOriginal) {
  if (!observation.exists) return wasMissing ? IdentityVerdict::Unchanged : IdentityVerdict::Vanished;
  const bool same =
      isEmptyIdentity(session) || isEmptyIdentity(observation.identity) || session == observation.identity;
  if (same) return wasMissing ? IdentityVerdict::Returned : IdentityVerdict::Unchanged;
  return followOriginal ? IdentityVerdict::Unchanged : IdentityVerdict::Replaced;
}

}  // namespace qv
