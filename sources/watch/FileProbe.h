#pragma once
// Cheap, repeated looks at one watched path: does it exist, is it still the same file, how large is
// it, and for a path on a network share, can the share be reached at all. A probe is used by one
// thread at a time and never fails: what it cannot see is an observation that does not exist, with
// the errno.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sources/file/FileIdentity.h"
#include "sources/file/PathHelpers.h"

namespace qv {

// The code of a path whose share cannot be reached: a network error, so callers treat the share as
// offline rather than the file as deleted.
inline constexpr std::uint32_t kNetworkPathNotFound = EHOSTDOWN;

class FileProbe {
 public:
  virtual ~FileProbe() = default;
  // Without `full`, a probe that holds an open handle may answer from that handle alone.
  virtual PathObservation observe(bool full) = 0;
  // 0 when the path (for a file: its folder) can be reached, else the errno.
  virtual std::uint32_t checkAvailability() = 0;
};

// The root of the file system that holds the path (its mount point), or the empty text for a
// relative path.
std::u16string shareRootOf(std::u16string_view path);

// A probe of a file or of a folder. `shareRoot` is the root tested when a network path fails;
// the default is shareRootOf(path).
std::unique_ptr<FileProbe> makeFileProbe(std::u16string_view path, bool isFolder, PathLocation location);
std::unique_ptr<FileProbe> makeFileProbe(std::u16string_view path, bool isFolder, PathLocation location,
                                         std::u16string shareRoot);

}  // namespace qv
