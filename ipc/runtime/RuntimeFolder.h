#pragma once
// The private per-user folder that holds the single-instance lock and the request socket. Only its
// owner may enter it, so nobody else can reach the socket, hold the lock or plant a file of ours.

#include <string>

#include "core/base/Result.h"

namespace qv {

// $XDG_RUNTIME_DIR/Varnek when XDG_RUNTIME_DIR is an absolute path, else /tmp/varnek-<uid>; created
// with mode 0700 when missing. An existing entry that is not a real folder of this user closed to
// everyone else is refused (access denied, "ipc: runtime folder is not private"), never repaired:
// someone else made it.
Result<std::u16string> ipcRuntimeFolder();

// The same check and creation for a given folder.
Result<std::u16string> ensurePrivateRuntimeFolder(const std::u16string& folder);

}  // namespace qv
