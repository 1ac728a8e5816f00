#pragma once
// The private per-user folder that holds the single-instance lock and the request socket. Only its
// owner may enter it, so nobody else can reach the socket, hold the lock or plant a file of ours.

#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/forensic/ForensicSession.h"

namespace qv {

// $XDG_RUNTIME_DIR/Varnek when XDG_RUNTIME_DIR is an absolute path, else /tmp/varnek-<uid>; created
// with mode 0700 when missing. An existing entry that is not a real folder of this user closed to
// everyone else is refused (access denied, "ipc: runtime folder is not private"), never repaired:
// someone else made it.
Result<std::u16string> ipcRuntimeFolder();

// The same check and creation for a given folder.
Result<std::u16string> ensurePrivateRuntimeFolder(const std::u16string& folder);

// In a Forensic Mode session: lists `path`, an item this process made in the runtime folder (the folder
// itself, a lock file, the socket), in the session's write record. Its maker removes it at exit.
void noteSessionRuntimeItem(OutputKind kind, std::u16string_view path);

// At the end of a Forensic Mode session: removes the runtime folder when this process made it and
// nothing is left in it (another process's lock or socket keeps it).
void removeSessionRuntimeFolder();

}  // namespace qv
