/*
 * Reads the mount table and reduces it to the drives shown to the user, each with a type that
 * selects its label. A line has to pass a list of known file systems and then checks on its mount
 * path before it becomes a root. The root "/" is put in before any line is read, so the result is
 * never empty.
 */
#include "workspace/explorer/MountedDrives.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// The three lists are matched exactly against the table's third field; a type in none of them,
// such as tmpfs, gives no drive.
constexpr std::array<std::string_view, 8> kNetworkFileSystems = {"nfs",   "nfs4",       "cifs", "smb3",
                                                                 "smbfs", "fuse.sshfs", "9p",   "afs"};
constexpr std::array<std::string_view, 6> kDiskFileSystems = {"ext2", "ext3", "ext4", "btrfs", "xfs", "zfs"};
constexpr std::array<std::string_view, 9> kOtherFileSystems = {
    "vfat", "exfat", "ntfs", "ntfs3", "fuseblk", "iso9660", "udf", "f2fs", "overlay"};
constexpr std::array<std::string_view, 5> kSystemTrees = {"/proc", "/sys", "/dev", "/run", "/snap"};

// "\040" and the other octal escapes of the mount table.
std::string unescapeMountPath(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs three characters after the backslash, all octal digits: "\040" is 0*64 + 4*8 + 0 = 32,
    // a space. Any other backslash is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view digits = text.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The character after the prefix must be a slash, so "/media/usb" is within "/media" but
// "/mediaset" is not. `tree` must not end in a slash itself.
bool within(std::string_view path, std::string_view tree) {
  return path == tree || (path.starts_with(tree) && path.size() > tree.size() && path[tree.size()] == '/');
}

template <std::size_t N>
bool namedIn(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<DriveRoot> parseMountTable(std::string_view text) {
  std::vector<DriveRoot> roots;
  roots.push_back(DriveRoot{u"/", u"", DriveType::Fixed});
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, fileSystem;
    if (!(fields >> device >> mountPoint >> fileSystem)) continue;
    // Unescaped only after the fields are split: a space in a path is still "\040" until here and
    // cannot break the field in two.
    const std::string path = unescapeMountPath(mountPoint);
    const bool network = namedIn(kNetworkFileSystems, fileSystem);
    if (!network && !namedIn(kDiskFileSystems, fileSystem) && !namedIn(kOtherFileSystems, fileSystem))
      continue;
    if (path == "/") {
      // Fills in the entry made at the start instead of adding a second one; if several lines
      // mount "/", the last one that gets here sets the type.
      roots.front().fileSystem = utf8ToUtf16(fileSystem);
      continue;
    }
    // Worked out before the system trees are tested, because "/run/media" lies within "/run" and
    // would be dropped with it.
    const bool removableTree = within(path, "/media") || within(path, "/run/media");
    if (!removableTree && std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
                                      [&](std::string_view tree) { return within(path, tree); }))
      continue;
    if (within(path, "/boot")) continue;
    const std::u16string wide = utf8ToUtf16(path);
    // For a path mounted more than once the first accepted line wins, unlike for "/".
    if (std::any_of(roots.begin(), roots.end(), [&](const DriveRoot& root) { return root.path == wide; }))
      continue;
    roots.push_back(DriveRoot{wide, utf8ToUtf16(fileSystem),
                              network         ? DriveType::Network
                              : removableTree ? DriveType::Removable
                                              : DriveType::Fixed});
  }
  return roots;
}

std::vector<DriveRoot> listDriveRoots() {
  std::ifstream file("/proc/self/mounts");
  if (!file) return {DriveRoot{u"/", u"", DriveType::Fixed}};
  std::ostringstream text;
  text << file.rdbuf();
  return parseMountTable(text.str());
}

std::u16string driveLabel(const DriveRoot& root) {
  switch (root.type) {
    case DriveType::Network:
      return u"Network Drive (" + root.path + u")";
    case DriveType::Removable:
      return u"Removable Disk (" + root.path + u")";
    case DriveType::Fixed:
      break;
  }
  return u"File System (" + root.path + u")";
}

}  // namespace qv
