#pragma once
// Path helpers shared by the file-opening code: normal form, root, parent and ancestors of a path,
// the kind of location it names, the canonical path of an existing file, and which system errors
// mean an unreachable network file system.
//
// Paths are Linux paths: "/" is the only separator (a backslash is an ordinary character of a
// name), an absolute path starts with "/", the root is "/", and names are compared exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"

namespace qv {

enum class PathLocation : std::uint8_t {
  Unknown = 0,  // not an absolute path, or the mount table cannot be read
  Local = 1,
  Network = 2,  // NFS, SMB/CIFS, sshfs and the other network file systems
};

struct CanonicalPath {
  std::u16string path;
  bool isDirectory = false;     // of what the path leads to
  bool isReparsePoint = false;  // the path as named is a symbolic link
};

// Runs of "/" become one; trailing "/" are removed down to the root.
std::u16string normalizePath(std::u16string_view path);
// "/" for an absolute path, else empty.
std::u16string pathRoot(std::u16string_view path);
// The folder that holds the normalised path; never above the root, empty for the root itself and
// for relative paths.
std::u16string parentFolder(std::u16string_view path);
// The folders that hold a path, nearest first, the root last; empty for a path ending in "/".
std::vector<std::u16string> pathAncestors(std::u16string_view path);
// Everything before the last "/", as the text stands; "/" for a name directly under the root and
// empty when there is no "/".
std::u16string parentPath(std::u16string_view path);
// The absolute form, resolved against the working folder and freed of "." and ".." by text alone
// (no link is followed); the path unchanged when that cannot be done.
std::u16string fullPathName(std::u16string_view path);
// The absolute form without trailing "/", for comparing paths from rules and requests; empty for a
// path that is not absolute.
std::u16string comparablePath(std::u16string_view path);
// Position of the last `unit` in `text`, or -1.
std::ptrdiff_t lastIndexOfChar(std::u16string_view text, char16_t unit);

// Network for paths under the slow-I/O folder and on network file systems (from the mount table,
// which never touches the file system itself, so an offline share cannot hang the caller).
PathLocation classifyPathLocation(std::u16string_view path);
// The same over a given mount table in the form of /proc/self/mountinfo, without the slow-I/O rule.
PathLocation classifyPathLocationIn(std::u16string_view path, std::string_view mountTable);

// The mount point of the file system that holds an absolute path (from the mount table, without
// touching the path); empty for a relative path or an unreadable table.
std::u16string mountPointOf(std::u16string_view path);
std::u16string mountPointOfIn(std::u16string_view path, std::string_view mountTable);

// True for the errno values of an unreachable or dropped network file system.
bool isNetworkError(std::uint32_t code);

// Resolves the links of an existing file or folder.
Result<CanonicalPath> canonicalPath(std::u16string_view path);

}  // namespace qv
