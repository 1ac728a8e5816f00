#pragma once
// The configuration lock: one lock per user that serialises the saves of settings.ini, the recent
// lists and the metric sets across every process of the user. It is an flock on a file in a private
// per-user folder, so the kernel releases it when a holder dies.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/system/UniqueHandle.h"

namespace qv {

inline constexpr std::uint32_t kConfigLockTimeoutMs = 2000;
inline constexpr std::u16string_view kProductName = u"Varnek";

// The owner of one lock file; `owned` when this holder acquired the lock.
class HeldMutex {
 public:
  HeldMutex() = default;
  HeldMutex(UniqueHandle handle, bool owned) : handle_(std::move(handle)), owned_(owned) {}
  HeldMutex(HeldMutex&& other) noexcept = default;
  HeldMutex& operator=(HeldMutex&& other) noexcept;
  ~HeldMutex() { release(); }

  bool owned() const { return owned_; }
  bool hasHandle() const { return handle_.valid(); }
  // Unlocks when owned, then closes the handle.
  void release();

 private:
  UniqueHandle handle_;
  bool owned_ = false;
};

// The user part of the names of the program's per-user objects: the uid.
std::u16string objectNameUserPart();

// $XDG_RUNTIME_DIR/Varnek when it is (or can be made) a private folder of this user, else
// /tmp/varnek-<uid>; created with mode 0700 when missing.
std::u16string configLockFolder();

// Waits up to `timeoutMs` for the lock "<app>.config-<user>.lock" in `folder`. The folder must be a
// real directory owned by this user and closed to others, so nobody else can hold or replace the
// lock file; otherwise, and on time-out, the lock is not held.
HeldMutex acquireConfigLockIn(std::u16string_view folder, std::uint32_t timeoutMs,
                              std::u16string_view appName);
HeldMutex acquireConfigLock(std::uint32_t timeoutMs, std::u16string_view appName);

}  // namespace qv
