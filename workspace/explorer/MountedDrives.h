#pragma once
// "This Computer" on this system: the mounted file systems a user keeps files on, read from the mount table,
// with the labels the Explorer shows for them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class DriveType : std::uint8_t { Fixed = 0, Network = 1, Removable = 2 };

struct DriveRoot {
  std::u16string path;
  std::u16string fileSystem;
  DriveType type = DriveType::Fixed;
};

// The roots of a mount table's text ("/proc/self/mounts" lines), the root "/" first, then in the
// table's order; kernel and memory file systems and the system's own trees are left out.
std::vector<DriveRoot> parseMountTable(std::string_view text);
// The roots of this system now; "/" alone when the table cannot be read.
std::vector<DriveRoot> listDriveRoots();
// "File System (/)", "Network Drive (/mnt/share)", "Removable Disk (/media/usb)".
std::u16string driveLabel(const DriveRoot& root);

}  // namespace qv
