#include "ipc/instance/WindowNumberLock.h"

#include <fcntl.h>

#include "core/base/Format.h"
#include "core/system/FileCalls.h"
#include "core/system/FileLock.h"
#include "ipc/instance/ObjectNames.h"

namespace qv {
namespace {

constexpr std::uint32_t kFirstLinkedNumber = 2;
constexpr std::uint32_t kLastLinkedNumber = 1000;

}  // namespace

WindowNumber takeLinkedWindowNumber(std::u16string_view folder, std::u16string_view scope,
                                    std::u16string_view groupId) {
  WindowNumber taken;
  if (folder.empty()) return taken;
  for (std::uint32_t n = kFirstLinkedNumber; n <= kLastLinkedNumber; ++n) {
    const std::u16string path = instanceLockPath(folder, format(u"{}.window.{}.{}", scope, groupId, n));
    auto handle =
        sys::openFile(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600, "takeLinkedWindowNumber");
    if (!handle) return taken;
    auto locked = sys::tryLockExclusive(handle->get(), "takeLinkedWindowNumber");
    if (!locked) return taken;
    // The file of a window that ended meanwhile, removed after our open: its lock guards nothing, and
    // the next number is taken instead.
    if (*locked && lockFileInPlace(handle->get(), path)) {
      taken.number = n;
      taken.lock = std::move(*handle);
      taken.path = path;
      return taken;
    }
  }
  return taken;
}

void releaseLinkedWindowNumber(WindowNumber& number) {
  if (!number.lock) return;
  // Removed while still held: a window that opens the name later makes a new file.
  (void)sys::removeFile(number.path, "releaseLinkedWindowNumber");
  number.lock.reset();
  number.path.clear();
}

}  // namespace qv
