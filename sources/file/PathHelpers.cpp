#include "sources/file/PathHelpers.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/text/utf/Utf.h"
#include "sources/file/SlowIo.h"

namespace qv {

namespace {

constexpr char16_t kSeparator = u'/';
constexpr std::size_t kMaxAncestors = 64;
constexpr std::size_t kMaxCanonicalInput = 32'000;
constexpr const char* kMountTablePath = "/proc/self/mountinfo";

constexpr std::array<std::string_view, 20> kNetworkFileSystems = {
    "nfs",           "nfs4",
    "cifs",          "smb3",
    "smbfs",         "ncpfs",
    "coda",          "afs",
    "ceph",          "9p",
    "lustre",        "glusterfs",
    "fuse.sshfs",    "fuse.rclone",
    "fuse.s3fs",     "fuse.gcsfuse",
    "fuse.davfs",    "fuse.curlftpfs",
    "fuse.smbnetfs", "fuse.glusterfs",
};

constexpr std::array<int, 15> kNetworkErrors = {
    ENETDOWN,  ENETUNREACH, ENETRESET, ECONNABORTED, ECONNRESET, ECONNREFUSED, EHOSTDOWN, EHOSTUNREACH,
    ETIMEDOUT, ENOTCONN,    ESTALE,    EREMOTEIO,    ENOLINK,    ECOMM,        EREMCHG,
};

bool isAbsolute(std::u16string_view path) {
  return !path.empty() && path.front() == kSeparator;
}

std::u16string collapseSeparators(std::u16string_view path) {
  std::u16string out;
  out.reserve(path.size());
  for (char16_t unit : path) {
    if (unit == kSeparator && !out.empty() && out.back() == kSeparator) continue;
    out.push_back(unit);
  }
  return out;
}

// The text before the last separator of `path`, or the root when that separator is the root.
std::u16string folderBefore(std::u16string_view path, std::size_t lastSeparator) {
  if (lastSeparator == 0) return std::u16string(1, kSeparator);
  return std::u16string(path.substr(0, lastSeparator));
}

// Mount points escape space, tab, newline and backslash as three octal digits.
std::string unescapeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool isUnderMountPoint(std::string_view path, std::string_view mountPoint) {
  if (mountPoint == "/") return true;
  if (!path.starts_with(mountPoint)) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

struct MountLine {
  std::string mountPoint;
  std::string type;
};

// Fields: id, parent, device, root, mount point, options, optional fields..., "-", type, source, ...
bool parseMountLine(const std::string& line, MountLine& out) {
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i < 5; ++i) {
    if (!(fields >> field)) return false;
  }
  out.mountPoint = unescapeMountField(field);
  while (fields >> field) {
    if (field == "-") return static_cast<bool>(fields >> out.type);
  }
  return false;
}

bool isNetworkType(std::string_view type) {
  for (std::string_view known : kNetworkFileSystems) {
    if (type == known) return true;
  }
  return false;
}

}  // namespace

std::u16string normalizePath(std::u16string_view path) {
  std::u16string out = collapseSeparators(path);
  std::size_t rootLength = pathRoot(out).size();
  while (out.size() > rootLength && out.size() >= 2 && out.back() == kSeparator) out.pop_back();
  return out;
}

std::u16string pathRoot(std::u16string_view path) {
  return isAbsolute(path) ? std::u16string(1, kSeparator) : std::u16string();
}

std::u16string parentFolder(std::u16string_view path) {
  std::u16string normal = normalizePath(path);
  std::u16string root = pathRoot(normal);
  if (root.empty() || normal.size() <= root.size()) return {};
  return folderBefore(normal, normal.rfind(kSeparator));
}

std::vector<std::u16string> pathAncestors(std::u16string_view path) {
  std::vector<std::u16string> ancestors;
  std::u16string text = collapseSeparators(path);
  if (!isAbsolute(text) || text.back() == kSeparator) return ancestors;
  std::u16string current = text;
  while (ancestors.size() < kMaxAncestors) {
    current = folderBefore(current, current.rfind(kSeparator));
    ancestors.push_back(current);
    if (current.size() <= 1) break;
  }
  return ancestors;
}

std::u16string parentPath(std::u16string_view path) {
  std::size_t last = path.rfind(kSeparator);
  if (last == std::u16string_view::npos) return {};
  return folderBefore(path, last);
}

std::u16string fullPathName(std::u16string_view path) {
  if (path.empty()) return {};
  std::filesystem::path full(utf16ToUtf8(path));
  if (full.is_relative()) {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    if (error) return std::u16string(path);
    full = cwd / full;
  }
  std::u16string normal = utf8ToUtf16(full.lexically_normal().native());
  // Resolving a final "." or ".." leaves a "/" behind that the path did not end with.
  if (normal.size() > 1 && normal.back() == kSeparator && path.back() != kSeparator) normal.pop_back();
  return normal;
}

std::u16string comparablePath(std::u16string_view path) {
  if (!isAbsolute(path)) return {};
  std::u16string full = fullPathName(path);
  while (full.size() > 1 && full.back() == kSeparator) full.pop_back();
  return full;
}

std::ptrdiff_t lastIndexOfChar(std::u16string_view text, char16_t unit) {
  std::size_t position = text.rfind(unit);
  return position == std::u16string_view::npos ? -1 : static_cast<std::ptrdiff_t>(position);
}

namespace {

struct MountMatch {
  bool found = false;
  std::string mountPoint;
  bool network = false;
};

// The mount that holds the path: the longest mount point above it.
MountMatch findMountOf(std::u16string_view path, std::string_view mountTable) {
  MountMatch best;
  if (!isAbsolute(path)) return best;
  std::string full = utf16ToUtf8(fullPathName(path));
  std::istringstream lines{std::string(mountTable)};
  std::string line;
  MountLine mount;
  while (std::getline(lines, line)) {
    if (!parseMountLine(line, mount) || !isUnderMountPoint(full, mount.mountPoint)) continue;
    // Later lines are mounted on top of earlier ones at the same point.
    if (!best.found || mount.mountPoint.size() >= best.mountPoint.size()) {
      best.found = true;
      best.mountPoint = mount.mountPoint;
      best.network = isNetworkType(mount.type);
    }
  }
  return best;
}

std::string readMountTableAfresh() {
  std::ifstream file(kMountTablePath);
  if (!file) return {};
  std::stringstream table;
  table << file.rdbuf();
  return table.str();
}

// The table as last read, read again only after the system reports a mount or an unmount: the file
// stays open and is polled (the kernel marks it with a priority event on every change). Opening a file
// asks for the table each time, and a search result opened at each key press would read it each time.
std::string readMountTable() {
  static std::mutex mutex;
  static int watched = -1;
  static bool opened = false;
  static std::string cached;
  static bool current = false;
  std::lock_guard lock(mutex);
  if (!opened) {
    opened = true;
    watched = ::open(kMountTablePath, O_RDONLY | O_CLOEXEC);
  }
  if (watched < 0) return readMountTableAfresh();
  pollfd changed{watched, POLLPRI, 0};
  const int polled = ::poll(&changed, 1, 0);
  if (current && polled == 0) return cached;
  // Read from the start of the watched file: a change after the poll above shows in the next poll.
  std::string table;
  char buffer[16384];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(watched, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      current = false;
      return readMountTableAfresh();
    }
    if (got == 0) break;
    table.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  cached = table;
  current = polled >= 0;
  return table;
}

}  // namespace

PathLocation classifyPathLocationIn(std::u16string_view path, std::string_view mountTable) {
  MountMatch mount = findMountOf(path, mountTable);
  if (!mount.found) return PathLocation::Unknown;
  return mount.network ? PathLocation::Network : PathLocation::Local;
}

PathLocation classifyPathLocation(std::u16string_view path) {
  if (isUnderSlowIoFolder(path)) return PathLocation::Network;
  if (!isAbsolute(path)) return PathLocation::Unknown;
  std::string table = readMountTable();
  if (table.empty()) return PathLocation::Unknown;
  // The last answer, for the same path under the same table: a search result opened at each key press
  // asks for its file every time, and reading the table's lines costs more than the open.
  static std::mutex mutex;
  static std::string lastTable;
  static std::u16string lastPath;
  static PathLocation lastLocation = PathLocation::Unknown;
  {
    std::lock_guard lock(mutex);
    if (path == lastPath && table == lastTable) return lastLocation;
  }
  const PathLocation location = classifyPathLocationIn(path, table);
  std::lock_guard lock(mutex);
  lastTable = std::move(table);
  lastPath = std::u16string(path);
  lastLocation = location;
  return location;
}

std::u16string mountPointOfIn(std::u16string_view path, std::string_view mountTable) {
  MountMatch mount = findMountOf(path, mountTable);
  return mount.found ? utf8ToUtf16(mount.mountPoint) : std::u16string();
}

std::u16string mountPointOf(std::u16string_view path) {
  if (!isAbsolute(path)) return {};
  return mountPointOfIn(path, readMountTable());
}

bool isNetworkError(std::uint32_t code) {
  for (int known : kNetworkErrors) {
    if (code == static_cast<std::uint32_t>(known)) return true;
  }
  return false;
}

Result<CanonicalPath> canonicalPath(std::u16string_view path) {
  if (path.empty() || path.size() > kMaxCanonicalInput || path.find(u'\0') != std::u16string_view::npos ||
      !isAbsolute(path)) {
    return makeError(ErrorKind::InvalidArgument, "canonicalPath: not an absolute path");
  }
  CanonicalPath result;
  auto named = sys::factsOfPath(path, false, "canonicalPath: not found");
  if (!named) return named.error();
  result.isReparsePoint = named->isLink();

  auto fd = sys::openFile(path, O_PATH, 0, "canonicalPath: open");
  if (!fd) return fd.error();
  auto target = sys::factsOfHandle(fd->get(), "canonicalPath: information");
  if (!target) return target.error();
  result.isDirectory = target->isDirectory();

  auto finalPath = sys::pathOfHandle(fd->get(), "canonicalPath: final path", "canonicalPath: name too long");
  if (!finalPath) return finalPath.error();
  result.path = std::move(*finalPath);
  return result;
}

}  // namespace qv
