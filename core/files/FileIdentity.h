#pragma once
// The identity of a file: which file a path or an open handle names, independent of its name.
// On Linux the volume is the device number and the 128-bit id is the inode number (first eight
// bytes, little-endian) and the birth time in nanoseconds (last eight bytes, zero when the file
// system keeps none). The birth time tells apart a new file that was given the inode number of a
// deleted one, which ext4 does at once.

#include <array>
#include <cstdint>

namespace qv {

struct FileIdentity {
  std::uint64_t volumeSerial = 0;
  std::array<std::uint8_t, 16> fileId{};

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

inline bool compareIdentity(const FileIdentity& a, const FileIdentity& b) {
  return a == b;
}

}  // namespace qv
