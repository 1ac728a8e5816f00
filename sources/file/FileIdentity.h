#pragma once
// Reading the identity of open files and of paths.

#include <cstdint>
#include <string_view>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"

namespace qv {

namespace sys {
struct FileFacts;
}

// One look at a path.
struct PathObservation {
  bool exists = false;
  bool regular = false;  // a regular file (not a folder, FIFO, socket or device)
  FileIdentity identity;
  // A file's size in bytes; for a folder its last-write time (100-ns ticks since 1601 UTC).
  std::uint64_t size = 0;
  // The errno when not `exists`, else 0.
  std::uint32_t error = 0;
};

// The identity of an open descriptor; fails with the errno and "identityOfHandle".
Result<FileIdentity> identityOfHandle(int fd);
// The identity the facts of a file give, as identityOfHandle reads it.
FileIdentity identityOfFacts(const sys::FileFacts& facts);

// Never fails: a path that cannot be opened or read gives an observation that does not exist.
PathObservation fileIdentityOf(std::u16string_view path);

}  // namespace qv
