#pragma once
// What a look at a document's path says about the file the document has open.

#include <cstdint>

#include "sources/file/FileIdentity.h"

namespace qv {

enum class IdentityVerdict : std::uint8_t {
  Unchanged = 0,  // nothing to do
  Vanished = 1,   // the file is gone and was not missing before
  Returned = 2,   // it was missing and the same (or an unknown) file is back
  Replaced = 3,   // another file has the path
};

// An identity counts as empty when its file id is zero. With `followOriginal` another file under the
// path changes nothing: the document keeps reading the file it has open.
IdentityVerdict compareFileIdentity(const FileIdentity& session, bool wasMissing,
                                    const PathObservation& observation, bool followOriginal);

bool isEmptyIdentity(const FileIdentity& identity);

}  // namespace qv
