#include "core/settings/ConfigLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/base/Format.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

constexpr auto kLockPollInterval = std::chrono::milliseconds(5);

bool isPrivateFolder(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool ensurePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return isPrivateFolder(folder);
}

// flock(2) has no time-out: try without blocking until the deadline.
bool lockWithin(int fd, std::uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLockPollInterval, deadline - now));
  }
}

}  // namespace

HeldMutex& HeldMutex::operator=(HeldMutex&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::move(other.handle_);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

void HeldMutex::release() {
  if (handle_.valid() && owned_) ::flock(handle_.get(), LOCK_UN);
  owned_ = false;
  handle_.reset();
}

std::u16string objectNameUserPart() {
  return format(u"{}", static_cast<unsigned long>(::getuid()));
}

std::u16string configLockFolder() {
  // A runtime folder that cannot be made, or that is not this user's alone, is passed over: saving
  // must not fail for good because of it.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    const std::string folder = std::string(runtime) + "/" + utf16ToUtf8(kProductName);
    if (ensurePrivateFolder(folder)) return utf8ToUtf16(folder);
  }
  const std::string folder = "/tmp/varnek-" + std::to_string(::getuid());
  ensurePrivateFolder(folder);
  return utf8ToUtf16(folder);
}

HeldMutex acquireConfigLockIn(std::u16string_view folder, std::uint32_t timeoutMs,
                              std::u16string_view appName) {
  const std::string folderPath = utf16ToUtf8(folder);
  if (!isPrivateFolder(folderPath)) return {};
  const std::string path =
      folderPath + "/" + utf16ToUtf8(appName) + ".config-" + utf16ToUtf8(objectNameUserPart()) + ".lock";
  UniqueHandle handle(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!handle) return {};
  const bool owned = lockWithin(handle.get(), timeoutMs);
  return HeldMutex(std::move(handle), owned);
}

HeldMutex acquireConfigLock(std::uint32_t timeoutMs, std::u16string_view appName) {
  return acquireConfigLockIn(configLockFolder(), timeoutMs, appName);
}

}  // namespace qv
