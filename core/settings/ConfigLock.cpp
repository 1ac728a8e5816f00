#include "core/settings/ConfigLock.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/FileLock.h"
#include "core/system/ProcessIds.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr auto kLockPollInterval = std::chrono::milliseconds(5);

bool isPrivateFolder(const std::string& folder) {
  auto facts = sys::factsOfPath(utf8ToUtf16(folder), false, "isPrivateFolder");
  return facts && facts->isDirectory() && facts->owner == sys::currentUserId() && (facts->mode & 077) == 0;
}

bool ensurePrivateFolder(const std::string& folder) {
  Status made = sys::makeFolder(utf8ToUtf16(folder), 0700, "ensurePrivateFolder");
  if (!made && made.error().code != EEXIST) return false;
  return isPrivateFolder(folder);
}

// flock(2) has no time-out: try without blocking until the deadline.
bool lockWithin(int fd, std::uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    auto locked = sys::tryLockExclusive(fd, "acquireConfigLock");
    if (!locked) return false;
    if (*locked) return true;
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
  if (handle_.valid() && owned_) sys::unlockFile(handle_.get());
  owned_ = false;
  handle_.reset();
}

std::u16string objectNameUserPart() {
  return format(u"{}", sys::currentUserId());
}

std::u16string configLockFolder() {
  // A Forensic Mode session makes no folder for a lock it does not need (see acquireConfigLockIn).
  const bool forensic = forensicSession().active;
  // A runtime folder that cannot be made, or that is not this user's alone, is passed over: saving
  // must not fail for good because of it.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    const std::string folder = std::string(runtime) + "/" + utf16ToUtf8(kProductName);
    const bool usable = forensic ? !sys::factsOfPath(utf8ToUtf16(folder), false, "configLockFolder") ||
                                       isPrivateFolder(folder)
                                 : ensurePrivateFolder(folder);
    if (usable) return utf8ToUtf16(folder);
  }
  const std::string folder = "/tmp/varnek-" + std::to_string(sys::currentUserId());
  if (!forensic) ensurePrivateFolder(folder);
  return utf8ToUtf16(folder);
}

HeldMutex acquireConfigLockIn(std::u16string_view folder, std::uint32_t timeoutMs,
                              std::u16string_view appName) {
  // What the lock guards is never written in a Forensic Mode session (the gate keeps the data folder's
  // files in memory), so where no lock file exists the session holds the lock without making one. An
  // existing file is still locked, as other processes use it.
  const bool forensic = forensicSession().active;
  const std::string folderPath = utf16ToUtf8(folder);
  if (forensic) {
    const auto facts = sys::factsOfPath(folder, false, "acquireConfigLock");
    if (!facts && facts.error().kind == ErrorKind::NotFound) return HeldMutex(UniqueHandle(), true);
  }
  if (!isPrivateFolder(folderPath)) return {};
  const std::string path =
      folderPath + "/" + utf16ToUtf8(appName) + ".config-" + utf16ToUtf8(objectNameUserPart()) + ".lock";
  auto handle = sys::openFile(utf8ToUtf16(path), O_RDWR | (forensic ? 0 : O_CREAT) | O_NOFOLLOW, 0600,
                              "acquireConfigLock");
  if (!handle && forensic && handle.error().kind == ErrorKind::NotFound)
    return HeldMutex(UniqueHandle(), true);
  if (!handle) return {};
  const bool owned = lockWithin(handle->get(), timeoutMs);
  return HeldMutex(std::move(*handle), owned);
}

HeldMutex acquireConfigLock(std::uint32_t timeoutMs, std::u16string_view appName) {
  return acquireConfigLockIn(configLockFolder(), timeoutMs, appName);
}

}  // namespace qv
