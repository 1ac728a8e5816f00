#include "ipc/runtime/RuntimeFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "core/base/Format.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/ProcessIds.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr std::uint32_t kOthersBits = 077;

// The runtime folder this process made, empty when it found the folder there.
std::mutex gMadeLock;
std::u16string gMadeFolder;

}  // namespace

Result<std::u16string> ensurePrivateRuntimeFolder(const std::u16string& folder) {
  if (Status made = sys::makeFolder(folder, kPrivateMode, "ipc: runtime folder"); made) {
    {
      std::lock_guard guard(gMadeLock);
      gMadeFolder = folder;
    }
    noteSessionRuntimeItem(OutputKind::Folder, folder);
  } else if (made.error().code != EEXIST) {
    return made.error();
  }
  auto facts = sys::factsOfPath(folder, false, "ipc: runtime folder");
  if (!facts) return facts.error();
  if (!facts->isDirectory() || facts->owner != sys::currentUserId() || (facts->mode & kOthersBits) != 0)
    return makeError(ErrorKind::AccessDenied, "ipc: runtime folder is not private");
  return folder;
}

Result<std::u16string> ipcRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/')
    return ensurePrivateRuntimeFolder(joinPath(utf8ToUtf16(runtime), u"Varnek"));
  return ensurePrivateRuntimeFolder(format(u"/tmp/varnek-{}", sys::currentUserId()));
}

void noteSessionRuntimeItem(OutputKind kind, std::u16string_view path) {
  if (forensicSession().active) recordForensicWrite(kind, OutputPlace::Allowed, u"runtime folder", path);
}

void removeSessionRuntimeFolder() {
  if (!forensicSession().active) return;
  std::lock_guard guard(gMadeLock);
  if (gMadeFolder.empty()) return;
  // rmdir refuses a folder that is not empty: what another process keeps there stays, and so does the
  // folder. A start that meets the folder gone makes it again (InstanceCoordinator).
  if (::rmdir(utf16ToUtf8(gMadeFolder).c_str()) == 0) gMadeFolder.clear();
}

}  // namespace qv
