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
    const std::u16string name = format(u"{}.window.{}.{}", scope, groupId, n);
    auto handle = sys::openFile(instanceLockPath(folder, name), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                                0600, "takeLinkedWindowNumber");
    if (!handle) return taken;
    auto locked = sys::tryLockExclusive(handle->get(), "takeLinkedWindowNumber");
    if (!locked) return taken;
    if (*locked) {
      taken.number = n;
      taken.lock = std::move(*handle);
      return taken;
    }
  }
  return taken;
}

}  // namespace qv
