#include "ipc/runtime/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>

#include "core/base/Format.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/ProcessIds.h"
#include "core/text/PathText.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr std::uint32_t kOthersBits = 077;

}  // namespace

Result<std::u16string> ensurePrivateRuntimeFolder(const std::u16string& folder) {
  if (Status made = sys::makeFolder(folder, kPrivateMode, "ipc: runtime folder");
      !made && made.error().code != EEXIST) {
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

}  // namespace qv
